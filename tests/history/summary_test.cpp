// The figures of --summary and --history against games worked out by hand.
#include "history/summary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/sessions.h"
#include "support/test_support.h"

namespace {

using test_support::ArtDir;
using test_support::BreakGame;
using test_support::LostGame;
using test_support::QuitGame;
using test_support::RecordedSession;
using test_support::TabEscGame;
using test_support::WonGame;

TEST(Summary, FiguresAsWorkedOutByHand) {
  ASSERT_FALSE(ArtDir().empty());
  test_support::TempDir folder;
  const std::pair<std::string, uint32_t> played[] = {{WonGame(), 118}, {WonGame(), 5},  {LostGame(), 39595},
                                                     {BreakGame(), 7}, {QuitGame(), 3}, {TabEscGame(), 9}};
  std::vector<std::string> paths;
  for (const auto& [keys, seed] : played) {
    paths.push_back((folder.path() / ("game" + std::to_string(paths.size()))).string());
    std::ofstream(paths.back()) << RecordedSession(keys, seed);
  }
  std::vector<history::Game> games;
  for (const std::string& path : paths) games.push_back(history::ReplayGame(path, {ArtDir()}));
  using history::BoardEnd;
  struct Want {
    int status;
    uint64_t keys, ms;
    std::vector<std::tuple<int, BoardEnd, uint64_t, uint64_t>> boards;  // level, end, keys, ms
  };
  // A board's time runs from the look of the first key that opened or
  // flagged a cell to the look of the key that ended it, 100 ms a look; its
  // keys are those after the deal. A win by flags: from the first flag, in
  // the look after Up and Left, to the last; a loss at the first Space, a
  // break and Tab or Esc before any opening or flag: no time.
  const Want want[] = {
      {0, 137, 13700, {{1, BoardEnd::Won, 129, 12600}}},
      {0, 137, 13700, {{1, BoardEnd::Won, 129, 12600}}},
      {0, 9, 900, {{1, BoardEnd::Lost, 1, 0}}},
      {255, 6, 700, {{3, BoardEnd::Unfinished, 1, 0}}},
      {0, 5, 500, {}},
      {0, 10, 1000, {{1, BoardEnd::NewDeal, 1, 0}, {1, BoardEnd::LeftWithEsc, 2, 0}}},
  };
  ASSERT_EQ(games.size(), std::size(want));
  for (size_t i = 0; i < games.size(); ++i) {
    const history::Game& game = games[i];
    EXPECT_EQ(game.error, "") << i;
    EXPECT_EQ(game.when, "2026-12-24 10:00:00") << i;
    EXPECT_EQ(game.end.status, want[i].status) << i;
    EXPECT_FALSE(game.end.waiting) << i;
    EXPECT_EQ(game.keys, want[i].keys) << i;
    EXPECT_EQ(game.ms, want[i].ms) << i;
    EXPECT_FALSE(game.other_pictures) << i;
    std::vector<std::tuple<int, BoardEnd, uint64_t, uint64_t>> boards;
    for (const history::Board& board : game.boards) boards.emplace_back(board.level, board.end, board.keys, board.ms);
    EXPECT_EQ(boards, want[i].boards) << i;
  }
  // Two wins by flags alone and a loss: played 3, won 2, no record; the
  // break on the 30 x 16 board and the boards dealt anew or left before a
  // move are not played.
  const std::string text = history::SummaryText(games);
  EXPECT_NE(text.find("8x8, 10 mines         3     2     1    67%          -      -         -     0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("16x16, 40 mines       0     0     0      -          -      -         -     0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("30x16, 99 mines       0     0     0      -          -      -         -     0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  4  2026-12-24 10:00:00  Ctrl-Break            6 keys   0:00.7  " + paths[3]),
            std::string::npos)
      << text;
}

// A session without its started line (an early one) is placed by its kept
// name, the start in UTC, shown in local time as a started line is.
TEST(Summary, AGameWithoutItsStartIsPlacedByItsKeptName) {
  ASSERT_FALSE(ArtDir().empty());
  test_support::TempDir folder;
  std::string text = RecordedSession(QuitGame(), 3);
  const size_t started = text.find("started ");
  ASSERT_NE(started, std::string::npos);
  text.erase(started, text.find('\n', started) + 1 - started);
  const std::string path = (folder.path() / "2026-12-24T22-30-00.000Z.session").string();
  std::ofstream(path) << text;
  const char* zone = std::getenv("TZ");
  const std::string was = zone != nullptr ? zone : "";
  setenv("TZ", "EST+5", 1);  // five hours behind UTC
  tzset();
  const history::Game game = history::ReplayGame(path, {ArtDir()});
  zone != nullptr ? setenv("TZ", was.c_str(), 1) : unsetenv("TZ");
  tzset();
  EXPECT_EQ(game.error, "");
  EXPECT_EQ(game.when, "2026-12-24 17:30:00");
}

}  // namespace
