#pragma once
// The headless host: the screen and the text screen stay in memory, the keys
// come from a script in bursts, and the clock is fixed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/host.h"
#include "session/key_script.h"

namespace platform {

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(std::vector<KeyBurst> bursts, uint32_t clock_start = 0, bool graphics_available = true);

  // The clock's readings in order, in place of clock_start: after the last
  // one it goes on from there, a hundredth a reading.
  void SetClockReadings(std::vector<uint32_t> readings) { script_.SetClockReadings(std::move(readings)); }

  // Called each time the program starts to wait for a key with graphics open.
  std::function<void()> on_frame;

  // What the program wrote to standard output.
  const std::string& standard_output() const { return standard_output_; }

  bool OpenScreen() override;
  void CloseScreen() override;
  void ShowFrame(const Frame& frame) override;
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override;
  void Finish(const ProgramEnd& end, const Frame& last) override;

 private:
  KeyScriptPlayer script_;
  bool graphics_available_;
  std::string standard_output_;
};

}  // namespace platform
