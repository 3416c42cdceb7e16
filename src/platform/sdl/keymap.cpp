#include "platform/sdl/keymap.h"

#include "platform/cp866.h"
#include "platform/keyboard.h"

namespace platform::sdl {

namespace {

// The PC's scan codes of the letter keys, a to z.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct ExtendedKey {
  SDL_Scancode key;
  uint8_t plain, with_ctrl;  // scan codes; 0 where the PC gives nothing
};

// Keys without a character. The keypad is found by its scan codes: SDL
// names keypad 8 so whatever Num Lock says.
constexpr ExtendedKey kExtended[] = {
    {SDL_SCANCODE_UP, 72, 0},       {SDL_SCANCODE_DOWN, 80, 0},       {SDL_SCANCODE_LEFT, 75, 115},
    {SDL_SCANCODE_RIGHT, 77, 116},  {SDL_SCANCODE_HOME, 71, 119},     {SDL_SCANCODE_END, 79, 117},
    {SDL_SCANCODE_PAGEUP, 73, 132}, {SDL_SCANCODE_PAGEDOWN, 81, 118}, {SDL_SCANCODE_INSERT, 82, 0},
    {SDL_SCANCODE_DELETE, 83, 0},
};

// The keypad with Num Lock off: the keys printed on it. Keypad 5 gives
// nothing, as on the PC.
constexpr ExtendedKey kKeypad[] = {
    {SDL_SCANCODE_KP_8, 72, 0},      {SDL_SCANCODE_KP_2, 80, 0},   {SDL_SCANCODE_KP_4, 75, 115},
    {SDL_SCANCODE_KP_6, 77, 116},    {SDL_SCANCODE_KP_7, 71, 119}, {SDL_SCANCODE_KP_1, 79, 117},
    {SDL_SCANCODE_KP_9, 73, 132},    {SDL_SCANCODE_KP_3, 81, 118}, {SDL_SCANCODE_KP_0, 82, 0},
    {SDL_SCANCODE_KP_PERIOD, 83, 0}, {SDL_SCANCODE_KP_5, 0, 0},
};

bool IsKeypadDigit(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) || key == SDL_SCANCODE_KP_PERIOD;
}

// Ctrl with a letter: by the letter the layout gives it, or by its place
// on the keyboard when the layout's letter isn't Latin.
int LetterIndex(const SDL_Keysym& keysym) {
  if (keysym.sym >= 'a' && keysym.sym <= 'z') return keysym.sym - 'a';
  if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z) {
    return keysym.scancode - SDL_SCANCODE_A;
  }
  return -1;
}

EventMeaning TranslateKeyDown(const SDL_KeyboardEvent& press, std::vector<PcKey>& keys) {
  const SDL_Keysym& keysym = press.keysym;
  const SDL_Scancode key = keysym.scancode;
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
  const bool enter = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;

  if (key == SDL_SCANCODE_F11 || (enter && alt)) {
    // A held toggle key switches once.
    return press.repeat != 0 ? EventMeaning::Nothing : EventMeaning::ToggleFullscreen;
  }
  if (ctrl && (key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_SCROLLLOCK)) return EventMeaning::Break;

  auto give = [&keys](uint8_t ch, uint8_t scan) {
    keys.push_back({ch, scan});
    return EventMeaning::Keys;
  };
  if (enter) return give(ctrl ? 10 : 13, 28);
  if (key == SDL_SCANCODE_ESCAPE) return give(27, 1);
  if (key == SDL_SCANCODE_BACKSPACE) return give(ctrl ? 127 : 8, 14);
  if (key == SDL_SCANCODE_TAB) return shift ? give(0, 15) : give(9, 15);
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
    const auto n = static_cast<uint8_t>(key - SDL_SCANCODE_F1);
    if (alt) return give(0, static_cast<uint8_t>(104 + n));
    if (ctrl) return give(0, static_cast<uint8_t>(94 + n));
    if (shift) return give(0, static_cast<uint8_t>(84 + n));
    return give(0, static_cast<uint8_t>(59 + n));
  }
  for (const ExtendedKey& extended : kExtended) {
    if (extended.key == key) {
      const uint8_t scan = ctrl ? extended.with_ctrl : extended.plain;
      return scan == 0 ? EventMeaning::Nothing : give(0, scan);
    }
  }
  if (IsKeypadDigit(key) && (keysym.mod & KMOD_NUM) == 0) {
    for (const ExtendedKey& keypad : kKeypad) {
      if (keypad.key == key) {
        const uint8_t scan = ctrl ? keypad.with_ctrl : keypad.plain;
        return scan == 0 ? EventMeaning::Nothing : give(0, scan);
      }
    }
  }
  if (ctrl && !alt) {
    const int letter = LetterIndex(keysym);
    if (letter >= 0) return give(static_cast<uint8_t>(letter + 1), kLetterScan[letter]);
    // With Ctrl held these give no text event.
    if (key == SDL_SCANCODE_LEFTBRACKET) return give(27, 26);
    if (key == SDL_SCANCODE_BACKSLASH) return give(28, 43);
    if (key == SDL_SCANCODE_RIGHTBRACKET) return give(29, 27);
  }
  // Everything else either comes as text (printable characters, the
  // keypad's digits with Num Lock on, its operators) or gives nothing.
  return EventMeaning::Nothing;
}

// Decodes one UTF-8 sequence; a malformed one yields nothing and is skipped.
char32_t NextCodePoint(const unsigned char*& p) {
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  char32_t ch = lead & (0x3FU >> more);
  while (more-- > 0) {
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    ch = (ch << 6) | (*p++ & 0x3FU);
  }
  return ch;
}

}  // namespace

void TranslateText(const char* utf8, std::vector<PcKey>& keys) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    const int byte = UnicodeToCp866(NextCodePoint(p));
    if (byte >= 0) keys.push_back({static_cast<uint8_t>(byte), 0});
  }
}

EventMeaning TranslateEvent(const SDL_Event& event, std::vector<PcKey>& keys) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return TranslateKeyDown(event.key, keys);
    case SDL_TEXTINPUT: {
      const size_t before = keys.size();
      TranslateText(event.text.text, keys);
      return keys.size() > before ? EventMeaning::Keys : EventMeaning::Nothing;
    }
    case SDL_QUIT:
      return EventMeaning::Break;
    case SDL_WINDOWEVENT:
      return event.window.event == SDL_WINDOWEVENT_CLOSE ? EventMeaning::Break : EventMeaning::Nothing;
    default:
      return EventMeaning::Nothing;
  }
}

void DeliverKeys(const std::vector<PcKey>& keys) {
  for (const PcKey& key : keys) {
    if (KeysInBuffer() < kKeyBufferSize) PushKey(key.ch, key.scan);
  }
}

}  // namespace platform::sdl
