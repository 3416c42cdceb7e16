#pragma once
// A fixture of scripts/include-graph: the picture library reaching up to the shell.
#include "shell/s.h"
