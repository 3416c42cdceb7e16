#pragma once
// Watching a session in the terminal: the program runs on the terminal
// host, its clock readings and its keys from the session, each look's keys
// at its recorded moment (sooner by the speed), paced by the session's
// player (session/player.h). The keys typed meanwhile are dropped, Ctrl+C
// still breaks; after the last look the keyboard and the clock are the
// player's.
#include <cstdint>
#include <string_view>

#include "dos/host.h"
#include "hosts/terminal/terminal_host.h"
#include "session/player.h"

namespace platform::terminal {

class WatchHost : public Host {
 public:
  WatchHost(TerminalHost& terminal, Session session, double speed);

  bool OpenScreen() override { return terminal_.OpenScreen(); }
  void CloseScreen() override { terminal_.CloseScreen(); }
  void ShowFrame(const Frame& frame) override { terminal_.ShowFrame(frame); }
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override { terminal_.WriteStandardOutput(text); }
  void Finish(const ProgramEnd& end, const Frame& last) override { terminal_.Finish(end, last); }

 private:
  TerminalHost& terminal_;
  SessionPlayer player_;
};

}  // namespace platform::terminal
