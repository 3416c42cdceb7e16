// Each level's records and each board's marks, from sessions written by hand
// on boards whose 3BV is counted by hand below, every figure against a number
// worked out by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "history/board_figures.h"
#include "history/summary.h"
#include "support/sessions.h"
#include "support/test_support.h"

namespace {

using test_support::ArtDir;

// The 8 x 8 boards of these clock readings, as the game deals them (* a
// mine, . no mine around), with their 3BV counted by hand: one for the
// region and its rim, one for each numbered cell no region touches.
//
//   2233 (A), 3BV 4      131161 (B), 3BV 2     15899 (D), 3BV 3
//   ....1*2*             ..1***5*              ....1*1.
//   ...12221             ..124***              ....111.
//   ...1*1..             11..1232              .111....
//   11.1221.             *1......              .1*1.122
//   *31.2*2.             11.111..              .111.2**
//   **2.2*2.             ...1*1..              .....2**
//   4*3.111.             ...1221.              11..1354
//   2*2.....             ....1*1.              *1..1***
//   region, (7,1) 2,     region, (7,1) 5       region, (7,7) 5, (8,7) 4
//   (1,7) 4, (1,8) 2
//
//   71719 (C), 3BV 3     89381 (E), 3BV 1: an easy board (under 2)
//   ...1**1.             ........
//   ...1332.             ..111...
//   11..1*1.             .13*2...
//   *2..111.             .1**3...
//   *3......             .13*2122
//   *31.....             ..1112**
//   4*2...11             .....3**
//   **2...1*             .....2**
//   region, (6,2) 3, (1,7) 4
constexpr uint32_t kA = 2233, kB = 131161, kC = 71719, kD = 15899, kE = 89381;
// Any other board, and one with a mine under the cursor's first cell.
constexpr uint32_t kOther = 3, kUntouched = 7, kMineFirst = 39595, kContinued = 112867;

// The rest of a clean win after the first Space on (2, 2), which opens the
// region: Space on every cell without a mine and Enter on every mine, the
// flags first or last, the cursor walked from cell to cell.
std::string CleanRest(uint32_t clock, bool flags_first) {
  const Board board = history::DealtBoard(8, 8, 10, clock);
  int col = 2;
  int row = 2;
  std::string words;
  const auto press = [&](bool mines, const char* key) {
    for (int r = 1; r <= 8; ++r) {
      for (int c = 1; c <= 8; ++c) {
        if ((board.MineGrid[c][r] == CellMine) != mines) continue;
        for (; col < c; ++col) words += " Right";
        for (; col > c; --col) words += " Left";
        for (; row < r; ++row) words += " Down";
        for (; row > r; --row) words += " Up";
        words += std::string(" ") + key;
      }
    }
  };
  press(flags_first, flags_first ? "Enter" : "Space");
  press(!flags_first, flags_first ? "Space" : "Enter");
  return words.substr(1);
}

// Every cell flagged, row by row from the top left, as one look's words.
std::string FlagEveryCellWords() {
  std::string words = "Up Left";
  for (int row = 0; row < 8; ++row) {
    words += " Enter";
    for (int col = 0; col < 7; ++col) words += std::string(row % 2 == 0 ? " Right" : " Left") + " Enter";
    if (row < 7) words += " Down";
  }
  return words;
}

// A session written by hand: to the 8 x 8 board in three looks of 100 ms,
// the clock readings of its deals, the looks of the play, then quit.
std::string Session(const std::string& day, const std::vector<uint32_t>& clocks, const std::vector<std::string>& play,
                    const std::string& from = "") {
  std::string text = "minefield session format 2.1\nstarted 2026-12-" + day + "T10:00:00+0000\n";
  if (!from.empty()) text += "from " + from + "\n";
  text += "100 x\n100 Enter\n100 Enter\n";
  for (const uint32_t clock : clocks) text += "clock " + std::to_string(clock) + "\n";
  for (const std::string& look : play) text += look + "\n";
  return text + "100 x\n100 Down Down Enter\n100 x\n";
}

std::vector<history::Game> Replayed(const test_support::TempDir& folder, const std::vector<std::string>& sessions,
                                    const std::vector<std::string>& art) {
  std::vector<std::string> paths;
  for (const std::string& text : sessions) {
    paths.push_back((folder.path() / ("game" + std::to_string(paths.size()))).string());
    std::ofstream(paths.back()) << text;
  }
  return history::ReplayGames(paths, art);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text)) {
    if (l == line) return true;
  }
  return false;
}

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ArtDir().empty());
    games_ =
        Replayed(folder_,
                 {
                     // 1: A won clean, flags first: 4.00 s, 4 / 4 = 1.00 3BV/s.
                     Session("20", {kA}, {"500 Space", "4000 " + CleanRest(kA, true)}),
                     // 2: a board flagged, then dealt away: a run breaks;
                     // B won clean, flags first: 2.50 s, 2 / 2.5 = 0.80.
                     Session("21", {kOther, kB}, {"500 Enter", "100 Tab", "500 Space", "2500 " + CleanRest(kB, true)}),
                     // 3: a board dealt away untouched: no run breaks; D won
                     // clean, flags last: 2.80 s, 3 / 2.8 = 1.07.
                     Session("22", {kUntouched, kD}, {"100 Tab", "500 Space", "2800 " + CleanRest(kD, false)}),
                     // 4: A met again, won in 1.00 s: no record.
                     Session("23", {kA}, {"500 Space", "1000 " + CleanRest(kA, false)}),
                     // 5: C won by flags alone in 0.50 s: no record.
                     Session("24", {kC}, {"500 Up Left Enter", "500 " + FlagEveryCellWords().substr(14)}),
                     // 6: a game gone on from a replay link, won in 0.80 s.
                     Session("25", {kContinued}, {"500 Space", "800 " + CleanRest(kContinued, false)}, "link"),
                     // 7: E, an easy board, won in 0.60 s.
                     Session("26", {kE}, {"500 Space", "600 " + CleanRest(kE, false)}),
                     // 8: a mine under the first Space.
                     Session("27", {kMineFirst}, {"500 Space"}),
                 },
                 {ArtDir()});
  }

  test_support::TempDir folder_;
  std::vector<history::Game> games_;
};

