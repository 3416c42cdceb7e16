#pragma once
// The picture loader may not reach up to the shell.
#include "shell/s.h"
