// What a keydown in the page gives the game, and whether the browser keeps
// its own action for it.
#include "hosts/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::web {
namespace {

// Runs a table of keydowns through TranslateDomKey and compares what comes back: a meaning, the PC
// keys put in a vector, and whether the game takes the event from the browser. A row holds a label
// for failure messages, then the inputs (the event's code and key strings and its modifier bits),
// then the three expected answers. Rows don't depend on one another, so a new one can go anywhere
// in the table.
struct Case {
  const char* what;
  const char* code;
  const char* key;
  uint32_t modifiers;
  KeyMeaning meaning;
  std::vector<PcKey> keys;
  bool taken;
};

TEST(DomKeys, KeyEventsGiveThePcsKeys) {
  // A PcKey is written here as a character byte and then a scan code, with 0 for the half that is
  // absent. The Up arrow is {0, 72}, while capital H, whose byte is also 72, is {'H', 0}, so the
  // two can't be confused.
  const Case cases[] = {
      {"arrow", "ArrowUp", "ArrowUp", 0, KeyMeaning::Keys, {{0, 72}}, true},
      {"Enter", "Enter", "Enter", 0, KeyMeaning::Keys, {{13, 28}}, true},
      {"keypad Enter", "NumpadEnter", "Enter", 0, KeyMeaning::Keys, {{13, 28}}, true},
      {"Space types a space", "Space", " ", 0, KeyMeaning::Keys, {{32, 0}}, true},
      {"Tab", "Tab", "Tab", 0, KeyMeaning::Keys, {{9, 15}}, true},
      {"Shift+Tab", "Tab", "Tab", kDomShift, KeyMeaning::Keys, {{0, 15}}, true},
      {"capital H, the arrow's byte", "KeyH", "H", kDomShift, KeyMeaning::Keys, {{'H', 0}}, true},
      {"a Cyrillic letter in code page 866", "KeyQ", "\xD0\xB9", 0, KeyMeaning::Keys, {{0xA9, 0}}, true},
      {"AltGr types", "KeyQ", "@", kDomCtrl | kDomAlt | kDomAltGraph, KeyMeaning::Keys, {{'@', 0}}, true},
      {"keypad 8, Num Lock off", "Numpad8", "ArrowUp", 0, KeyMeaning::Keys, {{0, 72}}, true},
      {"keypad 8, Num Lock on", "Numpad8", "8", kDomNumLock, KeyMeaning::Keys, {{'8', 0}}, true},
      {"keypad 5, Num Lock off", "Numpad5", "Clear", 0, KeyMeaning::Nothing, {}, false},
      {"Ctrl+C is code 3, Ctrl+C stays the browser's", "KeyC", "c", kDomCtrl, KeyMeaning::Keys, {{3, 46}}, false},
      {"Ctrl with a Cyrillic layout, by the key's place",
       "KeyC",
       "\xD1\x81",
       kDomCtrl,
       KeyMeaning::Keys,
       {{3, 46}},
       false},
      {"Ctrl+R: a key for the game, a reload for the browser",
       "KeyR",
       "r",
       kDomCtrl,
       KeyMeaning::Keys,
       {{18, 19}},
       false},
      {"F5: a key for the game, a reload for the browser", "F5", "F5", 0, KeyMeaning::Keys, {{0, 63}}, false},
      {"F12: nothing for the game", "F12", "F12", 0, KeyMeaning::Nothing, {}, false},
      {"F11: full screen", "F11", "F11", 0, KeyMeaning::ToggleFullscreen, {}, true},
      {"Ctrl+Pause: Ctrl-Break", "Pause", "Pause", kDomCtrl, KeyMeaning::Break, {}, true},
      {"Meta+A: the desktop's", "KeyA", "a", kDomMeta, KeyMeaning::Nothing, {}, false},
      {"a dead key types nothing yet", "BracketLeft", "Dead", 0, KeyMeaning::Nothing, {}, false},
      {"a character code page 866 lacks", "KeyE", "\xE2\x82\xAC", 0, KeyMeaning::Nothing, {}, false},
  };
  for (const Case& c : cases) {
    // A new vector for each row, so keys left by one row can't pass for the next one's.
    std::vector<PcKey> keys;
    const DomKeyResult result = TranslateDomKey(c.code, c.key, c.modifiers, keys);
    EXPECT_EQ(result.meaning, c.meaning) << c.what;
    // The list must be empty for every meaning other than Keys.
    EXPECT_EQ(keys, c.keys) << c.what;
    // Checked apart from the keys, since neither follows from the other: Ctrl+C gives a key and is
    // not taken, F11 gives none and is taken.
    EXPECT_EQ(result.taken, c.taken) << c.what;
  }
}

}  // namespace
}  // namespace platform::web
