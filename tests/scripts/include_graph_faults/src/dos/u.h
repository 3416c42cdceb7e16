#pragma once
// src/ may not include the tests.
#include "helper.h"
