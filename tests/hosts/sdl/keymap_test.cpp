// SDL's key events to the PC's key bytes, the window's own keys and Ctrl+Pause, and the key buffer.
#include "hosts/sdl/keymap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/keyboard.h"
#include "dos/run.h"
#include "hosts/headless/headless_host.h"

namespace {

using EventMeaning = platform::KeyMeaning;
using platform::PcKey;

// Builds a key press as SDL would send it. The place of the key (scancode) and what the layout
// puts there (sym) are separate arguments, so a case can make them disagree, as on a Cyrillic
// layout, where SDL_SCANCODE_Q comes with 0x0439. The fields not set stay zero from the
// initialiser.
SDL_Event Press(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE, uint8_t repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

// Builds the text event that SDL sends after the press of a key that types something. One event
// can carry several characters, or bytes that aren't valid UTF-8.
SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds. The event starts zeroed, so the last byte
  // stays zero and the text is terminated even when strncpy cuts it.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// The bytes ReadKey would give for what the events mean.
std::vector<int> Bytes(const std::vector<SDL_Event>& events) {
  std::vector<int> bytes;
  for (const SDL_Event& event : events) {
    // A fresh list for each event, so that keys from one event can't be counted again with the
    // next.
    std::vector<PcKey> keys;
    // The returned meaning is dropped here; WindowKeysAndBreakHaveTheirOwnMeaning checks it.
    platform::sdl::TranslateEvent(event, keys);
    for (const PcKey& key : keys) {
      bytes.push_back(key.ch);
      // An extended key reads as two bytes, a zero and then its scan code, so Up becomes 0, 72.
      // For other keys the scan code is left out of the comparison.
      if (key.ch == 0) bytes.push_back(key.scan);
    }
  }
  return bytes;
}

// One row of the table below. An empty bytes list means that the events must give the game nothing
// at all.
struct KeyCase {
  const char* name;
  std::vector<SDL_Event> events;  // as SDL sends them for one key
  std::vector<int> bytes;
};

// Runs each row's events through Bytes. Press and text are sent together because either could
// yield the character: for "h" the press must add nothing and the text 104, and if both counted
// the result would be 104, 104.
TEST(SdlKeys, EventsBecomeThePcBytes) {
  const uint16_t num = KMOD_NUM;
  // In the malformed texts a literal is split where a hex digit follows an escape: without the
  // split, "\x80b" would be read as one longer escape. The x after "\x82" is no hex digit and
  // needs none. There E2 opens a three-byte sequence, 82 continues it and x breaks it off, so only
  // x, 120, comes out.
  const std::vector<KeyCase> cases = {
      // A key that produces text comes once, from its text.
      {"h", {Press(SDL_SCANCODE_H, 'h'), Text("h")}, {104}},
      {"Shift+H", {Press(SDL_SCANCODE_H, 'h', KMOD_LSHIFT), Text("H")}, {72}},
      {"Space", {Press(SDL_SCANCODE_SPACE, ' '), Text(" ")}, {32}},
      {"digit", {Press(SDL_SCANCODE_1, '1'), Text("1")}, {49}},
      {"Cyrillic letter", {Press(SDL_SCANCODE_Q, 0x0439), Text("й")}, {0xA9}},
      {"Cyrillic capital", {Press(SDL_SCANCODE_Q, 0x0439, KMOD_LSHIFT), Text("Й")}, {0x89}},
      {"yo", {Press(SDL_SCANCODE_GRAVE, 0x0451), Text("ё")}, {0xF1}},
      {"a character code page 866 lacks", {Press(SDL_SCANCODE_E, 0x20AC), Text("€")}, {}},
      // Keys without text.
      {"Enter", {Press(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {13}},
      {"keypad Enter", {Press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {13}},
      {"Esc", {Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {27}},
      {"Tab", {Press(SDL_SCANCODE_TAB, SDLK_TAB)}, {9}},
      {"Backspace", {Press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {8}},
      {"Up", {Press(SDL_SCANCODE_UP, SDLK_UP)}, {0, 72}},
      {"Down", {Press(SDL_SCANCODE_DOWN, SDLK_DOWN)}, {0, 80}},
      {"Left", {Press(SDL_SCANCODE_LEFT, SDLK_LEFT)}, {0, 75}},
      {"Right", {Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT)}, {0, 77}},
      {"Home", {Press(SDL_SCANCODE_HOME, SDLK_HOME)}, {0, 71}},
      {"End", {Press(SDL_SCANCODE_END, SDLK_END)}, {0, 79}},
      {"PgUp", {Press(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP)}, {0, 73}},
      {"PgDn", {Press(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN)}, {0, 81}},
      {"Ins", {Press(SDL_SCANCODE_INSERT, SDLK_INSERT)}, {0, 82}},
      {"Del", {Press(SDL_SCANCODE_DELETE, SDLK_DELETE)}, {0, 83}},
      {"F1", {Press(SDL_SCANCODE_F1, SDLK_F1)}, {0, 59}},
      {"F10", {Press(SDL_SCANCODE_F10, SDLK_F10)}, {0, 68}},
      {"Shift+F1", {Press(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT)}, {0, 84}},
      {"F12 gives nothing", {Press(SDL_SCANCODE_F12, SDLK_F12)}, {}},
      // Ctrl with letters, by letter or, in another script, by place.
      {"Ctrl+A", {Press(SDL_SCANCODE_A, 'a', KMOD_LCTRL)}, {1}},
      {"Ctrl+C is a key", {Press(SDL_SCANCODE_C, 'c', KMOD_RCTRL)}, {3}},
      {"Ctrl+Z", {Press(SDL_SCANCODE_Z, 'z', KMOD_LCTRL)}, {26}},
      {"Ctrl+Cyrillic key of A", {Press(SDL_SCANCODE_A, 0x0444, KMOD_LCTRL)}, {1}},
      // The keypad by its scan codes: the digit with Num Lock on, from its
      // text; the printed key with Num Lock off.
      {"keypad 8, Num Lock on", {Press(SDL_SCANCODE_KP_8, SDLK_KP_8, num), Text("8")}, {56}},
      {"keypad 8, Num Lock off", {Press(SDL_SCANCODE_KP_8, SDLK_KP_8)}, {0, 72}},
      {"keypad 2, Num Lock off", {Press(SDL_SCANCODE_KP_2, SDLK_KP_2)}, {0, 80}},
      {"keypad 4, Num Lock off", {Press(SDL_SCANCODE_KP_4, SDLK_KP_4)}, {0, 75}},
      {"keypad 6, Num Lock off", {Press(SDL_SCANCODE_KP_6, SDLK_KP_6)}, {0, 77}},
      {"keypad 7, Num Lock off", {Press(SDL_SCANCODE_KP_7, SDLK_KP_7)}, {0, 71}},
      {"keypad 1, Num Lock off", {Press(SDL_SCANCODE_KP_1, SDLK_KP_1)}, {0, 79}},
      {"keypad 9, Num Lock off", {Press(SDL_SCANCODE_KP_9, SDLK_KP_9)}, {0, 73}},
      {"keypad 3, Num Lock off", {Press(SDL_SCANCODE_KP_3, SDLK_KP_3)}, {0, 81}},
      {"keypad 0, Num Lock off", {Press(SDL_SCANCODE_KP_0, SDLK_KP_0)}, {0, 82}},
      {"keypad point, Num Lock off", {Press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD)}, {0, 83}},
      {"keypad 5, Num Lock off", {Press(SDL_SCANCODE_KP_5, SDLK_KP_5)}, {}},
      {"keypad plus", {Press(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), Text("+")}, {43}},
      // Held keys repeat.
      {"held Up", {Press(SDL_SCANCODE_UP, SDLK_UP), Press(SDL_SCANCODE_UP, SDLK_UP, 0, 1)}, {0, 72, 0, 72}},
      {"held h", {Press(SDL_SCANCODE_H, 'h'), Text("h"), Press(SDL_SCANCODE_H, 'h', 0, 1), Text("h")}, {104, 104}},
      // The window's own keys never reach the game.
      {"F11", {Press(SDL_SCANCODE_F11, SDLK_F11)}, {}},
      {"Alt+Enter", {Press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}, {}},
      // Text that holds several characters gives them all, in order.
      {"composed text", {Text("aЖ")}, {97, 0x86}},
      // A malformed sequence gives nothing, and the characters after it come.
      {"a lone continuation byte",
       {Text("a\x80"
             "b")},
       {97, 98}},
      {"a sequence cut short by a character", {Text("\xE2\x82x")}, {120}},
      {"a sequence cut short by the end", {Text("a\xD0")}, {97}},
      {"a character beyond the code page's plane",
       {Text("\xF0\x9F\x98\x80"
             "a")},
       {97}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Bytes(c.events), c.bytes) << c.name;
}

// Checks the meaning returned for an event, not the keys it fills in. Enter means Keys at its
// press, while h means Nothing there, since its character arrives with the text event.
TEST(SdlKeys, WindowKeysAndBreakHaveTheirOwnMeaning) {
  struct Case {
    const char* name;
    SDL_Event event;
    EventMeaning meaning;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event close{};
  // A window event has a second type inside it; only the pair of them says that the close button
  // was pressed.
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // Both Ctrl and Alt are tried from either side of the keyboard across the two tests. A held F11
  // must count once, or the window would flip at each repeat, whereas a held Up in the table above
  // does repeat.
  const Case cases[] = {
      {"Ctrl+Pause", Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), EventMeaning::Break},
      {"Pause alone", Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE), EventMeaning::Nothing},
      {"close button", close, EventMeaning::Break},
      {"quit", quit, EventMeaning::Break},
      {"F11", Press(SDL_SCANCODE_F11, SDLK_F11), EventMeaning::ToggleFullscreen},
      {"held F11 switches once", Press(SDL_SCANCODE_F11, SDLK_F11, 0, 1), EventMeaning::Nothing},
      {"Alt+Enter", Press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT), EventMeaning::ToggleFullscreen},
      {"Enter", Press(SDL_SCANCODE_RETURN, SDLK_RETURN), EventMeaning::Keys},
      {"h's press", Press(SDL_SCANCODE_H, 'h'), EventMeaning::Nothing},
  };
  for (const Case& c : cases) {
    std::vector<PcKey> keys;
    EXPECT_EQ(platform::sdl::TranslateEvent(c.event, keys), c.meaning) << c.name;
  }
}

// The buffer holds 15 keys, as the PC's did; the 16th and later are lost,
// and an extended key takes one place.
TEST(SdlKeys, TheBufferHoldsFifteenKeys) {
  // Declared outside the program's body, because the results are compared after RunProgram has
  // returned.
  std::vector<int> read;
  bool more_waiting = true;
  platform::HeadlessHost host({});
  platform::RunProgram(host, [&] {
    std::vector<PcKey> typed;
    // The extended key goes in first. With the 19 letters a to s that makes 20 keys for 15 places:
    // this one and a to n stay, o to s are lost.
    typed.push_back({0, 72});
    for (uint8_t ch = 'a'; ch < 'a' + 19; ++ch) typed.push_back({ch, 0});
    platform::DeliverKeys(typed);
    // A second delivery, to a buffer already full, must be lost too and not push out an older key.
    platform::DeliverKeys({{'!', 0}});
    // Sixteen reads empty fifteen places, because the extended key takes two reads, 0 and then 72,
    // and each of the 14 letters takes one.
    for (int i = 0; i < 16; ++i) read.push_back(ReadKey());
    // Must be false after those reads; a surviving o or ! would still be waiting here.
    more_waiting = KeyPressed();
  });
  std::vector<int> expected = {0, 72};
  for (int ch = 'a'; ch < 'a' + 14; ++ch) expected.push_back(ch);
  EXPECT_EQ(read, expected);
  EXPECT_FALSE(more_waiting);
}

}  // namespace
