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

// Reads each frame in words and, on a clock of its own that moves `step`
// hundredths at each burst of keys given, the board's end.
class ReaderHost : public platform::HeadlessHost {
 public:
  ReaderHost(platform::Session session, uint32_t seed, uint32_t clock, uint32_t step)
      : HeadlessHost(std::move(session), seed), clock_(clock), step_(step) {}
  void ShowFrame(const platform::Frame& frame) override {
    for (std::string& line : words_.Update(platform::CurrentMarks(), frame)) lines.push_back(std::move(line));
    if (auto said = end_words_.Update(words_, clock_)) ends.push_back(std::move(*said));
    HeadlessHost::ShowFrame(frame);
  }
  bool WaitForKeys(platform::KeyWait how) override {
    const size_t before = platform::KeysInBuffer();
    const bool answer = HeadlessHost::WaitForKeys(how);
    // The clock wraps at midnight, as the day's does.
    if (platform::KeysInBuffer() > before) clock_ = (clock_ + step_) % (24 * 60 * 60 * 100);
    return answer;
  }
  std::vector<std::string> lines;
  std::vector<std::string> ends;

 private:
  platform::ScreenWords words_;
  platform::EndWords end_words_;
  uint32_t clock_, step_;
};

struct Read {
  std::vector<std::string> lines, ends;
};

Read Play(const char* script, uint32_t seed, uint32_t clock = 0, uint32_t step = 0) {
  platform::SetFileFolders({MINEFIELD_ART_DIR});
  std::string error;
  const auto bursts = platform::ParseKeyScript(script, error);
  EXPECT_TRUE(bursts) << error;
  ReaderHost host(bursts ? *bursts : platform::Session{}, seed, clock, step);
  platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  return {host.lines, host.ends};
}

std::vector<std::string> ReadLines(const char* script, uint32_t seed) { return Play(script, seed).lines; }

// Seed 100's first 8x8 board won by flagging every cell, row by row.
std::string WinScript() {
  std::string script = "x | Idle | Enter | Enter | Left | Up";
  for (int row = 1; row <= 8; ++row) {
    for (int col = 1; col <= 8; ++col) {
      script += " | Enter";
      if (col < 8) script += row % 2 == 1 ? " | Right" : " | Left";
    }
    if (row < 8) script += " | Down";
  }
  return script;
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
  EXPECT_EQ(ReadLines("x | Idle | Down | Up | Enter | Enter | Right | Enter | Down | Space | Left | Space | Tab | Down | "
                 "Right | Space | x | Esc | Down | Enter",
                 100),
            expected);
}

// A win, every cell flagged: the last flag and the message, in that order.
TEST(ScreenWords, AWinEndsWithItsMessage) {
  const std::vector<std::string> lines = ReadLines(WinScript().c_str(), 100);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[lines.size() - 3], "Column 1, row 8: closed.");
  EXPECT_EQ(lines[lines.size() - 2], "Flag planted: column 1, row 8.");
  EXPECT_EQ(lines.back(), "YOU WIN!!!");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "YOU WIN!!!"), 1);
}

// The win's time runs from the first flag to the last: 126 bursts after
// it (63 flags, 56 steps along the rows, 7 down), at 37 hundredths a burst
// 46.62 s; at 53 a burst 66.78 s, across midnight.
TEST(EndWords, AWinInItsTime) {
  EXPECT_EQ(Play(WinScript().c_str(), 100, 5000, 37).ends, std::vector<std::string>{"You won in 0:46.6"});
  EXPECT_EQ(Play(WinScript().c_str(), 100, 24 * 60 * 60 * 100 - 3000, 53).ends,
            std::vector<std::string>{"You won in 1:06.7"});
}

// Lost on the board dealt again with Tab; the words go at the next deal.
TEST(EndWords, ALossAndTheNextDeal) {
  EXPECT_EQ(Play("x | Idle | Enter | Enter | Right | Enter | Down | Space | Left | Space | Tab | Down | Right | Space | "
                "x | Esc | Down | Enter",
                100, 0, 10)
                .ends,
            (std::vector<std::string>{"A mine: you lost", ""}));
}

TEST(EndWords, PlayTimeInTenths) {
  const struct {
    uint32_t hundredths;
    const char* shown;
  } cases[] = {{0, "0:00.0"}, {1759, "0:17.5"}, {5999, "0:59.9"}, {6000, "1:00.0"}, {60509, "10:05.0"}};
  for (const auto& c : cases) EXPECT_EQ(platform::PlayTime(c.hundredths), c.shown) << c.hundredths;
}

}  // namespace
