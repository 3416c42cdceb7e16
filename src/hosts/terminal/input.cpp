// Reading a terminal's bytes into keys, text and replies.
#include "hosts/terminal/input.h"

#include <string_view>

#include "pc/cp866.h"

namespace platform::terminal {

namespace {

using Kind = TerminalEvent::Kind;

constexpr char kEsc = '\x1b';
// A reply or sequence longer than this is no reply of ours: dropped.
constexpr size_t kLongestSequence = 4096;

TerminalEvent KeyEvent(KeyId key, int modifiers = 1) {
  TerminalEvent event;
  event.kind = Kind::Key;
  event.press.key = key;
  // The terminals' modifier parameter is 1 + a bit each.
  const int bits = modifiers > 0 ? modifiers - 1 : 0;
  event.press.shift = (bits & 1) != 0;
  event.press.alt = (bits & 2) != 0;
  event.press.ctrl = (bits & 4) != 0;
  event.press.num_lock = (bits & 128) != 0;
  return event;
}

TerminalEvent Letter(int letter, int modifiers) {
  TerminalEvent event = KeyEvent(static_cast<KeyId>(static_cast<int>(KeyId::LetterA) + letter), modifiers);
  event.press.layout_letter = letter;
  return event;
}

TerminalEvent TextEvent(std::string text) {
  TerminalEvent event;
  event.kind = Kind::Text;
  event.text = std::move(text);
  return event;
}

TerminalEvent Numbers(Kind kind, std::vector<int> numbers) {
  TerminalEvent event;
  event.kind = kind;
  event.numbers = std::move(numbers);
  return event;
}

// A control byte as the key that sends it.
TerminalEvent ControlByte(uint8_t byte) {
  switch (byte) {
    case 0x03:
      return TerminalEvent{Kind::Break, {}, {}, {}};
    case 0x09:
      return KeyEvent(KeyId::Tab);
    case 0x0D:
      return KeyEvent(KeyId::Enter);
    case 0x1C:
      return KeyEvent(KeyId::Backslash, 5);
    case 0x1D:
      return KeyEvent(KeyId::RightBracket, 5);
    case 0x7F:
      return KeyEvent(KeyId::Backspace);
    default:
      break;
  }
  if (byte >= 0x01 && byte <= 0x1A) return Letter(byte - 1, 5);
  return TerminalEvent{};
}

// A CSI sequence's parts: ESC [ prefix params intermediates final.
struct Csi {
  char prefix = 0;          // '?', '>', '<', '=' or none
  std::vector<int> params;  // the first number of each ';' part (':' parts after it left out); -1 where empty
  std::string intermediates;
  char final = 0;
};

int Param(const Csi& csi, size_t i, int otherwise) {
  return i < csi.params.size() && csi.params[i] >= 0 ? csi.params[i] : otherwise;
}

Csi ReadCsi(std::string_view body, char final) {
  Csi csi;
  csi.final = final;
  size_t i = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') csi.prefix = body[i++];
  int value = -1;
  bool in_sub = false;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (c >= '0' && c <= '9') {
      // A number too long for a reply of ours stays at its bound.
      if (!in_sub) value = value < 0 ? c - '0' : (value > 99999 ? value : value * 10 + (c - '0'));
    } else if (c == ';') {
      csi.params.push_back(value);
      value = -1;
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      csi.intermediates += c;
    }
  }
  if (value >= 0 || !csi.params.empty()) csi.params.push_back(value);
  return csi;
}

struct TildeKey {
  int number;
  KeyId key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, KeyId::Home},     {2, KeyId::Insert}, {3, KeyId::Delete}, {4, KeyId::End},  {5, KeyId::PageUp},
    {6, KeyId::PageDown}, {7, KeyId::Home},   {8, KeyId::End},    {11, KeyId::F1},  {12, KeyId::F2},
    {13, KeyId::F3},      {14, KeyId::F4},    {15, KeyId::F5},    {17, KeyId::F6},  {18, KeyId::F7},
    {19, KeyId::F8},      {20, KeyId::F9},    {21, KeyId::F10},   {23, KeyId::F11}, {24, KeyId::F12},
};

// The keys named by a final letter, in CSI and SS3 alike.
KeyId LetterKey(char final) {
  switch (final) {
    case 'A':
      return KeyId::Up;
    case 'B':
      return KeyId::Down;
    case 'C':
      return KeyId::Right;
    case 'D':
      return KeyId::Left;
    case 'H':
      return KeyId::Home;
    case 'F':
      return KeyId::End;
    case 'P':
      return KeyId::F1;
    case 'Q':
      return KeyId::F2;
    case 'R':
      return KeyId::F3;
    case 'S':
      return KeyId::F4;
    case 'M':
      return KeyId::KeypadEnter;
    default:
      return KeyId::Other;
  }
}

