// The picture loader's cost: the full backdrop (192 tiles of 40 x 40, the
// file opened and read for every tile) and one 20 x 20 cell.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "picture/picture.h"
#include "platform/headless_host.h"
#include "platform/run.h"
#include "platform/screen.h"
#include "support/test_support.h"

namespace {

// Runs body with the graphics screen open on the headless host.
void WithScreen(benchmark::State& state, const std::function<bool()>& body) {
  const test_support::TempDir folder;
  folder.Write("bomb.vlk", test_support::PatternPicture(40, 40));
  folder.Write("OPCLET.vlk", test_support::PatternPicture(20, 20));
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
  if (end.status != 0) state.SkipWithError("the program ended with a run-time error");
}

void BM_Backdrop(benchmark::State& state) {
  WithScreen(state, [] {
    bool drawn = true;
    for (int16_t i = 0; i <= 15; ++i) {
      for (int16_t j = 0; j <= 11; ++j) {
        if (DrawPicture(static_cast<int16_t>(40 * i), static_cast<int16_t>(40 * j), "bomb.vlk", 0) != 40) drawn = false;
      }
    }
    benchmark::DoNotOptimize(platform::Screen.pixels[240][320]);
    return drawn;
  });
}
BENCHMARK(BM_Backdrop)->Unit(benchmark::kMillisecond);

void BM_Cell(benchmark::State& state) {
  WithScreen(state, [] {
    const bool drawn = DrawPicture(300, 200, "OPCLET.vlk", 0) == 20;
    benchmark::DoNotOptimize(platform::Screen.pixels[210][310]);
    return drawn;
  });
}
BENCHMARK(BM_Cell)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
