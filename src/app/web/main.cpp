// The page's entry: the whole program on the web page's host, as the
// window's main.cpp is the game's. page.js awaits minefield_run.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "dos/record_file.h"
#include "dos/run.h"
#include "hosts/web/page_api.h"
#include "shell/program.h"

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

// The status the program ended with, or -2 when the key script can't be used.
EMSCRIPTEN_KEEPALIVE int minefield_run(uint32_t seed, const char* keys, int flags) {
  auto session = platform::web::SessionFromPage(seed, keys, flags);
  if (!session) return -2;
  platform::web::WebHost host(std::move(*session));
  return platform::RunProgram(host, MinefieldProgram).status;
}

}  // extern "C"
