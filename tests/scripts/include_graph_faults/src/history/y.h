#pragma once
// The history may replay on the headless host, and choose no other.
#include "hosts/headless/hh.h"
#include "hosts/sdl/h.h"
