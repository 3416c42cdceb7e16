#pragma once
// The headless host: the screen and the text screen stay in memory, the keys
// and the clock come from a session, played at once (session/player.h).
#include <cstdint>
#include <functional>
#include <string>

#include "dos/host.h"
#include "session/key_script.h"
#include "session/player.h"

namespace platform {

class HeadlessHost : public Host {
 public:
  // clock_start: the clock's first reading when the session has none of its
  // own (a --seed); the readings go on a hundredth at a time.
  explicit HeadlessHost(Session session, uint32_t clock_start = 0, bool graphics_available = true);

  // Called each time the program starts to wait for a key with graphics open.
  std::function<void()> on_frame;

  // What the program wrote to standard output.
  const std::string& standard_output() const { return standard_output_; }
  // The session's player: the looks given so far.
  const SessionPlayer& player() const { return player_; }

  bool OpenScreen() override;
  void CloseScreen() override;
  void ShowFrame(const Frame& frame) override;
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override;
  void Finish(const ProgramEnd& end, const Frame& last) override;

 private:
  SessionPlayer player_;
  bool graphics_available_;
  std::string standard_output_;
};

}  // namespace platform
