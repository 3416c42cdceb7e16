// RunProgram: every service reset, the program run, its ending taken.
#include "dos/run.h"

#include "dos/console.h"
#include "dos/disk_files.h"
#include "dos/ending.h"
#include "dos/frame.h"
#include "dos/keyboard.h"
#include "dos/program_end.h"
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
  const ProgramEnded ended = RunToEnd(host, program);
  if (ended.by_break) {
    // The break's own ending: the buffer emptied, "^C" at the cursor.
    DropWaitingKeys();
    WriteConsoleRaw("^C\r\n");
  }
  host.Finish(ended.end, CurrentFrame());
  // The host may be gone after the run: a file opened outside one tells none.
  SetCurrentHost(nullptr);
  return ended.end;
}

}  // namespace platform
