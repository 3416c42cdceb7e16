// The picture loader's cost: the full backdrop (192 tiles of 40 x 40) and one
// 20 x 20 cell, from the bytes kept in memory (the game's case: its pictures
// are old files) and read from the file at every draw (as before they were
// kept); and the worst headers, whose pixels mostly land off the screen: a
// 65528 x 32767 sparse picture of 1 GiB and a 640 x 32767 bomb.vlk, alone and
// as the backdrop. Each of the worst should cost no more than what it can put
// on the screen: under 10 ms a draw.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "picture/picture.h"
#include "support/test_support.h"

namespace {

// A picture of this size whose pixel bytes are a hole: every byte reads as
// 0, and the file takes no room.
void WriteSparse(const test_support::TempDir& folder, const char* name, int32_t width, int32_t height) {
  folder.Write(name, test_support::PictureFile({width, height}, {}));
  const auto row_bytes = static_cast<uintmax_t>((width + 7) / 8 * 4);
  std::filesystem::resize_file(folder.path() / name, 118 + row_bytes * static_cast<uintmax_t>(height));
}

// Runs body with the graphics screen open on the headless host, the
// pictures kept in memory from their first reading when keep is set. With
// crowd set, the pictures are looked for first in a folder of 200 other
// files, as an installed game started in a full home folder does.
void WithScreen(benchmark::State& state, bool keep, const std::function<bool()>& body, bool crowd = false) {
  const test_support::TempDir folder;
  folder.Write("bomb.vlk", test_support::PatternPicture(40, 40));
  folder.Write("OPCLET.vlk", test_support::PatternPicture(20, 20));
  WriteSparse(folder, "huge.vlk", 65528, 32767);
  WriteSparse(folder, "tall.vlk", 640, 32767);
  if (crowd) {
    std::filesystem::create_directory(folder.path() / "crowd");
    for (int i = 0; i < 200; ++i) folder.Write("crowd/file" + std::to_string(i) + ".txt", {});
    platform::SetFileFolders({(folder.path() / "crowd").string(), folder.path().string()});
  }
  // Fresh files and folders count as settled here: nothing changes them.
  platform::KeptFileLimits limits;
  limits.settle = -1'000'000'000'000;
  if (!keep) limits.per_file = 0;
  platform::SetKeptFileLimits(limits);
  platform::HeadlessHost host({});
  const platform::ProgramEnd end = platform::RunProgram(host, [&] {
    int16_t driver = 9;
    int16_t mode = 2;
    InitGraph(driver, mode, "");
    for (auto _ : state) {
      if (!body()) {
        state.SkipWithError("a picture was not drawn");
        break;
      }
    }
  });
  platform::SetKeptFileLimits({});
  if (end.status != 0) state.SkipWithError("the program ended with a run-time error");
}

bool Backdrop(const char* name, int16_t height) {
  bool drawn = true;
  for (int16_t i = 0; i <= 15; ++i) {
    for (int16_t j = 0; j <= 11; ++j) {
      if (DrawPicture(static_cast<int16_t>(40 * i), static_cast<int16_t>(40 * j), name, 0) != height) drawn = false;
    }
  }
  benchmark::DoNotOptimize(platform::Screen.pixels[240][320]);
  return drawn;
}

void BM_Backdrop(benchmark::State& state) {
  WithScreen(state, state.range(0) != 0, [] { return Backdrop("bomb.vlk", 40); });
}
BENCHMARK(BM_Backdrop)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Cell(benchmark::State& state) {
  WithScreen(state, state.range(0) != 0, [] {
    const bool drawn = DrawPicture(300, 200, "OPCLET.vlk", 0) == 20;
    benchmark::DoNotOptimize(platform::Screen.pixels[210][310]);
    return drawn;
  });
}
BENCHMARK(BM_Cell)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_CellFromTheSecondFolder(benchmark::State& state) {
  WithScreen(
      state, true,
      [] {
        const bool drawn = DrawPicture(300, 200, "OPCLET.vlk", 0) == 20;
        benchmark::DoNotOptimize(platform::Screen.pixels[210][310]);
        return drawn;
      },
      true);
}
BENCHMARK(BM_CellFromTheSecondFolder)->Unit(benchmark::kMicrosecond);

// The widest and tallest header: rows 1..479 of the screen get 640 pixels
// each, the other 32288 rows and 65528 - 640 slots of every row land off it.
void BM_WidestTallestPicture(benchmark::State& state) {
  WithScreen(state, false, [] {
    const bool drawn = DrawPicture(0, 0, "huge.vlk", 0) == 32767;
    benchmark::DoNotOptimize(platform::Screen.pixels[479][639]);
    return drawn;
  });
}
BENCHMARK(BM_WidestTallestPicture)->Unit(benchmark::kMillisecond);

// A 640 x 32767 bomb.vlk: one tile, and the whole backdrop of 192, each
// covering the screen from its place to the bottom right corner.
void BM_TallBomb(benchmark::State& state) {
  WithScreen(state, false, [] {
    const bool drawn = DrawPicture(0, 0, "tall.vlk", 0) == 32767;
    benchmark::DoNotOptimize(platform::Screen.pixels[479][639]);
    return drawn;
  });
}
BENCHMARK(BM_TallBomb)->Unit(benchmark::kMillisecond);

void BM_BackdropOfTallBombs(benchmark::State& state) {
  WithScreen(state, false, [] { return Backdrop("tall.vlk", 32767); });
}
BENCHMARK(BM_BackdropOfTallBombs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
