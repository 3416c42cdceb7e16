// The key meanings shared by the hosts with a real keyboard.
#include "hosts/keymap.h"

#include <string_view>

#include "dos/host.h"
#include "pc/cp866.h"
#include "pc/pc_keys.h"

namespace platform {

namespace {

struct ExtendedKey {
  KeyId key;
  uint8_t plain, with_ctrl;  // scan codes; 0 where the PC gives nothing
};

// Keys without a character.
constexpr ExtendedKey kExtended[] = {
    {KeyId::Up, pc::kUp, 0},
    {KeyId::Down, pc::kDown, 0},
    {KeyId::Left, pc::kLeft, pc::kCtrlLeft},
    {KeyId::Right, pc::kRight, pc::kCtrlRight},
    {KeyId::Home, pc::kHome, pc::kCtrlHome},
    {KeyId::End, pc::kEnd, pc::kCtrlEnd},
    {KeyId::PageUp, pc::kPgUp, pc::kCtrlPgUp},
    {KeyId::PageDown, pc::kPgDn, pc::kCtrlPgDn},
    {KeyId::Insert, pc::kIns, 0},
    {KeyId::Delete, pc::kDel, 0},
};

// The keypad with Num Lock off: the keys printed on it. Keypad 5 gives
// nothing, as on the PC.
constexpr ExtendedKey kKeypad[] = {
    {KeyId::Keypad8, pc::kUp, 0},
    {KeyId::Keypad2, pc::kDown, 0},
    {KeyId::Keypad4, pc::kLeft, pc::kCtrlLeft},
    {KeyId::Keypad6, pc::kRight, pc::kCtrlRight},
    {KeyId::Keypad7, pc::kHome, pc::kCtrlHome},
    {KeyId::Keypad1, pc::kEnd, pc::kCtrlEnd},
    {KeyId::Keypad9, pc::kPgUp, pc::kCtrlPgUp},
    {KeyId::Keypad3, pc::kPgDn, pc::kCtrlPgDn},
    {KeyId::Keypad0, pc::kIns, 0},
    {KeyId::KeypadPeriod, pc::kDel, 0},
    {KeyId::Keypad5, 0, 0},
};

bool IsKeypadDigit(KeyId key) { return key >= KeyId::Keypad0 && key <= KeyId::KeypadPeriod; }

bool Between(KeyId key, KeyId first, KeyId last) { return key >= first && key <= last; }

// Ctrl with a letter: by the letter the layout gives it, or by its place
// on the keyboard when the layout's letter isn't Latin.
int LetterIndex(const KeyPress& press) {
  if (press.layout_letter >= 0 && press.layout_letter < 26) return press.layout_letter;
  if (Between(press.key, KeyId::LetterA, KeyId::LetterZ)) {
    return static_cast<int>(press.key) - static_cast<int>(KeyId::LetterA);
  }
  return -1;
}

}  // namespace

KeyMeaning TranslateKeyPress(const KeyPress& press, std::vector<PcKey>& keys) {
  const KeyId key = press.key;
  const bool ctrl = press.ctrl;
  const bool alt = press.alt;
  const bool shift = press.shift;
  const bool enter = key == KeyId::Enter || key == KeyId::KeypadEnter;

  if (key == KeyId::F11 || (enter && alt)) {
    // A held toggle key switches once.
    return press.repeat ? KeyMeaning::Nothing : KeyMeaning::ToggleFullscreen;
  }
  if (ctrl && (key == KeyId::Pause || key == KeyId::ScrollLock)) return KeyMeaning::Break;

  auto give = [&keys](uint8_t ch, uint8_t scan) {
    keys.push_back({ch, scan});
    return KeyMeaning::Keys;
  };
  if (enter) return give(ctrl ? pc::kCtrlEnter : pc::kEnter, pc::kScanEnter);
  if (key == KeyId::Escape) return give(pc::kEsc, pc::kScanEsc);
  if (key == KeyId::Backspace) return give(ctrl ? pc::kCtrlBackspace : pc::kBackspace, pc::kScanBackspace);
  if (key == KeyId::Tab) return shift ? give(0, pc::kScanTab) : give(pc::kTab, pc::kScanTab);
  if (Between(key, KeyId::F1, KeyId::F10)) {
    const auto n = static_cast<uint8_t>(static_cast<int>(key) - static_cast<int>(KeyId::F1));
    if (alt) return give(0, static_cast<uint8_t>(pc::kAltF1 + n));
    if (ctrl) return give(0, static_cast<uint8_t>(pc::kCtrlF1 + n));
    if (shift) return give(0, static_cast<uint8_t>(pc::kShiftF1 + n));
    return give(0, static_cast<uint8_t>(pc::kF1 + n));
  }
  for (const ExtendedKey& extended : kExtended) {
    if (extended.key == key) {
      const uint8_t scan = ctrl ? extended.with_ctrl : extended.plain;
      return scan == 0 ? KeyMeaning::Nothing : give(0, scan);
    }
  }
  if (IsKeypadDigit(key) && !press.num_lock) {
    for (const ExtendedKey& keypad : kKeypad) {
      if (keypad.key == key) {
        const uint8_t scan = ctrl ? keypad.with_ctrl : keypad.plain;
        return scan == 0 ? KeyMeaning::Nothing : give(0, scan);
      }
    }
  }
  if (ctrl && !alt) {
    const int letter = LetterIndex(press);
    if (letter >= 0) return give(static_cast<uint8_t>(letter + 1), pc::kLetterScan[letter]);
    // With Ctrl held these give no text.
    if (key == KeyId::LeftBracket) return give(pc::kEsc, pc::kScanLeftBracket);
    if (key == KeyId::Backslash) return give(28, pc::kScanBackslash);
    if (key == KeyId::RightBracket) return give(29, pc::kScanRightBracket);
  }
  // Everything else either comes as text (printable characters, the
  // keypad's digits with Num Lock on, its operators) or gives nothing.
  return KeyMeaning::Nothing;
}

void TranslateText(const char* utf8, std::vector<PcKey>& keys) {
  // A malformed sequence gives U+FFFD, which the code page lacks: skipped.
  const std::string_view text(utf8);
  for (size_t pos = 0; pos < text.size();) {
    const int byte = UnicodeToCp866(NextCodePoint(text, pos));
    if (byte >= 0) keys.push_back({static_cast<uint8_t>(byte), 0});
  }
}

void DeliverKeys(const std::vector<PcKey>& keys) {
  for (const PcKey& key : keys) {
    if (KeysInBuffer() < kKeyBufferSize) PushKey(key.ch, key.scan);
  }
}

}  // namespace platform
