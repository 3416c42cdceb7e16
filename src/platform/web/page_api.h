#pragma once
// The page's run of the program, for its entry (shell/web_main.cpp), which
// exports it to page.js as minefield_run.
#include <cstdint>
#include <functional>

namespace platform::web {

// minefield_run's flags, as page.js gives them.
enum RunFlags : int { kRunReplay = 1, kRunDump = 2, kRunNoGraphics = 4 };

// Runs the whole program on the page's host: a replay link's session when
// flags has kRunReplay (seed and key script as minefield-replay takes them),
// else a game on the page's keys and clock. The status it ends with, or -2
// when the key script can't be used.
int RunSession(uint32_t seed, const char* keys, int flags, const std::function<void()>& program);

}  // namespace platform::web
