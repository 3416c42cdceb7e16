#pragma once
// The page's run of the program, for its entry (app/web/main.cpp), which
// exports it to page.js as minefield_run.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/web/web_host.h"

namespace platform::web {

// minefield_key's answer, as page.js reads it. page.js takes it from
// constants.js, which tools/page_constants writes from this header at build
// time.
enum KeyAnswer : int { kKeyDelivered = 1, kKeyTaken = 2, kKeyFullscreen = 4 };

// What a run of the page asks for: the page's query (a replay link's seed or
// clock, keys, dump and nographics, read as minefield-replay reads its
// options: session/replay_link.h), and a session file's text to watch when
// watch isn't empty (the query's run then left out), else a game on the
// page's keys and clock. Nothing, with the reason in error, when the query
// or the session can't be used.
std::optional<PageRun> PageRunFromPage(std::string_view query, std::string_view watch, std::string& error);

// Hands the page the next part of the session being recorded.
void SessionTextToPage(std::string_view text);

}  // namespace platform::web
