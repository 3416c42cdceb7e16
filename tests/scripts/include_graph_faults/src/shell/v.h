#pragma once
// src/ may not include the tools.
#include "../../tools/x/x.h"
