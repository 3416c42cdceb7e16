#pragma once
// The end of the program: every way out (Halt, a run-time error, a noted
// Ctrl-Break) is EndProgram, which hands the end to RunProgram. The bottom
// of the services: it uses nothing but the host interface.
#include <cstdint>

#include "dos/host.h"

namespace platform {
// Ends the program at once when a Ctrl-Break is noted: RunProgram then
// empties the keyboard buffer, writes "^C" and a line break at the cursor,
// and the status is 255.
void ActOnBreak();
// Forgets a noted Ctrl-Break; for a fresh run.
void ResetBreak();
}  // namespace platform

// Ends the program with this exit status; a noted Ctrl-Break takes its place.
[[noreturn]] void Halt(int status);

// The file steps, named in the run-time error's place (the segment part).
enum class FileStep : uint16_t { Open = 1, Read = 2, Seek = 3, Close = 4 };

// Ends the program with "Runtime error NNN at SSSS:OOOO." on standard output
// and the code as exit status; a noted Ctrl-Break acts first.
[[noreturn]] void RunError(uint16_t code, FileStep step, uint32_t position);
