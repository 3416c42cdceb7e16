#include "dos/b.h"

#include "dos/a.h"
