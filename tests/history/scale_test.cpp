// The history at the size of real play: sessions as the player makes them,
// replayed the fast way (on every core, the pictures nothing looks at as one
// pixel) and the full way (in one process, every picture drawn), give the
// same figures; and on every board the keys followed cell by cell end it as
// the screens showed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "history/summary.h"
#include "support/sessions.h"
#include "support/test_support.h"

namespace {

TEST(HistoryAtScale, TheFastWayGivesTheFullReplaysFigures) {
  ASSERT_FALSE(test_support::ArtDir().empty());
  test_support::TempDir folder;
  const std::string command = std::string(MINEFIELD_PLAYER_BINARY) + " --art " + test_support::ArtDir() + " --out " +
                              folder.path().string() + " --sessions 200 --jobs 4 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> paths;
  for (int seed = 1; seed <= 200; ++seed) {
    paths.push_back((folder.path() / ("player-" + std::to_string(seed) + ".session")).string());
  }
  const std::vector<history::Game> full = history::ReplayGames(paths, {test_support::ArtDir()}, {1, true});
  const std::vector<history::Game> fast = history::ReplayGames(paths, {test_support::ArtDir()}, {4, false});
  ASSERT_EQ(full.size(), paths.size());
  size_t boards = 0;
  size_t won = 0;
  size_t lost = 0;
  for (const history::Game& game : full) {
    EXPECT_EQ(game.error, "") << game.path;
    for (const history::Board& board : game.boards) {
      EXPECT_TRUE(board.followed) << game.path << ", clock " << board.clock;
      ++boards;
      won += board.end == history::BoardEnd::Won ? 1 : 0;
      lost += board.end == history::BoardEnd::Lost ? 1 : 0;
    }
  }
  // Games of every kind: many boards, wins and losses among them.
  EXPECT_GT(boards, 2000U);
  EXPECT_GT(won, 50U);
  EXPECT_GT(lost, 1000U);
  EXPECT_EQ(history::SummaryJson(fast), history::SummaryJson(full));
  EXPECT_EQ(history::SummaryText(fast), history::SummaryText(full));
}

}  // namespace
