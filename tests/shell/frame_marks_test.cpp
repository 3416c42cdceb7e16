// Whole games on the real artwork: a host that takes from each frame only
// the rows it says were drawn always holds exactly the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "dos/record_file.h"
#include "dos/run.h"
#include "shell/program.h"
#include "support/test_support.h"

namespace {

// Copies only the marked rows, as a window does, and checks the result.
class MirrorHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  int frames = 0;
  int wrong_frames = 0;

  void ShowFrame(const platform::Frame& frame) override {
    if (frame.pixels != nullptr) {
      ++frames;
      for (int y = 0; y < kScreenHeight; ++y) {
        if (frame.drawn_rows[y] != 0) std::memcpy(mirror_->rows[y], (*frame.pixels)[y], kScreenWidth);
      }
      if (std::memcmp(mirror_->rows, *frame.pixels, sizeof mirror_->rows) != 0) ++wrong_frames;
    }
    HeadlessHost::ShowFrame(frame);
  }

 private:
  struct Mirror {
    uint8_t rows[kScreenHeight][kScreenWidth] = {};
  };
  std::unique_ptr<Mirror> mirror_ = std::make_unique<Mirror>();
};

// Random bursts of the keys the game takes, with "|" where the keyboard
// runs dry.
std::string RandomKeys(uint32_t seed) {
  static const char* const kWords[] = {"Up", "Down", "Left", "Right", "Enter", "Space", "Tab", "Esc", "x"};
  std::mt19937 rng(seed);
  std::string keys = "Enter |";
  for (int burst = 0; burst < 150; ++burst) {
    const int n = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < n; ++k) keys += std::string(" ") + kWords[rng() % std::size(kWords)];
    keys += " |";
  }
  return keys;
}

TEST(FrameMarks, AHostThatCopiesOnlyTheDrawnRowsShowsEveryFrameRight) {
  const char* art = std::getenv("MINEFIELD_ART_DIR");
  if (art == nullptr) GTEST_SKIP() << "MINEFIELD_ART_DIR is not set";
  platform::SetFileFolders({art});
  // A game lost and won on the first board, the help page, the level
  // menu's way back, the closing screen; then random sessions.
  std::vector<std::string> scripts = {
      "Enter | Enter | Enter | Space | x | Down Down Enter | Esc | Up Enter | x | Down Down Enter | x",
      "Enter | Enter | Enter | Tab | Right Space | Tab | Down Space | Space | x | Up Up Enter | x"};
  for (uint32_t seed = 1; seed <= 12; ++seed) scripts.push_back(RandomKeys(seed));
  int frames = 0;
  for (size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(i);
    std::string error;
    auto bursts = platform::ParseKeyScript(scripts[i], error);
    ASSERT_TRUE(bursts) << error;
    MirrorHost host(std::move(*bursts), static_cast<uint32_t>(i * 977));
    platform::RunProgram(host, MinefieldProgram);
    frames += host.frames;
    EXPECT_EQ(host.wrong_frames, 0) << "of " << host.frames << " frames";
  }
  EXPECT_GT(frames, 200) << "the scripts reach few screens";
  platform::SetFileFolders({"."});
}

}  // namespace
