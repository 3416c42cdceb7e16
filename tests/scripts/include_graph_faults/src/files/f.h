#pragma once
// The bottom room uses no other.
#include "picture/p.h"
