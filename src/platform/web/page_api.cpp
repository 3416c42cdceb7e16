// What page.js calls: prepare the file system, hand over a key press; and
// RunSession, on which the page's entry (shell/web_main.cpp) runs the
// program.
#include "platform/web/page_api.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/run.h"
#include "platform/web/dom_keys.h"
#include "platform/web/web_host.h"

// clang-format off
EM_JS(void, page_error, (const char* text), { MinefieldPage.error(UTF8ToString(text)); });
// clang-format on

namespace {

enum KeyAnswer : int { kKeyDelivered = 1, kKeyTaken = 2, kKeyFullscreen = 4 };

bool running = false;

// Where page.js writes a key event's code and key: a call made while the
// program sleeps goes straight to the export, without ccall's strings.
char key_texts[2][64];

}  // namespace

extern "C" {

// The folders of the module's file system: the art the build made is in
// /art; dropped pictures go to /skin, the current directory, where the game
// looks first.
EMSCRIPTEN_KEEPALIVE int minefield_prepare() {
  mkdir("/skin", 0755);
  if (chdir("/skin") != 0) return 0;
  platform::SetFileFolders({".", "/art"});
  return 1;
}

}  // extern "C"

namespace platform::web {

int RunSession(uint32_t seed, const char* keys, int flags, const std::function<void()>& program) {
  platform::web::Session session;
  session.replay = (flags & kRunReplay) != 0;
  session.dump = (flags & kRunDump) != 0;
  session.graphics = (flags & kRunNoGraphics) == 0;
  session.seed = seed;
  if (session.replay) {
    std::string error;
    auto bursts = platform::ParseKeyScript(keys, error);
    if (!bursts) {
      page_error(("keys: " + error).c_str());
      return -2;
    }
    session.bursts = std::move(*bursts);
  }
  platform::web::WebHost host(std::move(session));
  running = true;
  const platform::ProgramEnd end = platform::RunProgram(host, program);
  running = false;
  return end.status;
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
  int answer = result.taken ? kKeyTaken : 0;
  switch (result.meaning) {
    case platform::KeyMeaning::Keys:
      if (running) platform::DeliverKeys(keys);
      answer |= kKeyDelivered;
      break;
    case platform::KeyMeaning::Break:
      if (running) platform::NoteBreak();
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
