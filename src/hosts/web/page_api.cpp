// What page.js calls to hand over a key press; and the session a run of
// the page asks for, which the page's entry (app/web/main.cpp) runs.
#include "hosts/web/page_api.h"

#include <emscripten.h>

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
// clang-format on

namespace platform::web {

std::optional<Session> SessionFromPage(uint32_t seed, const char* keys, int flags) {
  Session session;
  session.replay = (flags & kRunReplay) != 0;
  session.dump = (flags & kRunDump) != 0;
  session.graphics = (flags & kRunNoGraphics) == 0;
  session.seed = seed;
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
