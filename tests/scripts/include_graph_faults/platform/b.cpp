// A fixture of scripts/include-graph: the include that closes the cycle.
#include "platform/b.h"

#include "platform/a.h"
