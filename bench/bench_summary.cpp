// What the figures of a history cost: 100 sessions of 1,000 keys as a player
// plays them (minefield-player's) replayed by ReplayGames, from reading each
// file to the boards it dealt and the games' endings, beside the same
// sessions replayed by the runner's library alone (replay::Run, no figures
// gathered). sessions_per_s is the figure; bench/history_bench.py times the
// whole `minefield-replay --summary` of 1,000 such sessions.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/replay/replay.h"
#include "history/pictures.h"
#include "history/summary.h"
#include "player_sessions.h"
#include "session/session.h"
#include "support/test_support.h"

namespace {

constexpr size_t kSessions = 100;

const std::vector<std::string>& Sessions() {
  static const std::vector<std::string> sessions = bench::PlayerSessions(kSessions);
  return sessions;
}

void BM_SessionsReplayedForTheFigures(benchmark::State& state) {
  Sessions();  // played before the clock starts
  size_t games = 0;
  for (auto _ : state) {
    for (const history::Game& game : history::ReplayGames(Sessions(), {MINEFIELD_ART_DIR})) {
      if (!game.error.empty()) throw std::runtime_error(game.path + ": " + game.error);
      games += game.boards.size();
    }
  }
  if (games == 0) throw std::logic_error("no board was seen");
  state.counters["sessions_per_s"] = benchmark::Counter(
      static_cast<double>(kSessions) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SameSessionsReplayedAlone(benchmark::State& state) {
  Sessions();
  for (auto _ : state) {
    for (const std::string& session : Sessions()) {
      std::string error;
      const auto options = replay::ParseArguments({"--art", MINEFIELD_ART_DIR, "--session", session}, error);
      if (!options) throw std::runtime_error(error);
      benchmark::DoNotOptimize(replay::Run(*options).frames);
    }
  }
  state.counters["sessions_per_s"] = benchmark::Counter(
      static_cast<double>(kSessions) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SessionsReplayedForTheFigures)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_SameSessionsReplayedAlone)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

// A 4 KB session that names a 256 MB file as a picture 50 times: the check
// of its pictures opens the file once and reads none of it (larger than any
// session). The goal: well under 50 ms, where each line read it whole.
void BM_PicturesOfALargeFileChecked(benchmark::State& state) {
  test_support::TempDir folder;
  { std::ofstream(folder.path() / "huge.vlk"); }
  std::filesystem::resize_file(folder.path() / "huge.vlk", 256ULL << 20);
  platform::Session session;
  for (int i = 0; i < 50; ++i) session.pictures.push_back({"huge.vlk", "xxh128:00000000000000000000000000000000"});
  size_t other = 0;
  for (auto _ : state) other += history::OtherPictures(session, {folder.path().string()}).size();
  if (other != static_cast<size_t>(state.iterations())) throw std::logic_error("the large file was not told once");
}

BENCHMARK(BM_PicturesOfALargeFileChecked)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
