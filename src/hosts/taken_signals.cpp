// Signals taken and given back.
#include "hosts/taken_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

void TakenSignals::Take(int sig, void (*handler)(int)) {
  Before was{sig, {}};
  if (sigaction(sig, nullptr, &was.action) != 0 || was.action.sa_handler == SIG_IGN) return;
  // The flags stay zero, so without SA_RESTART a blocking call cut short by the signal can fail
  // with EINTR.
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (sigaction(sig, &action, nullptr) == 0) before_.push_back(was);
}

void TakenSignals::GiveAllBack() {
  // A signal taken twice has two entries; the older, put back last, holds its original action.
  while (!before_.empty()) {
    sigaction(before_.back().sig, &before_.back().action, nullptr);
    before_.pop_back();
  }
}

std::string MakeWakePipe(int (&fds)[2]) {
  if (fds[0] >= 0 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) return {};
  // With fds[0] at -1, a later call tries again.
  fds[0] = fds[1] = -1;
  return std::string("pipe: ") + std::strerror(errno);
}

}  // namespace platform
