#pragma once
// The kept sessions: every game's session in a folder of its own, named by
// the time it started, the oldest removed once the folder passes its limits;
// the last-session file stays the newest of them.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "session/recording_host.h"

namespace platform {

// $XDG_STATE_HOME/minefield/sessions (~/.local/state/minefield/sessions);
// empty when neither is set.
std::string SessionsFolder();

struct HistoryLimits {
  size_t most_games = 10000;
  uint64_t most_bytes = 50ULL << 20;
};

// A new session file in folder, named by the time now in UTC
// ("2026-12-24T17-20-05.123Z.session", then "...Z_002.session" and on,
// which sort after it, when another game took the name first: each is made only when no file has its
// name, so two games never share one). last_path (when not empty) is made
// the same file. Then the oldest sessions go until the folder is within
// limits. started is the start time for the session's started line. Each
// failure is told to report in a line of its own, as a SessionFile's is; the
// file's own goes on to it.
std::unique_ptr<SessionFile> NewKeptSession(const std::string& folder, const std::string& last_path,
                                            const HistoryLimits& limits, std::string& started,
                                            const FailureReport& report = {});

// A time in local time, as a session's started line gives it
// ("2026-12-24T18:20:05+0100"), and now so.
std::string LocalTime(std::time_t seconds);
std::string LocalTimeNow();

// The sessions kept in folder, oldest first, as paths.
std::vector<std::string> KeptSessions(const std::string& folder);

// Removes the oldest sessions of folder until at most limits are kept; keep
// is never removed.
void PruneSessions(const std::string& folder, const HistoryLimits& limits, const std::string& keep);

}  // namespace platform
