// The key-script words.
#include "session/key_script.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "dos/host.h"
#include "pc/pc_keys.h"

namespace platform {

namespace {

struct NamedKey {
  std::string_view name;
  ScriptKey key;
};

// A table known when compiling: nothing is allocated for it before main,
// where running out of memory could only abort.
constexpr NamedKey kNamed[] = {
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

// "Idle" or "Idle*N": how many empty looks; 0 for another word, -1 for a bad count.
long IdleLooks(std::string_view word) {
  constexpr std::string_view kIdle = "Idle";
  if (word.substr(0, kIdle.size()) != kIdle) return 0;
  if (word.size() == kIdle.size()) return 1;
  uint64_t count = 0;
  if (word[kIdle.size()] != '*' || !ReadWholeNumber(word.substr(kIdle.size() + 1), kMostIdleLooks, count)) return -1;
  return count >= 1 ? static_cast<long>(count) : -1;
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\0'; }

const ScriptKey* FindNamed(std::string_view word) {
  for (const NamedKey& named : kNamed) {
    if (named.name == word) return &named.key;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string_view> ScriptWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !IsWhiteSpace(text[pos])) ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

bool ReadWholeNumber(std::string_view text, uint64_t most, uint64_t& value) {
  // from_chars takes a sign for no unsigned type, and stops at the first
  // byte that is not a digit: only the whole text counts.
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  return failed == std::errc() && stop == end && value <= most;
}

std::string Echo(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : bytes.substr(0, kMostEchoed)) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\'' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  if (bytes.size() > kMostEchoed) shown += "...";
  return shown;
}

std::string Shown(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return shown;
}

std::optional<Session> ParseKeyScript(std::string_view script, std::string& error) {
  return ParseKeyWords(ScriptWords(script), error);
}

std::optional<Session> ParseKeyWords(const std::vector<std::string_view>& words, std::string& error) {
  Session session;
  KeyBurst burst;
  uint64_t idle_in_all = 0;
  // A burst ends at "|" and at an Idle word; only an Idle word makes an
  // empty look.
  auto end_burst = [&] {
    if (!burst.empty()) session.looks.push_back({std::move(burst)});
    burst.clear();
  };
  for (const std::string_view word : words) {
    if (word == "|") {
      end_burst();
    } else if (const long idle = IdleLooks(word); idle != 0) {
      if (idle < 0) {
        error = "bad look count '" + Echo(word) + "' (use Idle or Idle*N, N from 1 to " +
                std::to_string(kMostIdleLooks) + ")";
        return std::nullopt;
      }
      end_burst();
      idle_in_all += static_cast<uint64_t>(idle);
      if (idle_in_all > kMostIdleLooksInAll) {
        error = "more than " + std::to_string(kMostIdleLooksInAll) + " looks that find nothing in all";
        return std::nullopt;
      }
      session.looks.push_back({{}, static_cast<uint32_t>(idle)});
    } else if (const ScriptKey* named = FindNamed(word)) {
      burst.push_back(*named);
    } else if (word.size() > 1 && word[0] == '#') {
      uint64_t value = 0;
      if (word.size() > 4 || !ReadWholeNumber(word.substr(1), 255, value)) {
        error = "bad key byte '" + Echo(word) + "' (use #0 to #255)";
        return std::nullopt;
      }
      burst.push_back({static_cast<uint8_t>(value), 0, false, true});
    } else if (word.size() == 1) {
      burst.push_back({static_cast<uint8_t>(word[0]), 0});
    } else {
      error = "unknown key '" + Echo(word) + "'";
      return std::nullopt;
    }
  }
  end_burst();
  return session;
}

std::optional<uint32_t> ReadSeed(std::string_view text, std::string& error) {
  // Read in two halves of at most ten digits, each of which a uint64_t holds.
  const size_t split = text.size() > 10 ? text.size() - 10 : 0;
  uint64_t high = 0;
  uint64_t low = 0;
  if (text.empty() || text.size() > 20 || (split > 0 && !ReadWholeNumber(text.substr(0, split), UINT64_MAX, high)) ||
      !ReadWholeNumber(text.substr(split), UINT64_MAX, low)) {
    error = "takes a whole number, not '" + Echo(text) + "'";
    return std::nullopt;
  }
  return static_cast<uint32_t>(high * 10000000000U + low);  // wraps modulo 2^32 (and 2^64): meant
}

std::optional<std::vector<uint32_t>> ReadClock(std::string_view text, std::string& error) {
  std::vector<uint32_t> readings;
  for (size_t pos = 0;;) {
    const size_t comma = text.find(',', pos);
    std::string seed_error;
    const std::optional<uint32_t> reading = ReadSeed(text.substr(pos, comma - pos), seed_error);
    if (!reading) {
      error = "takes whole numbers joined by commas, not '" + Echo(text) + "'";
      return std::nullopt;
    }
    readings.push_back(*reading);
    if (comma == std::string_view::npos) return readings;
    pos = comma + 1;
  }
}

std::optional<double> ReadSpeed(std::string_view text, std::string& error) {
  // strtod reads to a NUL: the text is copied to have one.
  const std::string number(text);
  char* end = nullptr;
  const double speed = std::strtod(number.c_str(), &end);
  if (number.empty() || *end != '\0' || !(speed >= 0.01 && speed <= 1000)) {
    error = "takes a number from 0.01 to 1000, not '" + Echo(text) + "'";
    return std::nullopt;
  }
  return speed;
}

std::string KeyScriptWord(const ScriptKey& key) {
  if (key.is_break) return "Break";
  // Appended rather than "#" + std::to_string(...): GCC 12 warns falsely
  // (-Wrestrict) on a literal put before a string in an optimised build.
  if (key.lone_byte) return std::string("#").append(std::to_string(key.ch));
  // A character code alone decides what the program reads; a 0 also passes
  // on its scan code.
  for (const auto& [name, named] : kNamed) {
    if (!named.is_break && named.ch == key.ch && (key.ch != 0 || named.scan == key.scan)) return std::string(name);
  }
  if (key.ch == 0) return std::string("#0 #").append(std::to_string(key.scan));
  // "|" is the burst's end, and white space ends a word.
  if (key.ch > ' ' && key.ch < 127 && key.ch != '|') return std::string(1, static_cast<char>(key.ch));
  return std::string("#").append(std::to_string(key.ch));
}

void DeliverScriptKeys(const KeyBurst& keys) {
  for (const ScriptKey& key : keys) {
    if (key.is_break) {
      NoteBreak();
    } else if (key.lone_byte) {
      PushByte(key.ch);
    } else {
      PushKey(key.ch, key.scan);
    }
  }
}

}  // namespace platform
