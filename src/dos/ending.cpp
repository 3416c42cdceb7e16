// The end of the program, the Ctrl-Break flag and the current host.
#include "dos/ending.h"

#include <atomic>
#include <cstdio>

namespace platform {

static Host* current_host = nullptr;

Host& CurrentHost() { return *current_host; }
void SetCurrentHost(Host* host) { current_host = host; }
Host* CurrentHostIfAny() { return current_host; }

// Set at once, from a signal handler too.
static std::atomic<bool> break_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "NoteBreak must be safe in a signal handler");

void NoteBreak() { break_pending = true; }

bool BreakPending() { return break_pending; }

void ResetBreak() { break_pending = false; }

void ActOnBreak() {
  if (!break_pending.exchange(false)) return;
  throw ProgramEnded{{255, false}, true};
}

}  // namespace platform

void Halt(int status) {
  platform::ActOnBreak();
  throw platform::ProgramEnded{{status, false}};
}

// The place names the failing step: the segment is the step (1 open, 2 read,
// 3 move, 4 close), the offset the low 16 bits of the file position.
void RunError(uint16_t code, FileStep step, uint32_t position) {
  platform::ActOnBreak();
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\n", unsigned{code} % 1000U,
                static_cast<unsigned>(step), position & 0xFFFFU);
  platform::CurrentHost().WriteStandardOutput(line);
  throw platform::ProgramEnded{{code, false}};
}
