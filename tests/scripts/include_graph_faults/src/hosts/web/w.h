#pragma once
// One host may not include another.
#include "hosts/sdl/h.h"
