#pragma once
// The page's run of the program, for its entry (app/web/main.cpp), which
// exports it to page.js as minefield_run.
#include <cstdint>
#include <optional>
#include <string_view>

#include "hosts/web/web_host.h"

namespace platform::web {

// minefield_run's flags, as page.js gives them; and minefield_key's
// answer, as page.js reads it. page.js takes both from constants.js, which
// tools/page_constants writes from this header at build time.
enum RunFlags : int { kRunReplay = 1, kRunDump = 2, kRunNoGraphics = 4 };
enum KeyAnswer : int { kKeyDelivered = 1, kKeyTaken = 2, kKeyFullscreen = 4 };

// The session a run of the page asks for: a replay link's when flags has
// kRunReplay (seed or clock readings, and the key script, as minefield-replay
// takes them: the clock as "N,N,..." or empty), a session file's text to
// watch when watch isn't empty, else a game on the page's keys and clock.
// Nothing, with the reason shown in the page, when the key script, the clock
// or the session can't be used.
std::optional<Session> SessionFromPage(uint32_t seed, std::string_view keys, std::string_view clock,
                                       std::string_view watch, int flags);

// Hands the page the next part of the session being recorded.
void SessionTextToPage(std::string_view text);

}  // namespace platform::web
