// What a history of real play costs: 1,000 sessions as the player makes them
// (minefield-player, 1,000 keys each, made at the start and kept for the
// run), replayed by ReplayGames the way --history and --summary do (on every
// core, the pictures nothing looks at as one pixel), and the other ways
// beside it: in one process, every picture drawn, and without the boards'
// figures. seconds_per_1000 is the figure: the goal is under 1 s. The
// figures' cost is full_figures against full_no_figures, one process each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "history/summary.h"
#include "support/test_support.h"

namespace {

constexpr int kSessions = 1000;

const std::vector<std::string>& Sessions() {
  static test_support::TempDir folder;
  static std::vector<std::string> paths;
  if (paths.empty()) {
    const std::string command = std::string(MINEFIELD_PLAYER) + " --art " + MINEFIELD_BENCH_ART_DIR + " --out " +
                                folder.path().string() + " --sessions " + std::to_string(kSessions) +
                                " --jobs 8 >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the player failed: " + command);
    for (int seed = 1; seed <= kSessions; ++seed) {
      paths.push_back((folder.path() / ("player-" + std::to_string(seed) + ".session")).string());
    }
  }
  return paths;
}

void Replay(benchmark::State& state, const history::ReplayWays& ways, size_t count) {
  const std::vector<std::string> paths(Sessions().begin(), Sessions().begin() + static_cast<std::ptrdiff_t>(count));
  size_t boards = 0;
  for (auto _ : state) {
    for (const history::Game& game : history::ReplayGames(paths, {MINEFIELD_BENCH_ART_DIR}, ways)) {
      if (!game.error.empty()) throw std::runtime_error(game.path + ": " + game.error);
      boards += game.boards.size();
    }
  }
  const double sessions = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["sessions_per_s"] = benchmark::Counter(sessions, benchmark::Counter::kIsRate);
  state.counters["seconds_per_1000"] =
      benchmark::Counter(sessions / 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["boards"] = static_cast<double>(boards) / static_cast<double>(state.iterations());
}

// As --history and --summary replay: every core, unseen pictures as one pixel.
void BM_History1000(benchmark::State& state) { Replay(state, {0, false, true}, kSessions); }
// One process, every picture drawn: the full replay, with and without the
// boards' figures, on a tenth of the sessions.
void BM_FullFigures(benchmark::State& state) { Replay(state, {1, true, true}, kSessions / 10); }
void BM_FullNoFigures(benchmark::State& state) { Replay(state, {1, true, false}, kSessions / 10); }
// One process, unseen pictures as one pixel.
void BM_OneProcess(benchmark::State& state) { Replay(state, {1, false, true}, kSessions / 10); }

BENCHMARK(BM_History1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FullFigures)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FullNoFigures)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
