// minefield-replay: runs the whole game on the headless host, for tests, bug
// reports and screenshots.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "app/memory_to_start.h"
#include "app/replay/replay.h"
#include "session/session.h"

static int Replay(int argc, char** argv);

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
  const auto options = replay::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "minefield-replay: %s\n", error.c_str());
    return 2;
  }
  if (options->show_help) {
    const std::string usage = replay::Usage();
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (options->show_version) {
    std::printf("minefield-replay %s\n", std::string(platform::GameVersion()).c_str());
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (!options->session_note.empty()) std::fprintf(stderr, "minefield-replay: %s\n", options->session_note.c_str());
  if (options->print_command) {
    const std::string line = replay::CommandLine(*options);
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
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "minefield-replay: %s\n", e.what());
    return 2;
  }
}
