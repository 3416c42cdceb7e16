// Replay links: their query read as a browser reads it, and made.
#include "session/replay_link.h"

#include <vector>

#include "session/session.h"

namespace platform {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
            static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
}

// Bytes as a browser's UTF-8 decoder makes a string of them, written back
// as UTF-8: each ill-formed part becomes one U+FFFD, as the page's script
// saw the parameter before it handed it on.
std::string AsBrowserString(std::string_view bytes) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  int needed = 0;
  int seen = 0;
  char32_t cp = 0;
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (needed == 0) {
      if (byte < 0x80) {
        out += static_cast<char>(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        cp = byte & 0x1FU;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        cp = byte & 0xFU;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        cp = byte & 0x7U;
      } else {
        AppendUtf8(out, kReplacement);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The byte begins anew after the part that was cut short.
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      AppendUtf8(out, kReplacement);
      --i;
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    cp = cp << 6 | (byte & 0x3FU);
    if (++seen == needed) {
      AppendUtf8(out, cp);
      needed = seen = 0;
    }
  }
  if (needed != 0) AppendUtf8(out, kReplacement);
  return out;
}

// A name or a value of a query: "+" a space, "%XX" the byte, any other "%"
// itself.
std::string Unescape(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      bytes += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return AsBrowserString(bytes);
}

struct Parameter {
  std::string name;
  std::string value;
};

std::vector<Parameter> Parameters(std::string_view query) {
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  std::vector<Parameter> parameters;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const size_t equals = part.find('=');
    parameters.push_back({Unescape(part.substr(0, equals)),
                          equals == std::string_view::npos ? std::string() : Unescape(part.substr(equals + 1))});
  }
  return parameters;
}

// The first value of a name, or nothing when the query has none.
const std::string* Find(const std::vector<Parameter>& parameters, std::string_view name) {
  for (const Parameter& parameter : parameters) {
    if (parameter.name == name) return &parameter.value;
  }
  return nullptr;
}

}  // namespace

std::optional<ReplayLink> ReadReplayLink(std::string_view query, std::string& error) {
  const std::vector<Parameter> parameters = Parameters(query);
  const std::string* seed = Find(parameters, "seed");
  const std::string* clock = Find(parameters, "clock");
  const std::string* keys = Find(parameters, "keys");
  const std::string* dump = Find(parameters, "dump");
  const std::string* no_graphics = Find(parameters, "nographics");
  ReplayLink link;
  link.replay = seed != nullptr || clock != nullptr || keys != nullptr;
  link.dump = dump != nullptr && *dump == "1";
  link.no_graphics = no_graphics != nullptr && *no_graphics == "1";
  if (seed != nullptr && clock != nullptr) {
    error = "seed or clock, not both";
    return std::nullopt;
  }
  if (keys != nullptr) {
    std::optional<Session> session = ParseKeyScript(*keys, error);
    if (!session) {
      error = "keys: " + error;
      return std::nullopt;
    }
    link.session = std::move(*session);
  }
  if (seed != nullptr) {
    const std::optional<uint32_t> read = ReadSeed(*seed, error);
    if (!read) {
      error = "seed " + error;
      return std::nullopt;
    }
    link.seed = *read;
  }
  if (clock != nullptr) {
    std::optional<std::vector<uint32_t>> readings = ReadClock(*clock, error);
    if (!readings) {
      error = "clock " + error;
      return std::nullopt;
    }
    link.session.clock = std::move(*readings);
    link.played = "Clock ";
    for (size_t i = 0; i < link.session.clock.size(); ++i) {
      link.played.append(i == 0 ? "" : ",").append(std::to_string(link.session.clock[i]));
    }
  } else {
    link.played = "Seed " + std::to_string(link.seed);
  }
  return link;
}

std::string ReplayLinkQuery(const Session& session) {
  std::string query = "?";
  if (session.clock.empty()) {
    query += "seed=0";
  } else {
    query += "clock=";
    for (size_t i = 0; i < session.clock.size(); ++i) {
      query.append(i == 0 ? "" : ",").append(std::to_string(session.clock[i]));
    }
  }
  query += "&keys=";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : SessionKeyScript(session)) {
    const auto byte = static_cast<uint8_t>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
      query += c;
    } else {
      query += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return query;
}

std::string WatchQuery(std::string_view query) {
  const std::vector<Parameter> parameters = Parameters(query);
  const std::string* dump = Find(parameters, "dump");
  return dump != nullptr && *dump == "1" ? "?dump=1" : "";
}

}  // namespace platform
