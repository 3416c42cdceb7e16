// The replay runner's throughput: sessions of 1,000 keys as a player plays
// them (minefield-player's: about 31 deals and 158 openings each), a second
// on one core, as whole minefield-replay --session processes (a history of
// a player's games replayed one game a process) and in-process through the
// replay library (replay::Run, as a tool replaying many would call it),
// beside the floor of a process: starting and waiting for /bin/true. Every
// process gets the same 50 sessions in turn.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/replay/replay.h"
#include "player_sessions.h"

namespace {

constexpr size_t kSessions = 50;

const std::vector<std::string>& Sessions() {
  static const std::vector<std::string> sessions = bench::PlayerSessions(kSessions);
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
  Sessions();  // played before the clock starts
  OnOneCore();
  size_t next = 0;
  const std::string runner = Runner();
  for (auto _ : state) {
    const std::string& session = Sessions()[next++ % Sessions().size()];
    if (bench::RunQuietly({runner, "--art", MINEFIELD_ART_DIR, "--session", session}) != 0) {
      state.SkipWithError(("the runner failed on " + session).c_str());
      break;
    }
  }
  Rate(state);
}
BENCHMARK(BM_RunnerProcess)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_RunnerInProcess(benchmark::State& state) {
  Sessions();
  OnOneCore();
  size_t next = 0;
  for (auto _ : state) {
    const std::string& session = Sessions()[next++ % Sessions().size()];
    std::string error;
    const auto options = replay::ParseArguments({"--art", MINEFIELD_ART_DIR, "--session", session}, error);
    if (!options) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(replay::Run(*options).frames);
  }
  Rate(state);
}
BENCHMARK(BM_RunnerInProcess)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_ProcessFloor(benchmark::State& state) {
  OnOneCore();
  for (auto _ : state) bench::RunQuietly({"/bin/true"});
  Rate(state);
}
BENCHMARK(BM_ProcessFloor)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
