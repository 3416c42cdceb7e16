// RunProgram: every service reset, the program run, its ending caught.
#include "dos/run.h"

#include "dos/console.h"
#include "dos/disk_files.h"
#include "dos/ending.h"
#include "dos/frame.h"
#include "dos/keyboard.h"
#include "dos/random.h"
#include "dos/screen.h"

namespace platform {

ProgramEnd RunProgram(Host& host, const std::function<void()>& program) {
  SetCurrentHost(&host);
  RandSeed = 0;
  ResetBreak();
  ResetScreen();
  ResetConsole();
  ResetKeyboard();
  RecheckFiles();
  ProgramEnd end;
  try {
    program();
    Halt(0);
  } catch (const ProgramEnded& ended) {
    end = ended.end;
    if (ended.by_break) {
      // The break's own ending: the buffer emptied, "^C" at the cursor.
      DropWaitingKeys();
      WriteConsoleRaw("^C\r\n");
    }
  } catch (...) {
    // Something outside the program failed (a host writing a frame): the
    // host still restores what it set up.
    host.Finish({-1, false}, CurrentFrame());
    SetCurrentHost(nullptr);
    throw;
  }
  host.Finish(end, CurrentFrame());
  // The host may be gone after the run: a file opened outside one tells none.
  SetCurrentHost(nullptr);
  return end;
}

}  // namespace platform
