#pragma once
// The sessions the runner's and the history's benchmarks replay: whole
// programs of 1,000 keys as a player plays them (tools/player). scripts/bench
// plays them once, verifies each and names their folder in BENCH_SESSIONS;
// run alone, a benchmark plays its own into a temporary folder and verifies
// them with the runner.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// Runs a program to its end, its output thrown away; its exit status.
inline int RunQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The first count sessions of the folder, by name.
inline std::vector<std::string> PlayerSessions(size_t count) {
  std::string folder;
  if (const char* given = std::getenv("BENCH_SESSIONS"); given != nullptr && *given != '\0') {
    folder = given;
  } else {
    folder =
        (std::filesystem::temp_directory_path() / ("minefield-bench-sessions-" + std::to_string(getpid()))).string();
    const std::string jobs = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    if (RunQuietly({MINEFIELD_PLAYER, "--sessions", std::to_string(count), "--jobs", jobs, "--out", folder}) != 0) {
      throw std::runtime_error("minefield-player failed");
    }
  }
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".session") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  if (paths.size() < count) throw std::runtime_error("fewer than " + std::to_string(count) + " sessions in " + folder);
  paths.resize(count);
  if (std::getenv("BENCH_SESSIONS") == nullptr) {
    for (const std::string& path : paths) {
      if (RunQuietly({MINEFIELD_REPLAY, "--session", path, "--verify"}) != 0) {
        throw std::runtime_error(path + " does not replay to its recorded ending");
      }
    }
  }
  return paths;
}

}  // namespace bench
