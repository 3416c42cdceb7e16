// The window's work for one frame, at a 1x and a 2x window and at the
// smooth scale of 1366x768 and 1920x1080 full screens: finding what changed
// among the rows drawn, and converting that into the window's surface.
// KeyFrame is an arrow key on the largest board (the cursor leaves one cell
// and enters the next), frame by frame as the game drew them; WholeFrame is
// a repaint (after a resize, or full screen); FirstFrame the first frame
// into a fresh buffer. Handing the surface to the
// display is SDL's and the X server's work, the same for every way of
// scaling; the window benchmark of `make bench` measures it.
//
// It must stay well within the processor a key costs a bare SDL window,
// about 0.14 ms.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrow_frames.h"
#include "hosts/sdl/frame.h"

namespace {

using platform::sdl::FramePainter;
using platform::sdl::ScreenPixels;
using platform::sdl::ScreenRect;

using bench::Shown;

const std::vector<Shown>& ArrowFrames() { return bench::ArrowFrames(MINEFIELD_ART_DIR); }

SDL_Surface* WindowLikeSurface(int w, int h, uint32_t format = SDL_PIXELFORMAT_RGB888) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format);
  if (surface == nullptr) throw std::runtime_error(SDL_GetError());
  return surface;
}

// Args: surface width, height; whole pixels only; the drawn rows ignored
// (every row compared, as before rows were marked).
void KeyFrame(benchmark::State& state) {
  const std::vector<Shown>& frames = ArrowFrames();
  SDL_Surface* surface = WindowLikeSurface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  FramePainter painter(state.range(2) != 0);
  const bool every_row = state.range(3) != 0;
  auto shown = std::make_unique<Shown>();
  std::vector<ScreenRect> parts;
  int64_t painted_frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(shown->pixels, frames[0].pixels, sizeof shown->pixels);
    painter.PaintWhole(surface, shown->pixels);
    state.ResumeTiming();
    for (size_t i = 1; i < frames.size(); ++i) {
      platform::sdl::ChangedParts(shown->pixels, frames[i].pixels, every_row ? nullptr : frames[i].drawn_rows, parts);
      for (const ScreenRect& part : parts) {
        std::memcpy(shown->pixels[part.y], frames[i].pixels[part.y], static_cast<size_t>(part.h) * kScreenWidth);
      }
      for (const ScreenRect& part : parts) benchmark::DoNotOptimize(painter.PaintPart(surface, shown->pixels, part));
    }
    painted_frames += static_cast<int64_t>(frames.size() - 1);
  }
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(painted_frames),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  SDL_FreeSurface(surface);
}

// The window surface's formats other than 0xRRGGBB in 32 bits: an X
// server of depth 16 or 24 bits a pixel.
constexpr uint32_t kOtherFormats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24};

// Args: surface width, height; the format (0 the usual 32 bits, 1 16 bits,
// 2 24 bits).
void WholeFrame(benchmark::State& state) {
  const std::vector<Shown>& frames = ArrowFrames();
  SDL_Surface* surface = WindowLikeSurface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                           kOtherFormats[state.range(2)]);
  FramePainter painter;
  for (auto _ : state) painter.PaintWhole(surface, frames.back().pixels);
  SDL_FreeSurface(surface);
}

// The first frame into a fresh window buffer (shared memory with the X
// server), whose pages the system hands over as they are first written. Arg 2: filled black
// first, as the window did before it painted only around the picture.
void FirstFrame(benchmark::State& state) {
  const std::vector<Shown>& frames = ArrowFrames();
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  for (auto _ : state) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(memory, w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
    if (state.range(2) != 0) SDL_FillRect(surface, nullptr, 0);
    FramePainter().PaintWhole(surface, frames.back().pixels);
    SDL_FreeSurface(surface);
    munmap(memory, bytes);
  }
}

}  // namespace

BENCHMARK(KeyFrame)
    ->ArgNames({"w", "h", "whole", "every_row"})
    ->Args({640, 480, 0, 0})
    ->Args({640, 480, 0, 1})
    ->Args({1280, 960, 0, 0})
    ->Args({1366, 768, 0, 0})
    ->Args({1366, 768, 1, 0})
    ->Args({1920, 1080, 0, 0})
    ->Args({1920, 1080, 1, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeFrame)
    ->ArgNames({"w", "h", "format"})
    ->Args({640, 480, 0})
    ->Args({1280, 960, 0})
    ->Args({1366, 768, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 960, 1})
    ->Args({1920, 1080, 1})
    ->Args({1280, 960, 2})
    ->Args({1920, 1080, 2})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(FirstFrame)
    ->ArgNames({"w", "h", "black_first"})
    ->Args({1280, 960, 0})
    ->Args({1280, 960, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
