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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "picture/picture.h"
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

// The file folders on disk, counting the pictures asked for: one opening
// by name for each DrawPicture.
class CountingFiles : public platform::FileSource {
 public:
  bool Open(std::string_view name, platform::OpenedFile& file, int& error) override {
    ++asked;
    return platform::DiskFiles().Open(name, file, error);
  }
  bool Reopen(platform::OpenedFile& file, int& error) override { return platform::DiskFiles().Reopen(file, error); }
  long asked = 0;
};
CountingFiles counting_files;

// Notes the time and the files opened at each burst it hands over.
class TimingHost : public platform::HeadlessHost {
 public:
  TimingHost(platform::Session bursts, uint32_t clock, const PictureFolder& folder)
      : HeadlessHost(std::move(bursts), clock), folder_(folder) {}
  bool WaitForKeys(platform::KeyWait how) override {
    times.push_back(std::chrono::steady_clock::now());
    openings.push_back(folder_.TakeOpenings());
    pictures.push_back(counting_files.asked);
    return HeadlessHost::WaitForKeys(how);
  }
  std::vector<std::chrono::steady_clock::time_point> times;
  std::vector<long> openings;
  std::vector<long> pictures;  // asked for so far

 private:
  const PictureFolder& folder_;
};

platform::Session Bursts(const std::string& script) {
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

const Flood& TheLargestFlood() {
  static const Flood flood = LargestFlood();
  return flood;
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

// The pictures drawn between the key's burst and the next.
PictureFolder& Folder() {
  static PictureFolder folder;
  return folder;
}

long PicturesDrawn(const std::string& script, uint32_t seed) {
  PictureFolder& folder = Folder();
  platform::SetFileSource(&counting_files);
  TimingHost host(Bursts(script), seed, folder);
  platform::RunProgram(host, Game);
  platform::SetFileSource(nullptr);
  return host.pictures.size() == 3 ? host.pictures[2] - host.pictures[1] : 0;
}

void MeasureKey(benchmark::State& state, const std::string& script, uint32_t seed) {
  PictureFolder& folder = Folder();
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
  state.counters["pictures_drawn"] = static_cast<double>(PicturesDrawn(script, seed));
}

std::string FloodScript(const Flood& flood) {
  std::string moves;
  for (int c = 2; c < flood.col; ++c) moves += " Right";
  for (int c = 2; c > flood.col; --c) moves += " Left";
  for (int r = 2; r < flood.row; ++r) moves += " Down";
  for (int r = 2; r > flood.row; --r) moves += " Up";
  if (moves.empty()) moves = " x";  // a burst of its own before the Space
  return moves + " | Space | Esc";
}

void BM_SpaceFloodingTheLargestRegion(benchmark::State& state) {
  const Flood& flood = TheLargestFlood();
  MeasureKey(state, FloodScript(flood), flood.seed);
  state.counters["seed"] = flood.seed;
  state.counters["cells_uncovered"] = static_cast<double>(flood.cells);
}

void BM_TabDealingAgain(benchmark::State& state) { MeasureKey(state, "x | Tab | Esc", 1); }

// The floor of each key: the same pictures plotted into the screen from
// bytes already in memory, a byte's two pixels at a time, with no file step
// and no game around them (a Tab also clears the screen first).
struct PlainPicture {
  std::vector<uint8_t> bytes;
  int32_t w, h, offset, row_bytes;
};

PlainPicture Plain(int w, int h) {
  PlainPicture p{test_support::PatternPicture(w, h), w, h, 0, (w + 7) / 8 * 4};
  p.offset = p.bytes[10] | p.bytes[11] << 8 | p.bytes[12] << 16 | p.bytes[13] << 24;
  return p;
}

void Plot(const PlainPicture& p, int x, int y) {
  static const auto kPairs = [] {
    std::array<std::array<uint8_t, 2>, 256> pairs{};
    for (size_t b = 0; b < 256; ++b) pairs[b] = {PictureColourMap[b >> 4], PictureColourMap[b & 0x0F]};
    return pairs;
  }();
  for (int32_t row = 0; row < p.h; ++row) {
    const int screen_y = y + p.h - row;
    if (screen_y >= kScreenHeight) continue;
    const uint8_t* in = p.bytes.data() + p.offset + static_cast<ptrdiff_t>(row) * p.row_bytes;
    uint8_t* out = platform::Screen.pixels[screen_y] + x;
    for (int32_t i = 0; i < p.w / 2; ++i) std::memcpy(out + 2 * i, kPairs[in[i]].data(), 2);
    platform::Screen.drawn_rows[screen_y] = 1;
  }
}

void BM_TabDealingAgainFloor(benchmark::State& state) {
  static const PlainPicture bomb = Plain(40, 40), panel = Plain(640, 56), cell = Plain(20, 20);
  for (auto _ : state) {
    std::memset(platform::Screen.pixels, 0, sizeof platform::Screen.pixels);
    for (int i = 0; i < 16; ++i) {
      for (int j = 0; j < 12; ++j) Plot(bomb, 40 * i, 40 * j);
    }
    Plot(panel, 0, 0);
    for (int c = 0; c < kCols; ++c) {
      for (int r = 0; r < kRows; ++r) Plot(cell, 20 + 20 * c, 60 + 20 * r);
    }
    benchmark::DoNotOptimize(platform::Screen.pixels[300][300]);
  }
}

void BM_SpaceFloodingTheLargestRegionFloor(benchmark::State& state) {
  static const PlainPicture cell = Plain(20, 20);
  const auto cells = static_cast<size_t>(PicturesDrawn(FloodScript(TheLargestFlood()), TheLargestFlood().seed));
  for (auto _ : state) {
    for (size_t i = 0; i < cells; ++i)
      Plot(cell, 20 + 20 * static_cast<int>(i % kCols), 60 + 20 * static_cast<int>(i / kCols));
    benchmark::DoNotOptimize(platform::Screen.pixels[300][300]);
  }
}

BENCHMARK(BM_TabDealingAgainFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SpaceFloodingTheLargestRegionFloor)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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
