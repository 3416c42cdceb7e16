// The end of the program, the Ctrl-Break flag and the current host.
#include "dos/ending.h"

#include <atomic>
#include <string>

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
  EndProgram({{255, false}, true});
}

}  // namespace platform

void Halt(int status) {
  platform::ActOnBreak();
  platform::EndProgram({{status, false}});
}

// The place names the failing step: the segment is the step (1 open, 2 read,
// 3 move, 4 close), the offset the low 16 bits of the file position.
void RunError(uint16_t code, FileStep step, uint32_t position) {
  platform::ActOnBreak();
  // "Runtime error %03u at %04X:%04X.\n", written by hand: printf's
  // formatting is most of the page's library code otherwise.
  std::string line = "Runtime error ";
  const unsigned number = unsigned{code} % 1000U;
  for (unsigned unit = 100; unit > 0; unit /= 10) line += static_cast<char>('0' + number / unit % 10);
  const auto hex = [&line](unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4) line += "0123456789ABCDEF"[(value >> shift) & 0xFU];
  };
  line += " at ";
  hex(static_cast<unsigned>(step));
  line += ':';
  hex(position & 0xFFFFU);
  line += ".\n";
  platform::CurrentHost().WriteStandardOutput(line);
  platform::EndProgram({{code, false}});
}
