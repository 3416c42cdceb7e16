// SDL's key events named by their place, for the shared key table.
#include "hosts/sdl/keymap.h"

namespace platform::sdl {

namespace {

// Turns one SDL event into a meaning for the shared key table, appending any keys to the caller's
// list. A key press is first reduced to its place on the keyboard, its letter in the current
// layout and its modifiers, and the shared table then decides what it means. Text events go to the
// shared text translation instead. Nothing is remembered between events.
struct Place {
  SDL_Scancode scancode;
  KeyId key;
};

// SDL names the keypad's keys whatever Num Lock says.
constexpr Place kPlaces[] = {
    {SDL_SCANCODE_RETURN, KeyId::Enter},
    {SDL_SCANCODE_KP_ENTER, KeyId::KeypadEnter},
    {SDL_SCANCODE_ESCAPE, KeyId::Escape},
    {SDL_SCANCODE_BACKSPACE, KeyId::Backspace},
    {SDL_SCANCODE_TAB, KeyId::Tab},
    {SDL_SCANCODE_F11, KeyId::F11},
    {SDL_SCANCODE_F12, KeyId::F12},
    {SDL_SCANCODE_UP, KeyId::Up},
    {SDL_SCANCODE_DOWN, KeyId::Down},
    {SDL_SCANCODE_LEFT, KeyId::Left},
    {SDL_SCANCODE_RIGHT, KeyId::Right},
    {SDL_SCANCODE_HOME, KeyId::Home},
    {SDL_SCANCODE_END, KeyId::End},
    {SDL_SCANCODE_PAGEUP, KeyId::PageUp},
    {SDL_SCANCODE_PAGEDOWN, KeyId::PageDown},
    {SDL_SCANCODE_INSERT, KeyId::Insert},
    {SDL_SCANCODE_DELETE, KeyId::Delete},
    {SDL_SCANCODE_KP_0, KeyId::Keypad0},
    {SDL_SCANCODE_KP_1, KeyId::Keypad1},
    {SDL_SCANCODE_KP_2, KeyId::Keypad2},
    {SDL_SCANCODE_KP_3, KeyId::Keypad3},
    {SDL_SCANCODE_KP_4, KeyId::Keypad4},
    {SDL_SCANCODE_KP_5, KeyId::Keypad5},
    {SDL_SCANCODE_KP_6, KeyId::Keypad6},
    {SDL_SCANCODE_KP_7, KeyId::Keypad7},
    {SDL_SCANCODE_KP_8, KeyId::Keypad8},
    {SDL_SCANCODE_KP_9, KeyId::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, KeyId::KeypadPeriod},
    {SDL_SCANCODE_PAUSE, KeyId::Pause},
    {SDL_SCANCODE_SCROLLLOCK, KeyId::ScrollLock},
    {SDL_SCANCODE_LEFTBRACKET, KeyId::LeftBracket},
    {SDL_SCANCODE_BACKSLASH, KeyId::Backslash},
    {SDL_SCANCODE_RIGHTBRACKET, KeyId::RightBracket},
};

KeyId PlaceOf(SDL_Scancode scancode) {
  // SDL numbers its letter scancodes in alphabetical order, and KeyId must do the same from
  // LetterA: SDL_SCANCODE_C is 2 past A, so it gives LetterA + 2.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<KeyId>(static_cast<int>(KeyId::LetterA) + (scancode - SDL_SCANCODE_A));
  }
  // The run stops at F10; F11 and F12 are found in the table.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return static_cast<KeyId>(static_cast<int>(KeyId::F1) + (scancode - SDL_SCANCODE_F1));
  }
  for (const Place& place : kPlaces) {
    if (place.scancode == scancode) return place.key;
  }
  return KeyId::Other;
}

KeyPress PressOf(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& keysym = event.keysym;
  KeyPress press;
  press.key = PlaceOf(keysym.scancode);
  // The letter the layout gives, 0 to 25, or -1 for anything else. It can differ from the place:
  // on a French keyboard the key at SDL_SCANCODE_Q gives 0 here, while key is LetterA + 16.
  press.layout_letter = keysym.sym >= 'a' && keysym.sym <= 'z' ? keysym.sym - 'a' : -1;
  press.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  press.alt = (keysym.mod & KMOD_ALT) != 0;
  press.shift = (keysym.mod & KMOD_SHIFT) != 0;
  press.num_lock = (keysym.mod & KMOD_NUM) != 0;
  press.repeat = event.repeat != 0;
  return press;
}

}  // namespace

KeyMeaning TranslateEvent(const SDL_Event& event, std::vector<PcKey>& keys) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return TranslateKeyPress(PressOf(event.key), keys);
    case SDL_TEXTINPUT: {
      // The list may already hold keys, so only its growth shows that this text gave any.
      const size_t before = keys.size();
      TranslateText(event.text.text, keys);
      return keys.size() > before ? KeyMeaning::Keys : KeyMeaning::Nothing;
    }
    case SDL_QUIT:
      return KeyMeaning::Break;
    case SDL_WINDOWEVENT:
      // SDL normally sends SDL_QUIT too when the last window closes, so one click can give Break
      // twice.
      return event.window.event == SDL_WINDOWEVENT_CLOSE ? KeyMeaning::Break : KeyMeaning::Nothing;
    default:
      return KeyMeaning::Nothing;
  }
}

}  // namespace platform::sdl
