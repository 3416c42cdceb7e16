// minefield-replay: runs the whole game on the headless host, for tests, bug
// reports and screenshots.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>

#include "app/replay/replay.h"

static int Replay(int argc, char** argv);

// Whatever fails outside the program's own steps (memory, a file system) is
// one line and status 2, never an abort.
int main(int argc, char** argv) {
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
  std::string error;
  const auto options = replay::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "minefield-replay: %s\n", error.c_str());
    return 2;
  }
  if (options->show_version) {
    std::printf("minefield-replay %s\n", MINEFIELD_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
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
    std::fwrite(line.data(), 1, line.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  try {
    replay::Result result = replay::Run(*options);
    const size_t written = std::fwrite(result.standard_output.data(), 1, result.standard_output.size(), stdout);
    if ((written != result.standard_output.size() || std::fflush(stdout) != 0) && result.write_error.empty()) {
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
