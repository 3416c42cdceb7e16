// minefield-replay: runs the whole game on the headless host, for tests, bug
// reports and screenshots.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/memory_to_start.h"
#include "app/replay/replay.h"
#include "history/summary.h"
#include "session/session.h"

static int Replay(int argc, char** argv);

// Writes text on standard output; false when any of it is lost (a full
// disk, a closed pipe), however much of it went before.
static int lost_output_error = 0;
static bool WriteStandardOutput(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = std::fflush(stdout) == 0;
  if (written && flushed && std::ferror(stdout) == 0) return true;
  lost_output_error = errno;
  return false;
}

// Says that standard output was lost, as every output is told.
static int LostStandardOutput() {
  std::fprintf(stderr, "minefield-replay: cannot write the standard output%s%s\n", lost_output_error != 0 ? ": " : "",
               lost_output_error != 0 ? std::strerror(lost_output_error) : "");
  return 2;
}

// The games of the sessions named and each level's figures, on standard
// output; status 1 when a session could not be read (each told on standard
// error too), 2 when the list is lost.
static int Summary(const replay::Options& options, const std::vector<std::string>& files, bool json) {
  const std::vector<history::Game> games = history::ReplayGames(files, {options.art_dir});
  bool unread = false;
  for (const history::Game& game : games) {
    if (game.error.empty()) continue;
    unread = true;
    std::fprintf(stderr, "minefield-replay: %s: %s\n", platform::Shown(game.path).c_str(), game.error.c_str());
  }
  const std::string text = json ? history::SummaryJson(games) : history::SummaryText(games);
  if (!WriteStandardOutput(text)) return LostStandardOutput();
  return unread ? 1 : 0;
}

// Whatever fails outside the program's own steps (memory, a file system) is
// one line and status 2, never an abort.
int main(int argc, char** argv) {
  if (!memory_to_start::Enough()) {
    std::fputs("minefield-replay: out of memory\n", stderr);
    return 2;
  }
  try {
    return Replay(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "minefield-replay: %s\n", e.what());
    return 2;
  }
}

static int Replay(int argc, char** argv) {
  // A standard output nobody reads is a write that fails, told like any.
  std::signal(SIGPIPE, SIG_IGN);
  // With nothing to run, a reminder of how to ask, as a refused line.
  if (argc < 2) {
    std::fputs("usage: minefield-replay [OPTION]... (try --help)\n", stderr);
    return 2;
  }
  std::string error;
  std::vector<std::string> args(argv + 1, argv + argc);
  // --summary [--json] FILE...: every argument after it is a session (a
  // file named --json given as ./--json).
  std::vector<std::string> summary;
  bool json = false;
  if (const auto at = std::find(args.begin(), args.end(), "--summary"); at != args.end()) {
    summary.assign(at + 1, args.end());
    args.erase(at, args.end());
    json = !summary.empty() && summary.front() == "--json";
    if (json) summary.erase(summary.begin());
    if (summary.empty()) {
      std::fprintf(stderr, "minefield-replay: --summary needs the session files after it\n");
      return 2;
    }
  }
  const auto options = replay::ParseArguments(args, error, !summary.empty());
  if (!options) {
    std::fprintf(stderr, "minefield-replay: %s\n", error.c_str());
    return 2;
  }
  if (options->show_help) {
    return WriteStandardOutput(replay::Usage()) ? 0 : LostStandardOutput();
  }
  if (options->show_version) {
    return WriteStandardOutput("minefield-replay " + std::string(platform::GameVersion()) + "\n")
               ? 0
               : LostStandardOutput();
  }
  if (!summary.empty()) return Summary(*options, summary, json);
  for (size_t start = 0; start < options->session_note.size();) {
    const size_t end = std::min(options->session_note.find('\n', start), options->session_note.size());
    std::fprintf(stderr, "minefield-replay: %s\n", options->session_note.substr(start, end - start).c_str());
    start = end + 1;
  }
  if (options->print_command) {
    std::string line;
    std::string note;
    if (!replay::PrintedCommand(*options, line, note, error)) {
      std::fprintf(stderr, "minefield-replay: %s\n", error.c_str());
      return 2;
    }
    if (!note.empty()) std::fprintf(stderr, "minefield-replay: %s\n", note.c_str());
    return WriteStandardOutput(line) ? 0 : LostStandardOutput();
  }
  try {
    replay::Result result = replay::Run(*options);
    if (!WriteStandardOutput(result.standard_output) && result.write_error.empty()) {
      result.write_error = "cannot write the program's standard output";
    }
    if (!result.write_error.empty()) {
      std::fprintf(stderr, "minefield-replay: %s\n", result.write_error.c_str());
      return 2;
    }
    if (options->verify) {
      std::string line;
      const bool same = replay::Verify(*options, result, line);
      std::fprintf(stderr, "minefield-replay: %s\n", line.c_str());
      return same ? 0 : 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "minefield-replay: %s\n", e.what());
    return 2;
  }
}
