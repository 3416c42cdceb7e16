// The page's records: a module of its own, run in a worker beside the
// page's game, that replays the games the page keeps with the history's own
// code (src/history) on the headless host, as minefield --history does, and
// hands back the same figures as minefield-replay --summary --json.
#include <emscripten.h>

#include <string>
#include <vector>

#include "history/summary.h"

extern "C" {

// The figures of the sessions the worker wrote to /games/0.session,
// /games/1.session, ... (count of them, the oldest first), as JSON lines:
// one a game, then one a level. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* minefield_records(int count) {
  static std::string json;
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) paths.push_back("/games/" + std::to_string(i) + ".session");
  json = history::SummaryJson(history::ReplayGames(paths, {"/art"}));
  return json.c_str();
}

}  // extern "C"