TEST_F(Records, EachBoardsFigures) {
  using history::BoardEnd;
  struct Want {
    size_t game, board;
    BoardEnd end;
    uint64_t ms;
    int three_bv, flags, wrong_flags;
    bool flags_alone, flags_last;
  };
  const Want want[] = {
      {0, 0, BoardEnd::Won, 4000, 4, 10, 0, false, false}, {1, 1, BoardEnd::Won, 2500, 2, 10, 0, false, false},
      {2, 1, BoardEnd::Won, 2800, 3, 10, 0, false, true},  {3, 0, BoardEnd::Won, 1000, 4, 10, 0, false, true},
      {4, 0, BoardEnd::Won, 500, 3, 64, 54, true, true},   {6, 0, BoardEnd::Won, 600, 1, 10, 0, false, true},
      {7, 0, BoardEnd::Lost, 0, -1, 0, 0, false, true},
  };
  for (const Want& w : want) {
    ASSERT_LT(w.game, games_.size());
    ASSERT_LT(w.board, games_[w.game].boards.size()) << w.game;
    const history::Board& b = games_[w.game].boards[w.board];
    EXPECT_EQ(b.level, 1) << w.game;
    EXPECT_EQ(b.end, w.end) << w.game;
    EXPECT_EQ(b.ms, w.ms) << w.game;
    if (w.three_bv >= 0) {
      EXPECT_EQ(b.three_bv, w.three_bv) << w.game;
    }
    EXPECT_EQ(b.flags, w.flags) << w.game;
    EXPECT_EQ(b.wrong_flags, w.wrong_flags) << w.game;
    EXPECT_EQ(b.flags_alone(), w.flags_alone) << w.game;
    if (w.end == BoardEnd::Won) {
      EXPECT_EQ(b.flags_last, w.flags_last) << w.game;
    }
    EXPECT_TRUE(b.followed) << w.game;
  }
  // The board flagged then dealt away, and the one dealt away untouched.
  EXPECT_EQ(games_[1].boards[0].end, BoardEnd::NewDeal);
  EXPECT_TRUE(games_[1].boards[0].acted);
  EXPECT_EQ(games_[2].boards[0].end, BoardEnd::NewDeal);
  EXPECT_FALSE(games_[2].boards[0].acted);
  EXPECT_EQ(games_[5].from, "link");
}

TEST_F(Records, EachLevelsRecordsAndMarks) {
  const std::vector<history::BoardEntry> entries = history::BoardEntries(games_);
  const std::vector<history::Marks> marks = history::MarkBoards(entries);
  const history::AllRecords all = history::LevelsRecords(entries, marks);
  const history::LevelRecords& r = all.levels[1];
  // Played: every board but the one dealt away untouched; won: A, B, D, A
  // again, C, the continued one, E.
  EXPECT_EQ(r.played, 9);
  EXPECT_EQ(r.won, 7);
  EXPECT_EQ(r.lost, 1);
  // The best time is B's, the best 3BV/s D's, and D's flags came last.
  ASSERT_TRUE(r.best_time && r.best_rate && r.best_time_no_flag);
  EXPECT_EQ(r.best_time->ms, 2500U);
  EXPECT_EQ(entries[r.best_time->at].game, 1U);
  EXPECT_NEAR(r.best_rate->rate, 3 / 2.8, 1e-9);
  EXPECT_EQ(entries[r.best_rate->at].game, 2U);
  EXPECT_EQ(r.best_time_no_flag->ms, 2800U);
  // B and D; A before them is cut off by the board flagged and dealt away,
  // and the met board's win after them takes no record.
  EXPECT_EQ(r.longest_run, 2);
  ASSERT_TRUE(r.run_from);
  EXPECT_EQ(entries[*r.run_from].game, 1U);
  for (int level = 2; level <= 3; ++level) EXPECT_EQ(all.levels[level].played, 0);
  // The marks: the met board, the flags alone (with wrong flags), the
  // continued game, the easy board; no other.
  std::vector<std::string> marked;
  for (size_t i = 0; i < entries.size(); ++i) {
    const history::Marks& m = marks[i];
    if (!m.any()) continue;
    marked.push_back(std::to_string(entries[i].game + 1) + (m.flags_alone ? " flags_alone" : "") +
                     (m.wrong_flags ? " wrong" : "") + (m.met_before ? " met" : "") +
                     (m.continued ? " continued" : "") + (m.easy ? " easy" : ""));
  }
  EXPECT_EQ(marked, (std::vector<std::string>{"4 met", "5 flags_alone wrong", "6 continued", "7 easy"}));
}

