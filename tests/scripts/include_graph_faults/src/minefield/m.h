#pragma once
#include "minefield/nowhere.h"
