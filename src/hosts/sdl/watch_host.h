#pragma once
// Watching a session in the window: the program runs on the window host,
// but its clock readings and its keys come from the session, each look's
// keys at the moment the look ended when it was recorded (sooner by the
// speed). The player's keys are dropped meanwhile, the window's own still
// act; after the session's last look the keyboard and the clock are the
// player's. The session's player (session/player.h) paces the looks.

#include "dos/host.h"
#include "hosts/sdl/sdl_host.h"
#include "session/player.h"

namespace platform::sdl {

class WatchHost : public Host {
 public:
  WatchHost(SdlHost& window, Session session, double speed);

  bool OpenScreen() override { return window_.OpenScreen(); }
  void CloseScreen() override { window_.CloseScreen(); }
  void ShowFrame(const Frame& frame) override { window_.ShowFrame(frame); }
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override { window_.WriteStandardOutput(text); }
  void Finish(const ProgramEnd& end, const Frame& last) override { window_.Finish(end, last); }
  void FileOpened(std::string_view name, std::string_view path, const uint8_t* bytes, size_t size) override {
    window_.FileOpened(name, path, bytes, size);
  }

 private:
  SdlHost& window_;
  SessionPlayer player_;
};

}  // namespace platform::sdl