TEST_F(Records, PrintedWithinEightyColumns) {
  const std::string text = history::SummaryText(games_, false);
  EXPECT_TRUE(HasLine(text, "8x8, 10 mines         9     7     1    78%    0:02.50   1.07   0:02.80     2")) << text;
  EXPECT_TRUE(HasLine(text, "  8x8   best time     0:02.50  3BV   2   0.80/s  2026-12-21 10:00:00  game 2")) << text;
  EXPECT_TRUE(HasLine(text, "  8x8   best 3BV/s    0:02.80  3BV   3   1.07/s  2026-12-22 10:00:00  game 3")) << text;
  EXPECT_TRUE(HasLine(text, "  8x8   no flag       0:02.80  3BV   3   1.07/s  2026-12-22 10:00:00  game 3")) << text;
  EXPECT_TRUE(HasLine(text, "  8x8   longest run  2 win(s) from 2026-12-21 10:00:00, game 2")) << text;
  // A board not won has no 3BV/s.
  EXPECT_TRUE(HasLine(text, "    8x8, 10 mines   dealt anew     0:00.10  3BV  21        -  1 flag, 1 wrong")) << text;
  // A mark with no room left on its board's line goes under it.
  EXPECT_NE(text.find("    8x8, 10 mines   won            0:01.00  3BV   4   4.00/s  10 flags\n"
                      "      board met before\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(HasLine(text, "    continued from link")) << text;
  for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 80U) << line;
  EXPECT_EQ(text.find(folder_.path().string()), std::string::npos) << text;
  // With the files, each game's line names its own.
  EXPECT_NE(history::SummaryText(games_, true).find(folder_.path().string() + "/game7\n"), std::string::npos);
}

TEST_F(Records, JsonHasTheSameFigures) {
  const std::vector<std::string> lines = Lines(history::SummaryJson(games_));
  ASSERT_EQ(lines.size(), games_.size() + 3);
  EXPECT_NE(lines[1].find("{\"level\":1,\"end\":\"won\",\"ms\":2500,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"three_bv\":2,\"three_bv_per_s\":0.8000,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[4].find("\"marks\":[\"flags_alone\",\"wrong_flags\"]"), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find("\"from\":\"link\""), std::string::npos) << lines[5];
  EXPECT_EQ(
      lines[8].find("{\"kind\":\"level\",\"level\":1,\"name\":\"8x8, 10 mines\",\"played\":9,\"won\":7,\"lost\":1,"
                    "\"win_rate\":0.7778,"),
      0U)
      << lines[8];
  EXPECT_NE(lines[8].find("\"best_time\":{\"ms\":2500,\"three_bv\":2,\"three_bv_per_s\":0.8000,\"when\":\"2026-12-21 "
                          "10:00:00\",\"game\":2,\"board\":2}"),
            std::string::npos)
      << lines[8];
  EXPECT_NE(lines[8].find("\"longest_run\":2,"), std::string::npos) << lines[8];
}

// A board whose size is no level's (its closed cell's picture gone, so no
// cell is counted) has a row of its own, which takes no record.
TEST(OtherSize, HasARowOfItsOwn) {
  ASSERT_FALSE(ArtDir().empty());
  test_support::TempDir folder;
  const std::filesystem::path art = folder.path() / "art";
  std::filesystem::copy(ArtDir(), art);
  std::filesystem::remove(art / "KLETKA.vlk");
  const std::vector<history::Game> games =
      Replayed(folder, {Session("20", {kA}, {"500 Space", "4000 " + CleanRest(kA, true)})}, {art.string()});
  ASSERT_EQ(games[0].boards.size(), 1U);
  EXPECT_EQ(games[0].boards[0].level, 0);
  const std::string text = history::SummaryText(games, false);
  EXPECT_TRUE(HasLine(text, "another size          1     1     0   100%          -      -         -     0")) << text;
}

}  // namespace
