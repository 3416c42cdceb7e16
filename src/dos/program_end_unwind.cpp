// The program's end as a C++ exception, unwound to RunToEnd.
#include "dos/ending.h"
#include "dos/frame.h"
#include "dos/program_end.h"

namespace platform {

void EndProgram(const ProgramEnded& ended) { throw ended; }

ProgramEnded RunToEnd(Host& host, const std::function<void()>& program) {
  try {
    program();
    Halt(0);
  } catch (const ProgramEnded& ended) {
    return ended;
  } catch (...) {
    // Something outside the program failed (a host writing a frame): the
    // host still restores what it set up.
    host.Finish({-1, false}, CurrentFrame());
    SetCurrentHost(nullptr);
    throw;
  }
}

}  // namespace platform
