// What recording a session costs: the whole program on the headless host
// playing 1,000 keys on the 30 x 16 board, each key in a look of its own (as
// a player types them), with and without a recording host that writes the
// session into a real file; processor time per key, and the size of the
// session those 1,000 keys make. A run is 1,000 keys, so its time in ms is
// the time of one key in µs.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <time.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dos/record_file.h"
#include "dos/run.h"
#include "hosts/headless/headless_host.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "shell/program.h"
#include "support/test_support.h"

namespace {

constexpr int kKeys = 1000;

// Into the 30 x 16 game, then arrows back and forth with a flag now and then,
// each burst one key; the run ends waiting in the game.
platform::Session Keys(int count = kKeys) {
  std::string script = "Enter | Enter | Down Down Enter";
  const char* moves[] = {"Right", "Right", "Down", "Left", "Up", "Left", "Enter", "Right", "Down", "Up"};
  for (int i = 0; i < count; ++i) script += std::string(" | ") + moves[i % 10];
  std::string error;
  auto bursts = platform::ParseKeyScript(script, error);
  if (!bursts) throw std::invalid_argument(error);
  return *bursts;
}

void Play(benchmark::State& state, bool record) {
  const platform::Session keys = Keys();
  test_support::TempDir folder;  // sets the picture folder; put back below
  platform::SetFileFolders({MINEFIELD_BENCH_ART_DIR});
  const std::string path = (folder.path() / "session").string();
  for (auto _ : state) {
    platform::HeadlessHost host(keys, 118);
    if (!record) {
      platform::RunProgram(host, MinefieldProgram);
      continue;
    }
    platform::SessionFile file(path, false);
    file.GatherWrites();  // as the game writes
    platform::SessionWriter writer([&file](std::string_view text) { file.Write(text); });
    platform::RecordingHost recorder(host, writer);
    platform::RunProgram(recorder, MinefieldProgram);
  }
  if (record) {
    struct stat info {};
    stat(path.c_str(), &info);
    state.counters["session_bytes"] = static_cast<double>(info.st_size);
  }
  platform::SetFileFolders({"."});
}

void BM_ThousandKeys(benchmark::State& state) { Play(state, false); }
void BM_ThousandKeysRecorded(benchmark::State& state) { Play(state, true); }

// The two in turns, run by run, so that a busy machine weighs on both alike:
// recording's cost as a share of a key, on the process's processor time
// (the system's share for the writes and the writing thread's too), and on
// the game's thread alone (what a key waits for). A run of 1,000 keys takes
// a millisecond here, so what recording costs once a game (the file made,
// its thread started, the pictures' and last screen's digests) weighs as
// much as the keys: the same game without its 1,000 keys, in the same turns,
// parts the two (per_game_us; per_key_percent, what recording adds to a key
// beyond that).
void BM_RecordingCostSideBySide(benchmark::State& state) {
  const platform::Session keys = Keys();
  const platform::Session no_keys = Keys(0);
  test_support::TempDir folder;
  platform::SetFileFolders({MINEFIELD_BENCH_ART_DIR});
  const std::string path = (folder.path() / "session").string();
  const auto cpu = [](clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  double plain = 0;
  double recorded = 0;
  double plain_thread = 0;
  double recorded_thread = 0;
  double plain_game = 0;
  double recorded_game = 0;
  const auto run = [&](const platform::Session& script, bool record, double& process, double* thread) {
    const double start = cpu(CLOCK_PROCESS_CPUTIME_ID);
    const double start_thread = cpu(CLOCK_THREAD_CPUTIME_ID);
    platform::HeadlessHost host(script, 118);
    if (record) {
      platform::SessionFile file(path, false);
      file.GatherWrites();
      platform::SessionWriter writer([&file](std::string_view text) { file.Write(text); });
      platform::RecordingHost recorder(host, writer);
      platform::RunProgram(recorder, MinefieldProgram);
    } else {
      platform::RunProgram(host, MinefieldProgram);
    }
    process += cpu(CLOCK_PROCESS_CPUTIME_ID) - start;
    if (thread != nullptr) *thread += cpu(CLOCK_THREAD_CPUTIME_ID) - start_thread;
  };
  for (auto _ : state) {
    run(keys, false, plain, &plain_thread);
    run(keys, true, recorded, &recorded_thread);
    run(no_keys, false, plain_game, nullptr);
    run(no_keys, true, recorded_game, nullptr);
  }
  platform::SetFileFolders({"."});
  const auto runs = static_cast<double>(state.iterations());
  state.counters["plain_us_a_key"] = plain / runs / kKeys * 1e6;
  state.counters["recorded_us_a_key"] = recorded / runs / kKeys * 1e6;
  state.counters["cost_percent"] = (recorded / plain - 1) * 100;
  state.counters["cost_percent_game_thread"] = (recorded_thread / plain_thread - 1) * 100;
  state.counters["per_game_us"] = (recorded_game - plain_game) / runs * 1e6;
  const double key = (plain - plain_game) / runs / kKeys;
  const double recording_a_key = ((recorded - recorded_game) - (plain - plain_game)) / runs / kKeys;
  state.counters["per_key_percent"] = recording_a_key / key * 100;
}

BENCHMARK(BM_RecordingCostSideBySide)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_ThousandKeys)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK(BM_ThousandKeysRecorded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
