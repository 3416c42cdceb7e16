#pragma once
// The process's signals while the window host runs: SIGINT and SIGTERM act
// as Ctrl-Break, the fatal ones restore the terminal first, and a signal
// handler wakes a blocked wait through a pipe.
#include <string>

#include "hosts/taken_signals.h"

namespace platform::sdl {

class Signals {
 public:
  // Takes the signals; those ignored from the start stay ignored.
  Signals();
  // Why the wake-up pipe couldn't be made, empty when it was: without it
  // a signal wakes no wait.
  const std::string& failure() const { return failure_; }
  // Gives them back as they were.
  ~Signals();
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

 private:
  TakenSignals taken_;
  std::string failure_;
};

// A SIGINT or SIGTERM that came since the last call is noted as a
// Ctrl-Break now: a host calls this while it looks for keys, so that a
// signal's break, like the window's own, arrives in a look and a recorded
// session holds it where it took effect. True when one was noted.
bool NoteSignalBreak();

// The read end of the wake-up pipe, -1 when there is none: readable when a
// signal handler (or Wake) has written to it.
int WakeFd();
// Writes why to the wake-up pipe: 'b' for a break, 'x' to end a thread that
// waits on it. Safe from a signal handler.
void Wake(char why);
// Empties the wake-up pipe; true when it held 'x'.
bool DrainWakePipe();

}  // namespace platform::sdl
