// The page's entry: the whole program on the web page's host, as main.cpp
// is the window's. page.js awaits minefield_run.
#include <emscripten.h>

#include <cstdint>

#include "platform/web/page_api.h"
#include "shell/program.h"

extern "C" EMSCRIPTEN_KEEPALIVE int minefield_run(uint32_t seed, const char* keys, int flags) {
  return platform::web::RunSession(seed, keys, flags, MinefieldProgram);
}
