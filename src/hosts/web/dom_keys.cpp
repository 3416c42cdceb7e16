// From KeyboardEvent.code and .key to the shared key table.
#include "hosts/web/dom_keys.h"

#include <string>

namespace platform::web {

namespace {

struct Place {
  std::string_view code;
  KeyId key;
};

// The keypad's codes are the same whatever Num Lock says.
constexpr Place kPlaces[] = {
    {"Enter", KeyId::Enter},
    {"NumpadEnter", KeyId::KeypadEnter},
    {"Escape", KeyId::Escape},
    {"Backspace", KeyId::Backspace},
    {"Tab", KeyId::Tab},
    {"F1", KeyId::F1},
    {"F2", KeyId::F2},
    {"F3", KeyId::F3},
    {"F4", KeyId::F4},
    {"F5", KeyId::F5},
    {"F6", KeyId::F6},
    {"F7", KeyId::F7},
    {"F8", KeyId::F8},
    {"F9", KeyId::F9},
    {"F10", KeyId::F10},
    {"F11", KeyId::F11},
    {"F12", KeyId::F12},
    {"ArrowUp", KeyId::Up},
    {"ArrowDown", KeyId::Down},
    {"ArrowLeft", KeyId::Left},
    {"ArrowRight", KeyId::Right},
    {"Home", KeyId::Home},
    {"End", KeyId::End},
    {"PageUp", KeyId::PageUp},
    {"PageDown", KeyId::PageDown},
    {"Insert", KeyId::Insert},
    {"Delete", KeyId::Delete},
    {"Numpad0", KeyId::Keypad0},
    {"Numpad1", KeyId::Keypad1},
    {"Numpad2", KeyId::Keypad2},
    {"Numpad3", KeyId::Keypad3},
    {"Numpad4", KeyId::Keypad4},
    {"Numpad5", KeyId::Keypad5},
    {"Numpad6", KeyId::Keypad6},
    {"Numpad7", KeyId::Keypad7},
    {"Numpad8", KeyId::Keypad8},
    {"Numpad9", KeyId::Keypad9},
    {"NumpadDecimal", KeyId::KeypadPeriod},
    {"Pause", KeyId::Pause},
    {"ScrollLock", KeyId::ScrollLock},
    {"BracketLeft", KeyId::LeftBracket},
    {"Backslash", KeyId::Backslash},
    {"BracketRight", KeyId::RightBracket},
};

KeyId PlaceOf(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<KeyId>(static_cast<int>(KeyId::LetterA) + (code[3] - 'A'));
  }
  for (const Place& place : kPlaces) {
    if (place.code == code) return place.key;
  }
  return KeyId::Other;
}

// A key's .key is the character it types when it is one character long
// (one code point, in UTF-8); otherwise it names the key ("Enter", "Dead").
bool IsOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return key.size() == length;
}

// Keys with Ctrl, Alt or Meta held, and the function keys, are the
// browser's own commands (reload, find, its tools): they go to the game's
// buffer as on the PC, and the browser still acts on them.
bool BrowserCommand(KeyId key, uint32_t modifiers) {
  if ((modifiers & (kDomCtrl | kDomAlt | kDomMeta)) != 0 && (modifiers & kDomAltGraph) == 0) return true;
  return key >= KeyId::F1 && key <= KeyId::F12 && key != KeyId::F11;
}

}  // namespace

DomKeyResult TranslateDomKey(std::string_view code, std::string_view key, uint32_t modifiers,
                             std::vector<PcKey>& keys) {
  KeyPress press;
  press.key = PlaceOf(code);
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') press.layout_letter = key[0] - 'a';
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') press.layout_letter = key[0] - 'A';
  const bool alt_graph = (modifiers & kDomAltGraph) != 0;
  // AltGr arrives as Ctrl and Alt together; it types, it commands nothing.
  press.ctrl = (modifiers & kDomCtrl) != 0 && !alt_graph;
  press.alt = (modifiers & kDomAlt) != 0 && !alt_graph;
  press.shift = (modifiers & kDomShift) != 0;
  press.num_lock = (modifiers & kDomNumLock) != 0;
  press.repeat = (modifiers & kDomRepeat) != 0;

  DomKeyResult result;
  result.meaning = TranslateKeyPress(press, keys);
  if (result.meaning == KeyMeaning::Nothing && !press.ctrl && !press.alt && (modifiers & kDomMeta) == 0 &&
      IsOneCharacter(key)) {
    // The character the key types, as the window's text events give it.
    const size_t before = keys.size();
    TranslateText(std::string(key).c_str(), keys);
    if (keys.size() > before) result.meaning = KeyMeaning::Keys;
  }
  result.taken = result.meaning == KeyMeaning::Break || result.meaning == KeyMeaning::ToggleFullscreen ||
                 (result.meaning == KeyMeaning::Keys && !BrowserCommand(press.key, modifiers));
  return result;
}

}  // namespace platform::web
