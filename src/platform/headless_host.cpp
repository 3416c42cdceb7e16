// The headless host and the key-script words.
#include "platform/headless_host.h"

#include <cstring>
#include <map>

#include "platform/pc_keys.h"
#include "platform/screen.h"

namespace platform {

// Turns a key script into bursts and plays them to the program as its keyboard, while standard
// output gathers in a string. The bursts parsed here go to HeadlessHost's constructor; each
// WaitForKeys then hands over one whole burst, and next_burst_ keeps the place. Once the bursts
// are used up, a wait throws ProgramEnded, except for a first poll, which just comes back empty.
std::optional<std::vector<KeyBurst>> ParseKeyScript(std::string_view script, std::string& error) {
  static const std::map<std::string_view, ScriptKey> kNamed = {
      {"Enter", {pc::kEnter, pc::kScanEnter}},
      {"Esc", {pc::kEsc, pc::kScanEsc}},
      {"Tab", {pc::kTab, pc::kScanTab}},
      {"Space", {pc::kSpace, pc::kScanSpace}},
      {"Backspace", {pc::kBackspace, pc::kScanBackspace}},
      {"Up", {0, pc::kUp}},
      {"Down", {0, pc::kDown}},
      {"Left", {0, pc::kLeft}},
      {"Right", {0, pc::kRight}},
      {"Home", {0, pc::kHome}},
      {"End", {0, pc::kEnd}},
      {"PgUp", {0, pc::kPgUp}},
      {"PgDn", {0, pc::kPgDn}},
      {"Ins", {0, pc::kIns}},
      {"Del", {0, pc::kDel}},
      {"F1", {0, pc::kF1}},
      {"F2", {0, pc::kF1 + 1}},
      {"F3", {0, pc::kF1 + 2}},
      {"F4", {0, pc::kF1 + 3}},
      {"F5", {0, pc::kF1 + 4}},
      {"F6", {0, pc::kF1 + 5}},
      {"F7", {0, pc::kF1 + 6}},
      {"F8", {0, pc::kF1 + 7}},
      {"F9", {0, pc::kF1 + 8}},
      {"F10", {0, pc::kF1 + 9}},
      {"Break", {0, 0, true}},
  };
  // Starts with one burst so that back() is valid before any "|" has been read.
  std::vector<KeyBurst> bursts(1);
  size_t pos = 0;
  while (pos < script.size()) {
    while (pos < script.size() && std::strchr(" \t\r\n\v\f", script[pos]) != nullptr) ++pos;
    if (pos >= script.size()) break;
    size_t end = pos;
    while (end < script.size() && std::strchr(" \t\r\n\v\f", script[end]) == nullptr) ++end;
    const std::string_view word = script.substr(pos, end - pos);
    pos = end;
    // Words are tried in order: "|", the case-sensitive names, "#N", then a single character. A
    // lone "#" fails the length test below and so is the # key itself.
    if (word == "|") {
      bursts.emplace_back();
    } else if (auto named = kNamed.find(word); named != kNamed.end()) {
      bursts.back().push_back(named->second);
    } else if (word.size() > 1 && word[0] == '#') {
      unsigned value = 0;
      // At most three digits, so value cannot overflow; "#256" passes the loop with 256 and is
      // refused by the range test.
      bool ok = word.size() <= 4;
      for (size_t i = 1; ok && i < word.size(); ++i) {
        ok = word[i] >= '0' && word[i] <= '9';
        value = value * 10 + static_cast<unsigned>(word[i] - '0');
      }
      if (!ok || value > 255) {
        error = "bad key byte '" + std::string(word) + "' (use #0 to #255)";
        return std::nullopt;
      }
      bursts.back().push_back({static_cast<uint8_t>(value), 0, false, true});
    } else if (word.size() == 1) {
      bursts.back().push_back({static_cast<uint8_t>(word[0]), 0});
    } else {
      error = "unknown key '" + std::string(word) + "'";
      return std::nullopt;
    }
  }
  // A leading, trailing or doubled "|" leaves an empty burst; without this it would use up a wait
  // and bring no key. "Enter | | Up" gives two bursts.
  std::erase_if(bursts, [](const KeyBurst& burst) { return burst.empty(); });
  return bursts;
}

void InitGraphVga() {
  int16_t driver = 9;
  int16_t mode = 2;
  InitGraph(driver, mode, "");
}

HeadlessHost::HeadlessHost(std::vector<KeyBurst> bursts, uint32_t clock_start, bool graphics_available)
    : bursts_(std::move(bursts)), clock_start_(clock_start), graphics_available_(graphics_available) {}

bool HeadlessHost::OpenScreen() { return graphics_available_; }

// The screen's contents stay in memory as they stood when it was closed.
void HeadlessHost::CloseScreen() {}

void HeadlessHost::ShowFrame(const Frame& frame) {
  // CurrentFrame gives null pixels while graphics is closed. on_frame is tested too, because
  // calling an empty std::function throws.
  if (frame.pixels != nullptr && on_frame) on_frame();
}

// The whole burst arrives at once; a Break in it is noted as it arrives.
bool HeadlessHost::DeliverNextBurst() {
  if (next_burst_ >= bursts_.size()) return false;
  for (const ScriptKey& key : bursts_[next_burst_++]) {
    if (key.is_break) {
      NoteBreak();
    } else if (key.lone_byte) {
      PushByte(key.ch);
    } else {
      PushKey(key.ch, key.scan);
    }
  }
  return true;
}

// A poll never finds the keys it brings: they come just after the test. The
// run ends, waiting, when the script is dry at a ReadKey, or at a second
// poll in a row that finds nothing.
bool HeadlessHost::WaitForKeys(KeyWait how) {
  // The delivery stands first in the condition, so a poll uses up a burst as well; `how` matters
  // only when none is left.
  if (!DeliverNextBurst() && how != KeyWait::Poll) throw ProgramEnded{{0, true}};
  return false;
}

// The first reading is clock_start_ itself and time moves only by being read: a start of 100 gives
// 100, 101, 102.
uint32_t HeadlessHost::ClockHundredths() { return clock_start_ + clock_readings_++; }

void HeadlessHost::WriteStandardOutput(std::string_view text) { standard_output_ += text; }

void HeadlessHost::Finish(const ProgramEnd&, const Frame&) {}

}  // namespace platform
