// Every key the shared key map gives, against the PC's keyboard: the
// character code and the scan code that the PC's BIOS put in its buffer for
// the key, plain and with Shift, Ctrl or Alt, written out here as the PC
// had them, not taken from the code's tables.
#include "hosts/keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// What one press gives: keys (a character code and a scan code), nothing,
// Ctrl-Break or the window's full-screen switch.
struct Gives {
  KeyMeaning meaning = KeyMeaning::Nothing;
  PcKey key{};
};

constexpr Gives Key(uint8_t ch, uint8_t scan) { return {KeyMeaning::Keys, {ch, scan}}; }
constexpr Gives kNothing{};
constexpr Gives kBreak{KeyMeaning::Break, {}};
constexpr Gives kFullScreen{KeyMeaning::ToggleFullscreen, {}};

struct KeyRow {
  std::string name;
  KeyId key;
  Gives plain, shift, ctrl, alt;
  bool text_with_num_lock = false;  // with Num Lock on it types its digit as text, and gives nothing here
};

// The PC's scan codes of the letter keys a to z, by their place.
constexpr uint8_t kLetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::vector<KeyRow> Rows() {
  std::vector<KeyRow> rows = {
      // A key that means something only through its text gives nothing here.
      {"Other", KeyId::Other, kNothing, kNothing, kNothing, kNothing},
      {"Enter", KeyId::Enter, Key(13, 28), Key(13, 28), Key(10, 28), kFullScreen},
      {"KeypadEnter", KeyId::KeypadEnter, Key(13, 28), Key(13, 28), Key(10, 28), kFullScreen},
      {"Escape", KeyId::Escape, Key(27, 1), Key(27, 1), Key(27, 1), Key(27, 1)},
      {"Backspace", KeyId::Backspace, Key(8, 14), Key(8, 14), Key(127, 14), Key(8, 14)},
      {"Tab", KeyId::Tab, Key(9, 15), Key(0, 15), Key(9, 15), Key(9, 15)},
      {"F1", KeyId::F1, Key(0, 59), Key(0, 84), Key(0, 94), Key(0, 104)},
      {"F2", KeyId::F2, Key(0, 60), Key(0, 85), Key(0, 95), Key(0, 105)},
      {"F3", KeyId::F3, Key(0, 61), Key(0, 86), Key(0, 96), Key(0, 106)},
      {"F4", KeyId::F4, Key(0, 62), Key(0, 87), Key(0, 97), Key(0, 107)},
      {"F5", KeyId::F5, Key(0, 63), Key(0, 88), Key(0, 98), Key(0, 108)},
      {"F6", KeyId::F6, Key(0, 64), Key(0, 89), Key(0, 99), Key(0, 109)},
      {"F7", KeyId::F7, Key(0, 65), Key(0, 90), Key(0, 100), Key(0, 110)},
      {"F8", KeyId::F8, Key(0, 66), Key(0, 91), Key(0, 101), Key(0, 111)},
      {"F9", KeyId::F9, Key(0, 67), Key(0, 92), Key(0, 102), Key(0, 112)},
      {"F10", KeyId::F10, Key(0, 68), Key(0, 93), Key(0, 103), Key(0, 113)},
      // The PC's BIOS of the game's day had no F11 and F12: the window's.
      {"F11", KeyId::F11, kFullScreen, kFullScreen, kFullScreen, kFullScreen},
      {"F12", KeyId::F12, kNothing, kNothing, kNothing, kNothing},
      {"Up", KeyId::Up, Key(0, 72), Key(0, 72), kNothing, Key(0, 72)},
      {"Down", KeyId::Down, Key(0, 80), Key(0, 80), kNothing, Key(0, 80)},
      {"Left", KeyId::Left, Key(0, 75), Key(0, 75), Key(0, 115), Key(0, 75)},
      {"Right", KeyId::Right, Key(0, 77), Key(0, 77), Key(0, 116), Key(0, 77)},
      {"Home", KeyId::Home, Key(0, 71), Key(0, 71), Key(0, 119), Key(0, 71)},
      {"End", KeyId::End, Key(0, 79), Key(0, 79), Key(0, 117), Key(0, 79)},
      {"PageUp", KeyId::PageUp, Key(0, 73), Key(0, 73), Key(0, 132), Key(0, 73)},
      {"PageDown", KeyId::PageDown, Key(0, 81), Key(0, 81), Key(0, 118), Key(0, 81)},
      {"Insert", KeyId::Insert, Key(0, 82), Key(0, 82), kNothing, Key(0, 82)},
      {"Delete", KeyId::Delete, Key(0, 83), Key(0, 83), kNothing, Key(0, 83)},
      // The keypad with Num Lock off: the keys printed on it.
      {"Keypad0", KeyId::Keypad0, Key(0, 82), Key(0, 82), kNothing, Key(0, 82), true},
      {"Keypad1", KeyId::Keypad1, Key(0, 79), Key(0, 79), Key(0, 117), Key(0, 79), true},
      {"Keypad2", KeyId::Keypad2, Key(0, 80), Key(0, 80), kNothing, Key(0, 80), true},
      {"Keypad3", KeyId::Keypad3, Key(0, 81), Key(0, 81), Key(0, 118), Key(0, 81), true},
      {"Keypad4", KeyId::Keypad4, Key(0, 75), Key(0, 75), Key(0, 115), Key(0, 75), true},
      {"Keypad5", KeyId::Keypad5, kNothing, kNothing, kNothing, kNothing, true},
      {"Keypad6", KeyId::Keypad6, Key(0, 77), Key(0, 77), Key(0, 116), Key(0, 77), true},
      {"Keypad7", KeyId::Keypad7, Key(0, 71), Key(0, 71), Key(0, 119), Key(0, 71), true},
      {"Keypad8", KeyId::Keypad8, Key(0, 72), Key(0, 72), kNothing, Key(0, 72), true},
      {"Keypad9", KeyId::Keypad9, Key(0, 73), Key(0, 73), Key(0, 132), Key(0, 73), true},
      {"KeypadPeriod", KeyId::KeypadPeriod, Key(0, 83), Key(0, 83), kNothing, Key(0, 83), true},
      {"Pause", KeyId::Pause, kNothing, kNothing, kBreak, kNothing},
      {"ScrollLock", KeyId::ScrollLock, kNothing, kNothing, kBreak, kNothing},
      // With Ctrl these give control codes and no text.
      {"LeftBracket", KeyId::LeftBracket, kNothing, kNothing, Key(27, 26), kNothing},
      {"Backslash", KeyId::Backslash, kNothing, kNothing, Key(28, 43), kNothing},
      {"RightBracket", KeyId::RightBracket, kNothing, kNothing, Key(29, 27), kNothing},
  };
  // A letter types its text; with Ctrl it is the control code 1 to 26.
  for (uint8_t n = 0; n < 26; ++n) {
    rows.push_back({std::string("Letter") + static_cast<char>('A' + n),
                    static_cast<KeyId>(static_cast<int>(KeyId::LetterA) + n), kNothing, kNothing,
                    Key(static_cast<uint8_t>(n + 1), kLetterScans[n]), kNothing});
  }
  return rows;
}

