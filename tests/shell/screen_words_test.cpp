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

// Reads each frame in words and the board's end, each frame at the moment
// of the session's look it answers.
class ReaderHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void ShowFrame(const platform::Frame& frame) override {
    for (std::string& line : words_.Update(platform::CurrentMarks(), frame)) lines.push_back(std::move(line));
    const platform::SessionLook* look = player().last_look();
    if (auto said = end_words_.Update(words_, look ? look->end_ms : 0)) ends.push_back(std::move(*said));
    HeadlessHost::ShowFrame(frame);
  }
  std::vector<std::string> lines;
  std::vector<std::string> ends;

 private:
  platform::ScreenWords words_;
  platform::EndWords end_words_;
};

struct Read {
  std::vector<std::string> lines, ends;
};

Read PlaySession(platform::Session session, uint32_t seed) {
  platform::SetFileFolders({MINEFIELD_ART_DIR});
  ReaderHost host(std::move(session), seed);
  platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  return {host.lines, host.ends};
}

Read Play(const std::string& script, uint32_t seed) {
  std::string error;
  const auto bursts = platform::ParseKeyScript(script, error);
  EXPECT_TRUE(bursts) << error;
  return PlaySession(bursts ? *bursts : platform::Session{}, seed);
}

std::vector<std::string> ReadLines(const std::string& script, uint32_t seed) { return Play(script, seed).lines; }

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
      "The maker's logo. Any key goes on.",  // the splash
      "Menu: entry 1 of 3 marked.",          // the main menu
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
  EXPECT_EQ(
      ReadLines("x | Idle | Down | Up | Enter | Enter | Right | Enter | Down | Space | Left | Space | Tab | Down | "
                "Right | Space | x | Esc | Down | Enter",
                100),
      expected);
}

// The pages where a key only ends a wait: the splash, the help page (its
// picture below black rows), the closing screen's text read as words.
TEST(ScreenWords, TheSplashTheHelpPageAndTheClosingScreen) {
  const std::vector<std::string> expected = {
      "The maker's logo. Any key goes on.",
      "Menu: entry 1 of 3 marked.",
      "Entry 2 of 3 marked.",
      "The help page. Any key leaves it.",
      "Menu: entry 2 of 3 marked.",  // Down left it, and the menu reads it
      "Entry 3 of 3 marked.",
      "The closing screen. Any key ends the game.",
      "The Minefield port project",
      "The best games a Man can get",
      "now on the machines of today",
      "эТО Же БеЕлЫе СтОЛбЫ !|!",
      "Эта игра написана на языке C++ с библиотекой SDL2 и идёт на машинах наших дней.",
      "если у тебя есть информация к размышлению по поводу... ,то плиzzzzz сообщи мне.",
      "Спасибо за игру!! Мины ждут тебя снова: до новых встреч на минном поле, сапёр...",
  };
  EXPECT_EQ(ReadLines("x | Idle | Down | Enter | Idle | Down | Down | Enter | Idle", 100), expected);
}

// A win, every cell flagged: the last flag and the message, in that order.
TEST(ScreenWords, AWinEndsWithItsMessage) {
  const std::vector<std::string> lines = ReadLines(WinScript(), 100);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[lines.size() - 3], "Column 1, row 8: closed.");
  EXPECT_EQ(lines[lines.size() - 2], "Flag planted: column 1, row 8.");
  EXPECT_EQ(lines.back(), "YOU WIN!!!");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "YOU WIN!!!"), 1);
}

// The win as a recorded session: each burst of the script a look of its
// own, the first flag 5 s after the look before it, each look after it
// `step` ms after the one before and the last `last` ms after its own.
Read WinSession(uint64_t step, uint64_t last) {
  std::string error;
  const auto bursts = platform::ParseKeyScript(WinScript(), error);
  EXPECT_TRUE(bursts) << error;
  platform::Session session = bursts ? *bursts : platform::Session{};
  uint64_t ms = 0;
  for (size_t i = 0; i < session.looks.size(); ++i) {
    // x, Idle, Enter, Enter, Left, Up, then the first flag.
    ms += i < 6 ? 300 : i == 6 ? 5000 : i + 1 == session.looks.size() ? last : step;
    session.looks[i].end_ms = ms;
  }
  return PlaySession(session, 100);
}

// Timed from the look of the first flag to the look of the last: 125
// looks at 139 ms and one of 205 make 17.580 s; 125 at 490 and one of 840
// make 62.090 s; each cut to tenths (rounded they would read 0:17.6 and
// 1:02.1; from the deal, 5 s more).
TEST(EndWords, AWinInTheSessionsTime) {
  EXPECT_EQ(WinSession(139, 205).ends, std::vector<std::string>{"You won in 0:17.5"});
  EXPECT_EQ(WinSession(490, 840).ends, std::vector<std::string>{"You won in 1:02.0"});
}

// Lost on the board dealt again with Tab; the words go at the next deal.
TEST(EndWords, ALossAndTheNextDeal) {
  EXPECT_EQ(
      Play("x | Idle | Enter | Enter | Right | Enter | Down | Space | Left | Space | Tab | Down | Right | Space | "
           "x | Esc | Down | Enter",
           100)
          .ends,
      (std::vector<std::string>{"A mine: you lost", ""}));
}

TEST(EndWords, PlayTimeInTenths) {
  const struct {
    uint64_t ms;
    const char* shown;
  } cases[] = {{0, "0:00.0"}, {17599, "0:17.5"}, {59999, "0:59.9"}, {60000, "1:00.0"}, {605099, "10:05.0"}};
  for (const auto& c : cases) EXPECT_EQ(platform::PlayTime(c.ms), c.shown) << c.ms;
}

}  // namespace
