// What the screen reader's words cost a frame on the largest board (30 x 16),
// where the page reads every frame it shows: the cursor moved back and forth
// on a board with every cell closed (each cell looked at) and on one with a
// flag planted. It must stay a small part of a key's work on the page
// (bench/web_bench.js: "in the page, event to next wait", about 0.4 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/disk_files.h"
#include "dos/run.h"
#include "hosts/headless/headless_host.h"
#include "hosts/screen_words.h"
#include "session/key_script.h"
#include "shell/program.h"

namespace {

using Pixels = uint8_t[kScreenHeight][kScreenWidth];

struct Screen {
  Pixels pixels;
};

struct Shown {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  platform::Marks marks;
  platform::Frame Frame() const {
    platform::Frame frame;
    frame.pixels = &screen->pixels;
    return frame;
  }
};

// Keeps every frame the game shows, with the marks it lent then.
class KeepingHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void ShowFrame(const platform::Frame& frame) override {
    if (frame.pixels != nullptr) {
      Shown& shown = frames.emplace_back();
      std::memcpy(shown.screen->pixels, *frame.pixels, sizeof(Pixels));
      shown.marks = platform::CurrentMarks();
    }
    HeadlessHost::ShowFrame(frame);
  }
  std::vector<Shown> frames;
};

// The last two frames of the 30 x 16 game played with these keys after
// its deal.
std::vector<Shown> LastTwo(const std::string& keys) {
  std::string error;
  const auto bursts = platform::ParseKeyScript("Enter | Enter | Down Down Enter | " + keys, error);
  if (!bursts) throw std::invalid_argument(error);
  platform::SetFileFolders({MINEFIELD_ART_DIR});
  KeepingHost host(*bursts, 118);
  platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  if (host.frames.size() < 2) throw std::runtime_error("the game showed fewer than two frames");
  std::vector<Shown> two;
  two.push_back(std::move(host.frames[host.frames.size() - 2]));
  two.push_back(std::move(host.frames.back()));
  return two;
}

void ReadFrames(benchmark::State& state, const std::string& keys) {
  const std::vector<Shown> frames = LastTwo(keys);
  platform::ScreenWords words;
  size_t i = 0;
  for (auto _ : state) {
    const Shown& shown = frames[i++ % 2];
    benchmark::DoNotOptimize(words.Update(shown.marks, shown.Frame()));
  }
}

void BM_ArrowOnAClosedBoard(benchmark::State& state) { ReadFrames(state, "Right | Left"); }
void BM_ArrowAfterAFlag(benchmark::State& state) { ReadFrames(state, "Enter | Right | Left"); }

}  // namespace

BENCHMARK(BM_ArrowOnAClosedBoard);
BENCHMARK(BM_ArrowAfterAFlag);
BENCHMARK_MAIN();
