// What the figures of a history cost: one session of 1,000 keys (the 30 x 16
// board, a key a look, as bench_session plays it) replayed by ReplayGames,
// from reading its file to the boards it dealt, beside the same keys run on
// the headless host alone. sessions_per_s is the figure: the goal is 1,000
// sessions in under 1 s.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/record_file.h"
#include "dos/run.h"
#include "history/summary.h"
#include "hosts/headless/headless_host.h"
#include "session/key_script.h"
#include "shell/program.h"
#include "support/test_support.h"

namespace {

constexpr int kKeys = 1000;

std::string Script() {
  std::string script = "Enter | Enter | Down Down Enter";
  const char* moves[] = {"Right", "Right", "Down", "Left", "Up", "Left", "Enter", "Right", "Down", "Up"};
  for (int i = 0; i < kKeys; ++i) script += std::string(" | ") + moves[i % 10];
  return script;
}

// The same keys as a session a player typed, a key every 150 ms.
std::string SessionText() {
  std::string text = "minefield session format 2.0\ngame 1.0.0\nstarted 2026-12-24T10:00:00+0000\nclock 118\n";
  text += "150 Enter\n150 Enter\n150 Down Down Enter\n";
  const char* moves[] = {"Right", "Right", "Down", "Left", "Up", "Left", "Enter", "Right", "Down", "Up"};
  for (int i = 0; i < kKeys; ++i) text += std::string("150 ") + moves[i % 10] + "\n";
  return text;
}

void BM_SessionReplayedForTheFigures(benchmark::State& state) {
  test_support::TempDir folder;
  const std::string path = (folder.path() / "game.session").string();
  std::ofstream(path) << SessionText();
  // 100 sessions a run, as a history replays them.
  const std::vector<std::string> paths(100, path);
  size_t boards = 0;
  for (auto _ : state) {
    for (const history::Game& game : history::ReplayGames(paths, {MINEFIELD_BENCH_ART_DIR}))
      boards += game.boards.size();
  }
  if (boards != 100 * static_cast<size_t>(state.iterations())) throw std::logic_error("a session's board was not seen");
  state.counters["sessions_per_s"] =
      benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SameKeysHeadlessAlone(benchmark::State& state) {
  std::string error;
  const auto bursts = platform::ParseKeyScript(Script(), error);
  test_support::TempDir folder;
  platform::SetFileFolders({MINEFIELD_BENCH_ART_DIR});
  for (auto _ : state) {
    platform::HeadlessHost host(*bursts, 118);
    platform::RunProgram(host, MinefieldProgram);
  }
  platform::SetFileFolders({"."});
  state.counters["sessions_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SessionReplayedForTheFigures)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_SameKeysHeadlessAlone)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
