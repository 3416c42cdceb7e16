#pragma once
// Running the whole program on a host: the top of the services.
#include <functional>

#include "dos/host.h"

namespace platform {
// Runs the whole program on the host, from a fresh platform state to its end.
ProgramEnd RunProgram(Host& host, const std::function<void()>& program);
}  // namespace platform
