// The page's entry: the whole program on the web page's host, as the
// window's main.cpp is the game's. page.js awaits minefield_run.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/web/page_files.h"
#include "dos/record_file.h"
#include "dos/run.h"
#include "hosts/web/page_api.h"
#include "session/history.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "shell/program.h"

// The build's pictures (embed_files.js).
extern const platform::web::BuiltFile kBuiltFiles[];
extern const size_t kBuiltFileCount;

// clang-format off
EM_JS(void, page_error, (const char* text), { MinefieldPage.error(UTF8ToString(text)); });
// clang-format on

namespace {

platform::web::PageFiles& Files() {
  static platform::web::PageFiles files(kBuiltFiles, kBuiltFileCount);
  return files;
}

}  // namespace

// The page has no disk: its files are these (record_file.h).
platform::FileSource& platform::DefaultFileSource() { return Files(); }

extern "C" {

// The game's files from memory: the build's pictures and the dropped skin's.
EMSCRIPTEN_KEEPALIVE int minefield_prepare() {
  platform::SetFileSource(&Files());
  return 1;
}

// A dropped picture (its name and bytes, which the page frees): the game
// shows it from the next time it draws it.
EMSCRIPTEN_KEEPALIVE void minefield_skin_file(const char* name, size_t name_length, const uint8_t* bytes,
                                              size_t length) {
  Files().AddSkin(std::string_view(name, name_length), std::vector<uint8_t>(bytes, bytes + length));
}

// The name of the file the run opened last ("" when none), for the page's
// words on a picture that could not be read.
EMSCRIPTEN_KEEPALIVE const char* minefield_opened_file() { return Files().last_opened().c_str(); }

// The status the program ended with, or -2 when the query or the session
// can't be used (the page is told why). Every run is recorded, in the
// window's session format with its start time, for the page to keep.
EMSCRIPTEN_KEEPALIVE int minefield_run(const char* query, const char* watch) {
  Files().ForgetOpened();
  std::string error;
  auto run = platform::web::PageRunFromPage(query, watch, error);
  if (!run) {
    page_error(error.c_str());
    return -2;
  }
  // A replay link's game and a dropped session's go on from another game:
  // their sessions say so.
  const std::string_view from = run->play == platform::web::PageRun::Play::Link    ? "link"
                                : run->play == platform::web::PageRun::Play::Watch ? "drop"
                                                                                   : "";
  platform::web::WebHost host(std::move(*run));
  platform::SessionWriter writer([](std::string_view text) { platform::web::SessionTextToPage(text); },
                                 platform::LocalTimeNow(), from);
  platform::RecordingHost recorder(host, writer);
  return platform::RunProgram(recorder, MinefieldProgram).status;
}

}  // extern "C"
