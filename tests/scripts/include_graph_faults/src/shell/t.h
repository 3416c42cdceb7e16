#pragma once
// The shell may not choose a host.
#include "hosts/sdl/h.h"
