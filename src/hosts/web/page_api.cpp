// What page.js calls to hand over a key press; and the session a run of
// the page asks for, which the page's entry (app/web/main.cpp) runs.
#include "hosts/web/page_api.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/web/dom_keys.h"
#include "hosts/web/web_host.h"
#include "session/replay_link.h"
#include "session/session.h"

namespace {

// Where page.js writes a key event's code and key: a call made while the
// program sleeps goes straight to the export, without ccall's strings.
char key_texts[2][64];

// Whether the run under way was asked for no screen (a nographics=1 link):
// its game's link asks for none either.
bool run_without_screen = false;

}  // namespace

// clang-format off
EM_JS(void, page_session_text, (const char* text, size_t length), {
  MinefieldPage.sessionText(UTF8ToString(text, length));
});
// clang-format on

namespace platform::web {

void SessionTextToPage(std::string_view text) { page_session_text(text.data(), text.size()); }

std::optional<PageRun> PageRunFromPage(std::string_view query, std::string_view watch, std::string& error) {
  std::optional<ReplayLink> link = ReadReplayLink(query, error);
  if (!link) return std::nullopt;
  run_without_screen = link->no_graphics;
  PageRun run;
  run.dump = link->dump;
  run.graphics = !link->no_graphics;
  if (!watch.empty()) {
    std::optional<platform::Session> session = ReadSession(watch, error);
    if (!session) {
      error = "the session can't be watched: " + error;
      return std::nullopt;
    }
    run.play = PageRun::Play::Watch;
    run.session = std::move(*session);
  } else if (link->replay) {
    run.play = PageRun::Play::Link;
    run.session = std::move(link->session);
    run.seed = link->seed;
    run.played = std::move(link->played);
  }
  return run;
}

}  // namespace platform::web

extern "C" {

EMSCRIPTEN_KEEPALIVE char* minefield_key_text(int which) { return key_texts[which != 0 ? 1 : 0]; }

// A session's text as a replay link's query ("?clock=...&keys=...", and
// nographics=1 for the game under_way when its run had it), or empty when
// it is no session. The answer stays until the next call.
EMSCRIPTEN_KEEPALIVE const char* minefield_session_link(const char* text, size_t length, int under_way) {
  static std::string link;
  std::string error;
  const auto session = platform::ReadSession(std::string_view(text, length), error);
  link = session ? platform::ReplayLinkQuery(*session, under_way != 0 && run_without_screen) : std::string();
  return link.c_str();
}

// The canvas as the page laid it out (web_host.h): the frame is painted
// on it again.
EMSCRIPTEN_KEEPALIVE void minefield_canvas(int width, int height, int up) {
  platform::web::SetCanvasSize(width, height, up);
}

// The palette by its place in the table: the canvas shows it at once.
EMSCRIPTEN_KEEPALIVE void minefield_palette(int index) {
  if (index >= 0 && index < platform::kPaletteCount) platform::web::SetCanvasPalette(platform::kPalettes[index]);
}

// The query a page that goes on to watch a dropped session keeps of its own.
EMSCRIPTEN_KEEPALIVE const char* minefield_watch_query(const char* query, size_t length) {
  static std::string kept;
  kept = platform::WatchQuery(std::string_view(query, length));
  return kept.c_str();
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
