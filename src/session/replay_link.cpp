// Replay links: their query read as a browser reads it, and made.
#include "session/replay_link.h"

#include <vector>

#include "session/session.h"

namespace platform {

namespace {

// Gives 0 to 15, or -1 for any other character, so Unescape can test both characters after a "%"
// before it combines them.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A name or a value of a query: "+" a space, "%XX" the byte, any other "%"
// itself. The bytes are the value, as the runner takes an argument's: a
// byte that is no UTF-8 is itself, as in --keys.
std::string Unescape(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      bytes += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // The first digit is the high half: "%41" gives 4 * 16 + 1 = 65, 'A'. A "%" with fewer than
      // two characters after it, as in "50%" or "%4", falls through and stays as it is.
      bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      // With the loop's own ++i this passes all three characters, so a byte just decoded is not
      // decoded again: "%2541" gives "%41".
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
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
    // The npos case needs its own branch: npos + 1 wraps to 0, which would take the same query
    // again and never end the loop.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const size_t equals = part.find('=');
    // Split before unescaping, so an escaped "%26" or "%3D" stays inside its value, and only the
    // first '=' divides. A part without '=' is a name with an empty value.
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
  // Null means the name is absent, while "seed=" gives a pointer to an empty string. The pointer
  // is into the caller's vector, which must outlive it unchanged.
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
    // This replaces the whole session, so it has to come before the clock readings are stored in
    // it below.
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
    // Also reached with keys alone, or with no run at all: the seed is then still 0 and this reads
    // "Seed 0".
    link.played = std::string("Seed ").append(std::to_string(link.seed));
  }
  return link;
}

std::string ReplayLinkQuery(const Session& session, bool no_graphics) {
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
    // Unsigned, so that the shift below gives an index from 0 to 15 even for a char that is
    // negative.
    const auto byte = static_cast<uint8_t>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
      query += c;
    } else {
      // A space (0x20) becomes "%20" and '|' (0x7C) "%7C". A '+' must be escaped too, as "%2B",
      // since Unescape would read a bare one as a space.
      query += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  if (no_graphics) query += "&nographics=1";
  return query;
}

std::string WatchQuery(std::string_view query) {
  const std::vector<Parameter> parameters = Parameters(query);
  const std::string* dump = Find(parameters, "dump");
  // Built anew instead of cut from the old query, so a seed, clock or keys in it are dropped.
  return dump != nullptr && *dump == "1" ? "?dump=1" : "";
}

}  // namespace platform