std::string Describe(const Gives& gives, const std::vector<PcKey>& keys) {
  std::string text = std::to_string(static_cast<int>(gives.meaning)) + ":";
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
  // put before a string in an optimised build.
  for (const PcKey& key : keys) {
    text.append(" ").append(std::to_string(key.ch)).append("/").append(std::to_string(key.scan));
  }
  return text;
}

void ExpectGives(const KeyPress& press, const Gives& expected, const char* with) {
  std::vector<PcKey> keys;
  const KeyMeaning meaning = TranslateKeyPress(press, keys);
  const std::vector<PcKey> expected_keys =
      expected.meaning == KeyMeaning::Keys ? std::vector<PcKey>{expected.key} : std::vector<PcKey>{};
  EXPECT_EQ(Describe({meaning, {}}, keys), Describe(expected, expected_keys)) << with;
}

class KeyMap : public ::testing::TestWithParam<KeyRow> {};

TEST_P(KeyMap, GivesThePcsKey) {
  const KeyRow& row = GetParam();
  KeyPress press;
  press.key = row.key;
  ExpectGives(press, row.plain, "plain");
  press.shift = true;
  ExpectGives(press, row.shift, "Shift");
  press.shift = false;
  press.ctrl = true;
  ExpectGives(press, row.ctrl, "Ctrl");
  press.ctrl = false;
  press.alt = true;
  ExpectGives(press, row.alt, "Alt");
  // Ctrl with Alt is AltGr on many layouts: a letter comes as its text.
  press.ctrl = true;
  if (row.key >= KeyId::LetterA && row.key <= KeyId::LetterZ) ExpectGives(press, kNothing, "Ctrl+Alt");
  press = {};
  press.key = row.key;
  press.num_lock = true;
  ExpectGives(press, row.text_with_num_lock ? kNothing : row.plain, "plain, Num Lock on");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyMap, ::testing::ValuesIn(Rows()), [](const auto& info) { return info.param.name; });

// The table holds every key the key map names.
TEST(KeyMap, TheTableHoldsEveryKey) {
  std::set<int> keys;
  for (const KeyRow& row : Rows()) keys.insert(static_cast<int>(row.key));
  for (int key = 0; key <= static_cast<int>(KeyId::RightBracket); ++key) EXPECT_EQ(keys.count(key), 1U) << key;
}

// Ctrl with a letter goes by the letter that the layout gives the key, so
// Ctrl+Z on a layout that has Z where Y is gives 26; a key whose layout
// letter isn't Latin goes by its place.
TEST(KeyMap, CtrlLettersGoByTheLayoutsLetter) {
  KeyPress press;
  press.ctrl = true;
  press.key = static_cast<KeyId>(static_cast<int>(KeyId::LetterA) + 24);  // the place of Y
  press.layout_letter = 25;                                               // the layout's z
  ExpectGives(press, Key(26, 44), "z on Y's place");
  press.layout_letter = -1;
  ExpectGives(press, Key(25, 21), "a non-Latin letter on Y's place");
}

// Held down, the full-screen switch switches once.
TEST(KeyMap, AHeldSwitchSwitchesOnce) {
  KeyPress press;
  press.key = KeyId::F11;
  press.repeat = true;
  ExpectGives(press, kNothing, "held F11");
  press.key = KeyId::Enter;
  press.alt = true;
  ExpectGives(press, kNothing, "held Alt+Enter");
}

}  // namespace
}  // namespace platform
