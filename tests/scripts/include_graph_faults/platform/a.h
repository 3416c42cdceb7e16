#pragma once
// A fixture of scripts/include-graph: a includes b, and b includes a.
#include "platform/b.h"
