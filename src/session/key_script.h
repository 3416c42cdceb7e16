#pragma once
// The key-script language: the keys of a run as words, in bursts, as the
// headless host delivers them and a session writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The words of a key script, or of a session's line: split at white space,
// which is one rule for both: space, tab, line feed, vertical tab, form feed,
// carriage return and the byte 0.
std::vector<std::string_view> ScriptWords(std::string_view text);

// A whole number in decimal digits and nothing else (no sign, no space), at
// most `most`; false for anything else.
bool ReadWholeNumber(std::string_view text, uint64_t most, uint64_t& value);

// Bytes that came from outside (a script, a session, a command line) as a
// message may echo them, between its own quotes: every byte that is not
// printable ASCII is written \xNN (the quote and the backslash \' and \\),
// so none reaches the terminal as a control; more than kMostEchoed bytes are
// cut there, "..." after them.
inline constexpr size_t kMostEchoed = 40;
std::string Echo(std::string_view bytes);

// Text from a file shown whole in a terminal (a start, a path, a picture's
// name): printable ASCII as it is, the backslash as \\ and every other byte
// \xNN, so none reaches the terminal as a control.
std::string Shown(std::string_view bytes);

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

// A key script played on the headless host's rules: one burst at each look,
// whatever its kind, and a clock that reads its start, then a hundredth more
// at each reading; or a list of readings, then a hundredth a reading more.
class KeyScriptPlayer {
 public:
  explicit KeyScriptPlayer(std::vector<KeyBurst> bursts, uint32_t clock_start = 0)
      : bursts_(std::move(bursts)), clock_start_(clock_start) {}
  void SetClockReadings(std::vector<uint32_t> readings) { clock_list_ = std::move(readings); }
  // Delivers the next burst into the keyboard; false when the script is dry.
  bool DeliverNextBurst();
  uint32_t ClockHundredths();
  size_t bursts() const { return bursts_.size(); }

 private:
  std::vector<KeyBurst> bursts_;
  size_t next_burst_ = 0;
  uint32_t clock_start_;
  std::vector<uint32_t> clock_list_;
  uint32_t clock_readings_ = 0;
};

}  // namespace platform
