#pragma once
// How EndProgram reaches RunProgram from any depth of the program: one
// way each platform, chosen by its build (MINEFIELD_PROGRAM_END):
// - unwind (program_end_unwind.cpp): a C++ exception, every frame's
//   destructors run on the way;
// - jump (program_end_jump.cpp): a long jump straight to RunProgram, the
//   frames between dropped without their destructors (what they held stays
//   allocated); no exceptions in the program, which spares the page's
//   module the code that every call that might throw costs it.
#include <functional>

#include "dos/host.h"

namespace platform {
// Runs the program until it ends (Halt(0) if it returns): how it ended.
ProgramEnded RunToEnd(Host& host, const std::function<void()>& program);
}  // namespace platform
