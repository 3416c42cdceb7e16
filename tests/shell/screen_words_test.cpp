// What a screen reader is told for a short game, line by line: the words
// read off the frames the game drew (its own pictures), at each of its waits.
#include "hosts/screen_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/disk_files.h"
#include "dos/run.h"
#include "hosts/headless/headless_host.h"
#include "shell/program.h"

namespace {

class ReaderHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void ShowFrame(const platform::Frame& frame) override {
    for (std::string& line : words_.Update(platform::CurrentMarks(), frame)) lines.push_back(std::move(line));
    HeadlessHost::ShowFrame(frame);
  }
  std::vector<std::string> lines;

 private:
  platform::ScreenWords words_;
};

std::vector<std::string> Read(const char* script, uint32_t seed) {
  platform::SetFileFolders({MINEFIELD_ART_DIR});
  std::string error;
  const auto bursts = platform::ParseKeyScript(script, error);
  EXPECT_TRUE(bursts) << error;
  ReaderHost host(*bursts, seed);
  platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  return host.lines;
}

// Seed 100's first board has a 1 at (3, 3) and a 3 at (2, 3); its second
// a mine at (3, 3). Read off the runner's screens for the same keys.
TEST(ScreenWords, AShortGameLineByLine) {
  const std::vector<std::string> expected = {
      "Menu: entry 1 of 3 marked.",  // the main menu
      "Entry 2 of 3 marked.",
      "Entry 1 of 3 marked.",
      "Menu: entry 1 of 3 marked.",  // the level menu: another picture
      "A board of 8 by 8 cells.",
      "Column 3, row 2: closed.",
      "Flag planted: column 3, row 2.",
      "Column 3, row 3: closed.",
      "Opened column 3, row 3: 1 mine around.",
      "Column 2, row 3: closed.",
      "Opened column 2, row 3: 3 mines around.",
      "A board of 8 by 8 cells.",  // Tab: every cell closed again
      "Column 2, row 3: closed.",
      "Column 3, row 3: closed.",
      "Column 3, row 3: a mine.",
      "YOU MUST DIE!!!",
      "Menu: entry 1 of 3 marked.",  // x ends the wait and the main menu reads it
      "Menu: entry 1 of 3 marked.",  // Esc chooses PLAY
      "Entry 2 of 3 marked.",
      "A board of 16 by 16 cells.",
  };
  EXPECT_EQ(Read("x | Idle | Down | Up | Enter | Enter | Right | Enter | Down | Space | Left | Space | Tab | Down | "
                 "Right | Space | x | Esc | Down | Enter",
                 100),
            expected);
}

// A win, every cell flagged: the last flag and the message, in that order.
TEST(ScreenWords, AWinEndsWithItsMessage) {
  std::string script = "x | Idle | Enter | Enter | Left | Up";
  for (int row = 1; row <= 8; ++row) {
    for (int col = 1; col <= 8; ++col) {
      script += " | Enter";
      if (col < 8) script += row % 2 == 1 ? " | Right" : " | Left";
    }
    if (row < 8) script += " | Down";
  }
  const std::vector<std::string> lines = Read(script.c_str(), 100);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[lines.size() - 3], "Column 1, row 8: closed.");
  EXPECT_EQ(lines[lines.size() - 2], "Flag planted: column 1, row 8.");
  EXPECT_EQ(lines.back(), "YOU WIN!!!");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "YOU WIN!!!"), 1);
}

}  // namespace
