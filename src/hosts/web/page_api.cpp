// What page.js calls to hand over a key press; and the session a run of
// the page asks for, which the page's entry (app/web/main.cpp) runs.
#include "hosts/web/page_api.h"

#include <emscripten.h>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "hosts/web/dom_keys.h"
#include "hosts/web/web_host.h"

namespace {

// Where page.js writes a key event's code and key: a call made while the
// program sleeps goes straight to the export, without ccall's strings.
char key_texts[2][64];

}  // namespace

// clang-format off
EM_JS(void, page_error, (const char* text), { MinefieldPage.error(UTF8ToString(text)); });
EM_JS(void, page_session_text, (const char* text, size_t length), {
  MinefieldPage.sessionText(UTF8ToString(text, length));
});
// clang-format on

namespace platform::web {

namespace {

// "N,N,...": the clock's readings, each a whole number below 2^32.
bool ParseClockReadings(std::string_view text, std::vector<uint32_t>& readings) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view number = text.substr(0, comma);
    uint32_t reading = 0;
    const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), reading);
    if (number.empty() || failure != std::errc() || end != number.data() + number.size()) return false;
    readings.push_back(reading);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    if (text.empty()) return false;
  }
  return true;
}

}  // namespace

void SessionTextToPage(std::string_view text) { page_session_text(text.data(), text.size()); }

std::optional<Session> SessionFromPage(uint32_t seed, std::string_view keys, std::string_view clock,
                                       std::string_view watch, int flags) {
  Session session;
  session.replay = (flags & kRunReplay) != 0;
  session.dump = (flags & kRunDump) != 0;
  session.graphics = (flags & kRunNoGraphics) == 0;
  session.seed = seed;
  if (!watch.empty()) {
    std::string error;
    session.watch = ReadSession(watch, error);
    if (!session.watch) {
      page_error(("the session can't be watched: " + error).c_str());
      return std::nullopt;
    }
  }
  if (!ParseClockReadings(clock, session.clock)) {
    page_error(("clock takes whole numbers joined by commas, not '" + std::string(clock) + "'").c_str());
    return std::nullopt;
  }
  if (session.replay) {
    std::string error;
    auto bursts = ParseKeyScript(keys, error);
    if (!bursts) {
      page_error(("keys: " + error).c_str());
      return std::nullopt;
    }
    session.bursts = std::move(*bursts);
  }
  return session;
}

}  // namespace platform::web

extern "C" {

EMSCRIPTEN_KEEPALIVE char* minefield_key_text(int which) { return key_texts[which != 0 ? 1 : 0]; }

// A session's text as a replay link's clock and keys: "CLOCK\nKEYS", or
// empty when it is no session. The answer stays until the next call.
EMSCRIPTEN_KEEPALIVE const char* minefield_session_link(const char* text, size_t length) {
  static std::string link;
  std::string error;
  const auto session = platform::ReadSession(std::string_view(text, length), error);
  link.clear();
  if (!session) return link.c_str();
  for (const uint32_t reading : session->clock) link += (link.empty() ? "" : ",") + std::to_string(reading);
  link += "\n" + platform::SessionKeyScript(*session);
  return link.c_str();
}

// The palette by its place in the table: the canvas shows it at once.
EMSCRIPTEN_KEEPALIVE void minefield_palette(int index) {
  if (index >= 0 && index < platform::kPaletteCount) platform::web::SetCanvasPalette(platform::kPalettes[index]);
}

// One keydown from the page, its code and key in key_texts; answers with
// KeyAnswer bits.
EMSCRIPTEN_KEEPALIVE int minefield_key(uint32_t modifiers) {
  std::vector<platform::PcKey> keys;
  const platform::web::DomKeyResult result =
      platform::web::TranslateDomKey(key_texts[0], key_texts[1], modifiers, keys);
  using platform::web::kKeyDelivered, platform::web::kKeyFullscreen, platform::web::kKeyTaken;
  int answer = result.taken ? kKeyTaken : 0;
  switch (result.meaning) {
    case platform::KeyMeaning::Keys:
      // While a session is watched the game's keys are its.
      if (platform::web::WebHost::Watching()) break;
      if (platform::web::WebHost::Running()) platform::DeliverKeys(keys);
      answer |= kKeyDelivered;
      break;
    case platform::KeyMeaning::Break:
      if (platform::web::WebHost::Running()) platform::NoteBreak();
      answer |= kKeyDelivered;
      break;
    case platform::KeyMeaning::ToggleFullscreen:
      answer |= kKeyFullscreen;
      break;
    case platform::KeyMeaning::Nothing:
      break;
  }
  return answer;
}

}  // extern "C"
