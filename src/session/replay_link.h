#pragma once
// A replay link: the page's address with a run in its query, as the page
// makes one from a kept game and reads one when it opens; the same run as
// minefield-replay's --seed or --clock and --keys, each value read by the
// same parser (session/key_script.h).
//   ?seed=N&keys=SCRIPT      the clock from N, the keys of the script
//   ?clock=A,B,...&keys=...  the clock's readings in order, then on
//   dump=1                   the runner's outputs put into the page
//   nographics=1             the screen can't be opened
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "session/key_script.h"

namespace platform {

struct ReplayLink {
  bool replay = false;  // the query gives a seed, a clock or keys
  Session session;      // the keys' looks and the clock's readings
  uint32_t seed = 0;    // the clock's start when it gives no readings
  std::string played;   // what it plays, for a status line: "Seed N" or "Clock A,B,..."
  bool dump = false;
  bool no_graphics = false;
};

// Reads a query ("?seed=1&keys=Enter", the "?" optional) as a form's
// (application/x-www-form-urlencoded: "+" a space, "%XX" a byte, the first
// of a name repeated), each value the bytes the runner's option takes.
// Nothing, and the reason in error ("seed takes a whole number, not 'x'"),
// for a value the runner would refuse, or a seed and a clock together.
std::optional<ReplayLink> ReadReplayLink(std::string_view query, std::string& error);

// The query of a link that replays the session: its clock readings (seed 0
// with none) and its looks as a key script, escaped as encodeURIComponent
// escapes; nographics=1 after them for a game played with no screen (a
// nographics=1 link's), which replays to its ending only so.
std::string ReplayLinkQuery(const Session& session, bool no_graphics = false);

// The query that a page watching a session keeps of the one it had: the
// runner's outputs ("?dump=1"), or nothing.
std::string WatchQuery(std::string_view query);

}  // namespace platform