// The kitty keyboard protocol's keys: CSI code ; modifiers u.
TerminalEvent KittyKey(int code, int modifiers) {
  const bool ctrl = ((modifiers - 1) & 4) != 0;
  const bool alt = ((modifiers - 1) & 2) != 0;
  switch (code) {
    case 27:
      return KeyEvent(KeyId::Escape, modifiers);
    case 13:
      return KeyEvent(KeyId::Enter, modifiers);
    case 9:
      return KeyEvent(KeyId::Tab, modifiers);
    case 127:
    case 8:
      return KeyEvent(KeyId::Backspace, modifiers);
    case 57414:
      return KeyEvent(KeyId::KeypadEnter, modifiers);
    case 57362:
      return KeyEvent(KeyId::Pause, modifiers);
    case 57359:
      return KeyEvent(KeyId::ScrollLock, modifiers);
    default:
      break;
  }
  if (code >= 57399 && code <= 57408) {  // the keypad's digits, KP_0 first
    return KeyEvent(static_cast<KeyId>(static_cast<int>(KeyId::Keypad0) + (code - 57399)), modifiers);
  }
  if (code == 57409) return KeyEvent(KeyId::KeypadPeriod, modifiers);
  if (ctrl && code == 'c') return TerminalEvent{Kind::Break, {}, {}, {}};
  if (ctrl || alt) {
    if (code >= 'a' && code <= 'z') return Letter(code - 'a', modifiers);
    if (code == '[') return KeyEvent(KeyId::LeftBracket, modifiers);
    if (code == '\\') return KeyEvent(KeyId::Backslash, modifiers);
    if (code == ']') return KeyEvent(KeyId::RightBracket, modifiers);
  }
  // The private use area holds the protocol's other function keys.
  if (code >= 32 && !(code >= 0xE000 && code <= 0xF8FF) && code <= 0x10FFFF && !ctrl && !alt) {
    return TextEvent(Utf8Of(static_cast<char32_t>(code)));
  }
  return TerminalEvent{};
}

TerminalEvent CsiEvent(const Csi& csi) {
  const int modifiers = Param(csi, 1, 1);
  if (csi.prefix == '?' && csi.final == 'c') return Numbers(Kind::Attributes, csi.params);
  if (csi.prefix == '?' && csi.final == 'y' && csi.intermediates == "$") {
    return Numbers(Kind::ModeReport, {Param(csi, 0, 0), Param(csi, 1, 0)});
  }
  if (csi.prefix == '?' && csi.final == 'u') return Numbers(Kind::KeyboardFlags, {Param(csi, 0, 0)});
  if (csi.prefix == '?' && csi.final == 'S' && Param(csi, 0, 0) == 2) {
    return Numbers(Kind::SixelGeometry, {Param(csi, 1, -1), Param(csi, 2, 0), Param(csi, 3, 0)});
  }
  if (csi.prefix == '<' && (csi.final == 'M' || csi.final == 'm') && csi.intermediates.empty()) {
    // 32 is motion, 64 and 128 the wheel and the extra buttons; 4, 8 and
    // 16 the modifiers, which a click doesn't heed.
    const int button = Param(csi, 0, -1);
    if (button < 0 || (button & (32 | 64 | 128)) != 0) return TerminalEvent{};
    return Numbers(Kind::Pointer, {button & 3, Param(csi, 1, 1), Param(csi, 2, 1), csi.final == 'M' ? 1 : 0});
  }
  if (csi.prefix != 0 || !csi.intermediates.empty()) return TerminalEvent{};
  if (csi.final == 't') {
    const int what = Param(csi, 0, 0);
    if (what == 4) return Numbers(Kind::WindowPixels, {Param(csi, 1, 0), Param(csi, 2, 0)});
    if (what == 6) return Numbers(Kind::CellPixels, {Param(csi, 1, 0), Param(csi, 2, 0)});
    return TerminalEvent{};
  }
  if (csi.final == 'u') return KittyKey(Param(csi, 0, 0), modifiers);
  if (csi.final == '~') {
    const int number = Param(csi, 0, 0);
    for (const TildeKey& key : kTildeKeys) {
      if (key.number == number) return KeyEvent(key.key, modifiers);
    }
    return TerminalEvent{};
  }
  if (csi.final == 'Z') return KeyEvent(KeyId::Tab, 2);  // Shift+Tab
  const KeyId key = LetterKey(csi.final);
  return key == KeyId::Other || key == KeyId::KeypadEnter ? TerminalEvent{} : KeyEvent(key, modifiers);
}

