// Signals and the wake-up pipe of the window host.
#include "hosts/sdl/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/host.h"
#include "hosts/sdl/terminal.h"

namespace platform::sdl {

namespace {

int wake_pipe[2] = {-1, -1};

constexpr int kBreakSignals[] = {SIGINT, SIGTERM};
// Every other signal whose default action ends the process (the real-time
// ones are added where they are taken): none may leave the terminal raw.
constexpr int kFatalSignals[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGIO,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A SIGINT or SIGTERM not yet noted as a Ctrl-Break.
volatile sig_atomic_t signal_break = 0;

// SIGINT and SIGTERM act as Ctrl-Break: a blocked wait ends, and the host
// notes the break in that look (NoteSignalBreak), as the window's own
// Ctrl+Pause is.
void OnBreakSignal(int) {
  const int saved_errno = errno;
  signal_break = 1;
  Wake('b');
  errno = saved_errno;
}

// Whatever ends the process leaves the terminal as it was, and the process
// still ends by the signal, so that a shell sees 128 + the signal.
void OnFatalSignal(int sig) {
  Terminal::Restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStopSignal(int);

void OnContinueSignal(int) { signal(SIGTSTP, OnStopSignal); }

// Ctrl+Z at the closing screen: the shell gets its terminal back as it was;
// the next wait makes it unbuffered again.
void OnStopSignal(int) {
  const int saved_errno = errno;
  Terminal::Restore();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  errno = saved_errno;
}

}  // namespace

Signals::Signals() {
  failure_ = MakeWakePipe(wake_pipe);
  for (const int sig : kBreakSignals) taken_.Take(sig, OnBreakSignal);
  for (const int sig : kFatalSignals) taken_.Take(sig, OnFatalSignal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) taken_.Take(sig, OnFatalSignal);
  taken_.Take(SIGTSTP, OnStopSignal);
  taken_.Take(SIGCONT, OnContinueSignal);
}

Signals::~Signals() { taken_.GiveAllBack(); }

int WakeFd() { return wake_pipe[0]; }

bool NoteSignalBreak() {
  if (signal_break == 0) return false;
  signal_break = 0;
  NoteBreak();
  return true;
}

void Wake(char why) {
  // A full pipe (the only failure of this non-blocking write) wakes the
  // wait already; a signal handler could tell nobody anyway.
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &why, 1);
}

bool DrainWakePipe() {
  bool stop = false;
  char bytes[64];
  ssize_t n = 0;
  while (wake_pipe[0] >= 0 && (n = read(wake_pipe[0], bytes, sizeof bytes)) > 0) {
    if (std::memchr(bytes, 'x', static_cast<size_t>(n)) != nullptr) stop = true;
  }
  return stop;
}

}  // namespace platform::sdl
