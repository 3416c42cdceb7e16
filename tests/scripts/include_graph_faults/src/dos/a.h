#pragma once
#include "dos/b.h"
