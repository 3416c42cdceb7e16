#pragma once
// From a host's key presses to the keys the PC's keyboard buffer holds: the
// one table of key meanings that every host with a real keyboard shares. A
// host names the key pressed by its place (KeyId) and the letter its layout
// gives it; characters typed come as text, in code page 866.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One key as the PC's buffer holds it: a character code, or 0 with the
// scan code for a key without one.
struct PcKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// The PC's keyboard buffer holds 15 keys; more are dropped.
inline constexpr size_t kKeyBufferSize = 15;

// Keys by their place on the keyboard, as far as their meaning differs.
enum class KeyId : uint8_t {
  Other,  // a key that means something only through the text it types
  Enter,
  KeypadEnter,
  Escape,
  Backspace,
  Tab,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadPeriod,
  Pause,
  ScrollLock,
  LetterA,  // LetterA + n is the letter key n places after A (its place, not its layout's letter)
  LetterZ = LetterA + 25,
  LeftBracket,
  Backslash,
  RightBracket,
};

struct KeyPress {
  KeyId key = KeyId::Other;
  // The Latin letter the layout gives the key, 0..25 for a to z; -1 for none.
  int layout_letter = -1;
  bool ctrl = false, alt = false, shift = false;
  bool num_lock = false;
  bool repeat = false;  // held down
};

enum class KeyMeaning : uint8_t {
  Nothing,           // for the game, nothing happened
  Keys,              // keys for the game (in the list)
  Break,             // Ctrl-Break: Ctrl+Pause, the window's close button
  ToggleFullscreen,  // F11 or Alt+Enter: belongs to the window
};

// What one key press means. A key press that produces text gives nothing
// here: its character comes from the text that the host sends with it, so
// that each key arrives once.
KeyMeaning TranslateKeyPress(const KeyPress& press, std::vector<PcKey>& keys);

// The characters of a typed text (UTF-8) that code page 866 has, in order.
void TranslateText(const char* utf8, std::vector<PcKey>& keys);

// Puts keys into the game's keyboard buffer, dropping those that find it full.
void DeliverKeys(const std::vector<PcKey>& keys);

}  // namespace platform
