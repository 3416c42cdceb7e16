// The two heaviest keys of a game on the largest board (30 x 16, 99 mines):
// a Space that floods the largest empty region found over many deals, and a
// Tab (clear, 192 backdrop tiles, the panel and 480 closed cells). Each must
// fit well inside one 60 Hz frame, 16.7 ms.
//
// Only the key is timed: the host notes the time each time the game finds the
// keyboard empty and takes the next burst, so the span between the burst
// holding the key and the next one is that key's work. Picture files opened
// are counted by watching the picture folder with inotify, so nothing in the
// game is touched: a picture kept in memory opens no file (before, each
// picture drawn opened its file twice: 659 pictures for the flood, 673 for
// Tab). Closings are watched too, only so that no two openings in a row are
// merged into one event.
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "minefield/board.h"
#include "minefield/game.h"
#include "minefield/play_helpers.h"
#include "support/test_support.h"

namespace {

constexpr int16_t kCols = 30;
constexpr int16_t kRows = 16;
constexpr int16_t kMines = 99;

class PictureFolder {
 public:
  PictureFolder() {
    const std::pair<const char*, std::pair<int, int>> pictures[] = {
        {"bomb.vlk", {40, 40}},   {"PANEL.vlk", {640, 56}}, {"KLETKA.vlk", {20, 20}},
        {"OPCLET.vlk", {20, 20}}, {"mina.vlk", {20, 20}},   {"POPAL.vlk", {56, 40}},
    };
    for (const auto& [name, size] : pictures) {
      folder_.Write(name, test_support::PatternPicture(size.first, size.second));
    }
    // The game's own pictures were written long before it runs: kept in
    // memory from their first reading on, which a fresh file is not.
    platform::SetKeptFileLimits({.settle = 0});
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) throw std::runtime_error("inotify");
  }
  // Watching costs the kernel a little at every opening, so timed runs go
  // unwatched and one more run counts.
  void Watch(bool on) {
    if (on) {
      watch_ = inotify_add_watch(inotify_, folder_.path().c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
      if (watch_ < 0) throw std::runtime_error("inotify watch");
    } else if (watch_ >= 0) {
      inotify_rm_watch(inotify_, watch_);
      watch_ = -1;
    }
  }
  ~PictureFolder() { close(inotify_); }
  // Files opened in the folder since the last call.
  long TakeOpenings() const {
    long n = 0;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
      const ssize_t got = read(inotify_, buffer, sizeof buffer);
      if (got <= 0) return n;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_Q_OVERFLOW) != 0) throw std::runtime_error("inotify queue overflow");
        if ((event->mask & IN_OPEN) != 0 && event->wd == watch_ && (event->mask & IN_ISDIR) == 0 && event->len > 0) ++n;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  test_support::TempDir folder_;
  int inotify_ = -1;
  int watch_ = -1;
};

// Notes the time and the files opened at each burst it hands over.
class TimingHost : public platform::HeadlessHost {
 public:
  TimingHost(std::vector<platform::KeyBurst> bursts, uint32_t clock, const PictureFolder& folder)
      : HeadlessHost(std::move(bursts), clock), folder_(folder) {}
  bool WaitForKeys(platform::KeyWait how) override {
    times.push_back(std::chrono::steady_clock::now());
    openings.push_back(folder_.TakeOpenings());
    return HeadlessHost::WaitForKeys(how);
  }
  std::vector<std::chrono::steady_clock::time_point> times;
  std::vector<long> openings;

 private:
  const PictureFolder& folder_;
};

std::vector<platform::KeyBurst> Bursts(const std::string& script) {
  std::string error;
  auto bursts = platform::ParseKeyScript(script, error);
  if (!bursts) throw std::invalid_argument(error);
  return *bursts;
}

struct Flood {
  uint32_t seed = 0;
  int col = 0, row = 0;
  size_t cells = 0;
};

// The deal and cell, over many clock values, whose Space uncovers most.
Flood LargestFlood() {
  Flood best;
  for (uint32_t seed = 0; seed < 20000; ++seed) {
    Board board{};
    board.cols = kCols;
    board.rows = kRows;
    board.mines = kMines;
    platform::HeadlessHost host({}, seed);
    platform::RunProgram(host, [&] { PlaceMines(board); });
    for (int c = 1; c <= kCols; ++c) {
      for (int r = 1; r <= kRows; ++r) {
        if (board.MineGrid[c][r] != 0) continue;
        const size_t n = play::Uncovered(board, {c, r}).size();
        if (n > best.cells) best = {seed, c, r, n};
      }
    }
  }
  return best;
}

void Game() {
  int16_t driver = 9;
  int16_t mode = 2;
  InitGraph(driver, mode, "");
  TileBackdrop();
  PlayGame(kCols, kRows, kMines);
}

// One game whose second burst is the key measured; the third ends it. The
// time and the files opened between those two bursts are the key's.
std::pair<double, long> PlayKey(const std::string& script, uint32_t seed, const PictureFolder& folder) {
  folder.TakeOpenings();
  TimingHost host(Bursts(script), seed, folder);
  const auto end = platform::RunProgram(host, Game);
  if (end.waiting || host.times.size() != 3) return {-1, 0};
  return {std::chrono::duration<double>(host.times[2] - host.times[1]).count(), host.openings[2]};
}

void MeasureKey(benchmark::State& state, const std::string& script, uint32_t seed) {
  static PictureFolder folder;
  for (auto _ : state) {
    const double seconds = PlayKey(script, seed, folder).first;
    if (seconds < 0) {
      state.SkipWithError("the game did not run as scripted");
      return;
    }
    state.SetIterationTime(seconds);
  }
  folder.Watch(true);
  const long openings = PlayKey(script, seed, folder).second;
  folder.Watch(false);
  state.counters["file_openings"] = static_cast<double>(openings);
}

void BM_SpaceFloodingTheLargestRegion(benchmark::State& state) {
  static const Flood flood = LargestFlood();
  std::string moves;
  for (int c = 2; c < flood.col; ++c) moves += " Right";
  for (int c = 2; c > flood.col; --c) moves += " Left";
  for (int r = 2; r < flood.row; ++r) moves += " Down";
  for (int r = 2; r > flood.row; --r) moves += " Up";
  if (moves.empty()) moves = " x";  // a burst of its own before the Space
  MeasureKey(state, moves + " | Space | Esc", flood.seed);
  state.counters["seed"] = flood.seed;
  state.counters["cells_uncovered"] = static_cast<double>(flood.cells);
}

void BM_TabDealingAgain(benchmark::State& state) { MeasureKey(state, "x | Tab | Esc", 1); }

BENCHMARK(BM_SpaceFloodingTheLargestRegion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(BM_TabDealingAgain)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
