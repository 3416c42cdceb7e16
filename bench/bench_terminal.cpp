// The terminal host's work and bytes for one frame, by kitty graphics and
// by sixel, at 1x and 2x: TerminalKey is an arrow key on the largest board
// (the cursor leaves one cell and enters the next), frame by frame as the
// game drew them, each sent as the rectangle that changed; TerminalFirst
// the first frame, sent whole. bytes_per_frame is what goes to the
// terminal: over SSH a key costs the round trip, not these bytes.
// bench/terminal_bench.sh prints them beside the window's (bench_frame).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrow_frames.h"
#include "hosts/terminal/pictures.h"

namespace {

using platform::terminal::Graphics;
using platform::terminal::Painter;
using platform::terminal::WindowSize;

using bench::Shown;

const std::vector<Shown>& ArrowFrames() { return bench::ArrowFrames(MINEFIELD_ART_DIR); }

// A terminal of 10x20 cells holding the picture once (800x600) or twice
// (1600x1200).
WindowSize Window(int64_t scale) {
  return scale == 1 ? WindowSize{80, 31, 10, 20, 0, 0} : WindowSize{160, 61, 10, 20, 0, 0};
}

Graphics Kind(int64_t arg) { return arg == 0 ? Graphics::Kitty : Graphics::Sixel; }

// Args: 0 kitty, 1 sixel; the scale.
void TerminalKey(benchmark::State& state) {
  const std::vector<Shown>& frames = ArrowFrames();
  int64_t sent = 0;
  int64_t keys = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Painter painter(Kind(state.range(0)), Window(state.range(1)));
    benchmark::DoNotOptimize(painter.Show(frames[0].pixels, nullptr));
    state.ResumeTiming();
    for (size_t i = 1; i < frames.size(); ++i) {
      const std::string bytes = painter.Show(frames[i].pixels, frames[i].drawn_rows);
      sent += static_cast<int64_t>(bytes.size());
      benchmark::DoNotOptimize(bytes.data());
    }
    keys += static_cast<int64_t>(frames.size() - 1);
  }
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_frame"] = static_cast<double>(sent) / static_cast<double>(keys);
}

// Args: 0 kitty, 1 sixel; the scale.
void TerminalFirst(benchmark::State& state) {
  const std::vector<Shown>& frames = ArrowFrames();
  size_t sent = 0;
  for (auto _ : state) {
    Painter painter(Kind(state.range(0)), Window(state.range(1)));
    sent = painter.Show(frames.back().pixels, nullptr).size();
  }
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_frame"] = static_cast<double>(sent);
}

}  // namespace

BENCHMARK(TerminalKey)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"sixel", "scale"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2});
BENCHMARK(TerminalFirst)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"sixel", "scale"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2});

BENCHMARK_MAIN();
