// The replay runner's throughput: sessions of 1,000 keys a second on one
// core, as whole minefield-replay processes (a history of a player's games
// replayed one game a process) and in-process through the replay library
// (replay::Run, as a tool replaying many would call it), beside the floor of
// a process: starting and waiting for /bin/true. The sessions are random
// keys on the menus and the boards, a Tab among every 40 keys or so, each
// with its own seed; every process gets the same 50 in turn.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/replay/replay.h"

extern char** environ;

namespace {

constexpr int kSessions = 50;
constexpr int kKeys = 1000;

struct Session {
  uint32_t seed;
  std::string keys;
};

const std::vector<Session>& Sessions() {
  static const std::vector<Session> sessions = [] {
    std::mt19937 random(23);
    const std::vector<std::string> words = {"Up",    "Down",  "Left",  "Right", "Up",    "Down",  "Left",  "Right",
                                            "Up",    "Down",  "Left",  "Right", "Space", "Space", "Space", "Space",
                                            "Enter", "Enter", "Esc",   "Up",    "Down",  "Left",  "Right", "Space",
                                            "Up",    "Down",  "Left",  "Right", "Up",    "Down",  "Left",  "Right",
                                            "Space", "Space", "Space", "Enter", "Up",    "Down",  "Tab"};
    std::vector<Session> all;
    for (int s = 0; s < kSessions; ++s) {
      std::string keys = "x | Enter | Enter | Down Down Enter |";
      for (int k = 4; k < kKeys; ++k) keys += " " + words[random() % words.size()] + " |";
      all.push_back({static_cast<uint32_t>(random() % 8640000), keys});
    }
    return all;
  }();
  return sessions;
}

// Every process of the benchmark, and every child, on the core it started on.
void OnOneCore() {
  static const bool pinned = [] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<size_t>(sched_getcpu()), &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
  }();
  (void)pinned;
}

int RunToEnd(const std::vector<std::string>& args) {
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
  return status;
}

void Rate(benchmark::State& state) {
  state.counters["per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// BENCH_REPLAY names another runner to time as a process (one built from
// an older version, for a figure before and after).
std::string Runner() {
  const char* other = std::getenv("BENCH_REPLAY");
  return other != nullptr && *other != '\0' ? other : MINEFIELD_REPLAY;
}

void BM_RunnerProcess(benchmark::State& state) {
  OnOneCore();
  size_t next = 0;
  const std::string runner = Runner();
  for (auto _ : state) {
    const Session& session = Sessions()[next++ % Sessions().size()];
    RunToEnd({runner, "--art", MINEFIELD_ART_DIR, "--seed", std::to_string(session.seed), "--keys", session.keys});
  }
  Rate(state);
}
BENCHMARK(BM_RunnerProcess)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_RunnerInProcess(benchmark::State& state) {
  OnOneCore();
  size_t next = 0;
  for (auto _ : state) {
    const Session& session = Sessions()[next++ % Sessions().size()];
    replay::Options options;
    options.art_dir = MINEFIELD_ART_DIR;
    options.seed = session.seed;
    // Read from the script each time, as the runner's command line is.
    std::string error;
    options.played = *platform::ParseKeyScript(session.keys, error);
    benchmark::DoNotOptimize(replay::Run(options).frames);
  }
  Rate(state);
}
BENCHMARK(BM_RunnerInProcess)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_ProcessFloor(benchmark::State& state) {
  OnOneCore();
  for (auto _ : state) RunToEnd({"/bin/true"});
  Rate(state);
}
BENCHMARK(BM_ProcessFloor)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
