// The page's entry: the whole program on the web page's host, as the
// window's main.cpp is the game's. page.js awaits minefield_run.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "dos/disk_files.h"
#include "dos/record_file.h"
#include "dos/run.h"
#include "hosts/web/page_api.h"
#include "session/history.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "shell/program.h"

// clang-format off
EM_JS(void, page_error, (const char* text), { MinefieldPage.error(UTF8ToString(text)); });
// clang-format on

extern "C" {

// The folders of the module's file system: the art the build made is in
// /art; dropped pictures go to /skin, the current directory, where the game
// looks first.
EMSCRIPTEN_KEEPALIVE int minefield_prepare() {
  mkdir("/skin", 0755);
  if (chdir("/skin") != 0) return 0;
  platform::SetFileFolders({".", "/art"});
  // The module's file system stamps a change to the millisecond, so a file
  // is settled (kept, and not read again at every draw) once 5 ms old, not
  // after the disk's 2 s: the pictures are written just before the game
  // starts.
  platform::SetKeptFileLimits({.settle = 5'000'000});
  return 1;
}

// The status the program ended with, or -2 when the query or the session
// can't be used (the page is told why). Every run is recorded, in the
// window's session format with its start time, for the page to keep.
EMSCRIPTEN_KEEPALIVE int minefield_run(const char* query, const char* watch) {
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
