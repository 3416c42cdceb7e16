#pragma once
// The headless host: the screen and the text screen stay in memory, the keys
// come from a script in bursts, and the clock is fixed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace platform {

// One key of a script: a character code with a scan code (ch 0 for an
// extended key), or Ctrl-Break.
struct ScriptKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool is_break = false;
  bool lone_byte = false;  // "#N": the byte N alone, even for 0
};
using KeyBurst = std::vector<ScriptKey>;

// Parses a key script: words separated by white space ("Enter", "Up", "F1",
// "#N", a single character, "Break", and "|" where the keyboard runs dry).
// Empty bursts are dropped; "Idle" is one burst that brings nothing (a look
// that finds the keyboard empty), "Idle*N" N of them, and either ends the
// burst before it as "|" does. On a word it can't use, returns nothing and
// puts the reason in error.
std::optional<std::vector<KeyBurst>> ParseKeyScript(std::string_view script, std::string& error);

// The most looks one "Idle*N" word stands for, and all of a script's Idle
// words together: each look is kept as a burst of its own, so a script of a
// few lines could otherwise ask for gigabytes. A real session comes nowhere
// near (a look that finds nothing is a wake-up while the game waits).
inline constexpr uint32_t kMostIdleLooks = 1000000;
inline constexpr uint64_t kMostIdleLooksInAll = 4000000;

// The word of a key script that gives this key to the program: its name, the
// character, or "#N"; an extended key without a name gives the two bytes
// "#0 #N", which the program reads exactly as the key.
std::string KeyScriptWord(const ScriptKey& key);

// Puts the keys of a burst into the keyboard as they arrive: a Break is
// noted, "#N" is the byte alone, every other key its two bytes.
void DeliverScriptKeys(const KeyBurst& keys);

// InitGraph as the game calls it, for 640x480 in 16 colours: for tests and
// tools that draw with the services.
void InitGraphVga();

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(std::vector<KeyBurst> bursts, uint32_t clock_start = 0, bool graphics_available = true);

  // The clock's readings in order, in place of clock_start: after the last
  // one it goes on from there, a hundredth a reading.
  void SetClockReadings(std::vector<uint32_t> readings) { clock_list_ = std::move(readings); }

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
  bool DeliverNextBurst();

  std::vector<KeyBurst> bursts_;
  size_t next_burst_ = 0;
  uint32_t clock_start_;
  std::vector<uint32_t> clock_list_;
  uint32_t clock_readings_ = 0;
  bool graphics_available_;
  std::string standard_output_;
};

}  // namespace platform
