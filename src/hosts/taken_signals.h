#pragma once
// Signals a native host takes while it runs, each given back as it was.
#include <signal.h>

#include <string>
#include <vector>

namespace platform {

class TakenSignals {
 public:
  TakenSignals() = default;
  // Gives back whatever is still taken.
  ~TakenSignals() { GiveAllBack(); }
  TakenSignals(const TakenSignals&) = delete;
  TakenSignals& operator=(const TakenSignals&) = delete;

  // sig goes to handler, what it had kept; a signal ignored from the start
  // stays ignored, so that a game started in the background by a shell is
  // not interrupted by the terminal's Ctrl+C.
  void Take(int sig, void (*handler)(int));
  // Every signal taken back to what it had, the last taken first.
  void GiveAllBack();

 private:
  struct Before {
    int sig;
    struct sigaction action;
  };
  std::vector<Before> before_;
};

// Makes fds the ends of a close-on-exec, non-blocking pipe that a signal
// handler writes to wake a wait, unless fds[0] is one already. The reason
// it could not be made, with both ends -1; empty when it is there.
std::string MakeWakePipe(int (&fds)[2]);

}  // namespace platform