// The bytes a UTF-8 character takes by its first byte; 1 for a byte that
// starts none (taken alone, as text the code page lacks).
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

KeyMeaning MeaningOf(const TerminalEvent& event, std::vector<PcKey>& keys) {
  switch (event.kind) {
    case Kind::Break:
      return KeyMeaning::Break;
    case Kind::Key: {
      // The terminal's window is its own: full screen is not the game's.
      const KeyMeaning meaning = TranslateKeyPress(event.press, keys);
      return meaning == KeyMeaning::ToggleFullscreen ? KeyMeaning::Nothing : meaning;
    }
    case Kind::Text: {
      const size_t before = keys.size();
      TranslateText(event.text.c_str(), keys);
      return keys.size() > before ? KeyMeaning::Keys : KeyMeaning::Nothing;
    }
    default:
      return KeyMeaning::Nothing;
  }
}

size_t InputParser::TakeOne(std::vector<TerminalEvent>& events, bool at_end) {
  const auto lead = static_cast<uint8_t>(held_[0]);
  if (lead != static_cast<uint8_t>(kEsc)) {
    if (lead >= 0x80) {
      const size_t length = Utf8Length(lead);
      if (held_.size() < length) return at_end ? held_.size() : 0;
      events.push_back(TextEvent(held_.substr(0, length)));
      return length;
    }
    if (lead >= 0x20 && lead < 0x7F) {
      events.push_back(TextEvent(held_.substr(0, 1)));
    } else {
      const TerminalEvent event = ControlByte(lead);
      if (event.kind != Kind::Other) events.push_back(event);
    }
    return 1;
  }
  if (held_.size() < 2) {
    if (!at_end) return 0;
    events.push_back(KeyEvent(KeyId::Escape));
    return 1;
  }
  const char second = held_[1];
  if (second == '[') {
    for (size_t i = 2; i < held_.size(); ++i) {
      const auto c = static_cast<uint8_t>(held_[i]);
      if (c >= 0x40 && c <= 0x7E) {
        const TerminalEvent event = CsiEvent(ReadCsi(std::string_view(held_).substr(2, i - 2), static_cast<char>(c)));
        if (event.kind != Kind::Other) events.push_back(event);
        return i + 1;
      }
      // Anything but a parameter or an intermediate byte ends no CSI: the
      // Esc was a key of its own.
      if (c < 0x20 || c > 0x3F) {
        events.push_back(KeyEvent(KeyId::Escape));
        return 1;
      }
    }
    return at_end || held_.size() > kLongestSequence ? held_.size() : 0;
  }
  if (second == 'O') {
    if (held_.size() < 3) {
      if (!at_end) return 0;
      events.push_back(KeyEvent(KeyId::Escape));
      return 1;
    }
    const KeyId key = LetterKey(held_[2]);
    if (key != KeyId::Other) events.push_back(KeyEvent(key));
    return 3;
  }
  if (second == '_' || second == 'P' || second == ']' || second == '^' || second == 'X') {
    // A string up to ST (ESC \), or BEL for an OSC.
    for (size_t i = 2; i < held_.size(); ++i) {
      const bool bel = held_[i] == '\a' && second == ']';
      const bool st = held_[i] == kEsc && i + 1 < held_.size() && held_[i + 1] == '\\';
      if (!bel && !st) continue;
      if (second == '_' && held_.size() > 3 && held_[2] == 'G') {
        const std::string body = held_.substr(3, i - 3);
        const size_t semicolon = body.find(';');
        TerminalEvent event;
        event.kind = Kind::GraphicsReply;
        event.text = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
        events.push_back(event);
      }
      return bel ? i + 1 : i + 2;
    }
    return at_end || held_.size() > kLongestSequence ? held_.size() : 0;
  }
  // Esc before anything else (another Esc, a letter typed at once after it)
  // is the Esc key, and what follows is read on its own.
  events.push_back(KeyEvent(KeyId::Escape));
  return 1;
}

void InputParser::Feed(const char* bytes, size_t size, std::vector<TerminalEvent>& events) {
  held_.append(bytes, size);
  size_t taken = 0;
  while (!held_.empty() && (taken = TakeOne(events, false)) > 0) held_.erase(0, taken);
}

void InputParser::Flush(std::vector<TerminalEvent>& events) {
  while (!held_.empty()) held_.erase(0, TakeOne(events, true));
}

}  // namespace platform::terminal
