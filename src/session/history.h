#pragma once
// The kept sessions: every game's session in a folder of its own, named by
// the time it started, the oldest removed once the folder passes its limits;
// the last-session file stays the newest of them.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "session/recording_host.h"

namespace platform {

// $XDG_STATE_HOME/minefield/sessions (~/.local/state/minefield/sessions);
// empty when there is no home.
std::string SessionsFolder();

struct HistoryLimits {
  size_t most_games = 10000;
  uint64_t most_bytes = 50ULL << 20;
};

// A new session file in folder, named by the time now in UTC
// ("2026-12-24T17-20-05.123Z.session", then "...Z_002.session" and on,
// which sort after it, when another game took the name first: each is made only when no file has its
// name, so two games never share one). The oldest sessions (by their
// start) go until the folder is within limits. last_path (when not empty)
// is made the same file once the game's first text is written; a file whose
// first text can't be written is removed. started is the start time for the
// session's started line. Each failure is told to report in a line of its
// own, as a SessionFile's is; the file's own goes on to it.
// now: the moment the game starts (the clock's, unless a test sets it).
std::unique_ptr<SessionFile> NewKeptSession(
    const std::string& folder, const std::string& last_path, const HistoryLimits& limits, std::string& started,
    const FailureReport& report = {}, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// A time in local time, as a session's started line gives it
// ("2026-12-24T18:20:05+0100"), and now so.
std::string LocalTime(std::time_t seconds);
std::string LocalTimeNow();

// A kept game not worth keeping (one that never opened its screen) goes;
// when it was the last session, the newest game kept is that again.
void ForgetKeptSession(const std::string& path, const std::string& folder, const std::string& last_path,
                       const FailureReport& report = {});

// Whether path names a kept game: the last session or a file in the kept
// sessions' folder, by any name (a link to the last session too).
bool IsKeptGame(const std::string& path);

// The sessions kept in folder, in the order of their names, as paths. A
// folder that can't be read (not one missing: no games yet) gives none and
// the reason in error.
std::vector<std::string> KeptSessions(const std::string& folder, std::string* error = nullptr);

// Removes the oldest sessions of folder, by when they started (the started
// line, else the name), until at most limits are kept; keep is never removed.
void PruneSessions(const std::string& folder, const HistoryLimits& limits, const std::string& keep);

}  // namespace platform
