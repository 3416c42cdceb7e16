// The board: mines laid with their neighbour counts, and the unresolved count.
#include "minefield/board.h"

#include <gtest/gtest.h>

#include "dos/random.h"
#include "play_helpers.h"
#include "support/test_support.h"

using test_support::RunHeadless;

namespace {

using play::Deal;
using play::DealCase;

// Checks how mines are dealt and how unresolved cells are counted. Deal makes a board from
// columns, rows, mines and a seed, and the tests hold it against a separate recount of neighbours,
// a replay of the random draws from the same seed, or a layout found by trying seeds in turn.
// Cells are numbered from 1, column first, with a ring of spare cells around the play area that
// must not affect a result.
int MinesAround(const Board& b, int c, int r) {
  int n = 0;
  for (int i = c - 1; i <= c + 1; ++i) {
    for (int j = r - 1; j <= r + 1; ++j) {
      // The range tests come before the grid is read, so ring cells are never looked at: for the
      // corner (1, 1) three of the nine positions are left.
      if ((i != c || j != r) && i >= 1 && i <= b.cols && j >= 1 && j <= b.rows && b.MineGrid[i][j] == CellMine) ++n;
    }
  }
  return n;
}

class DealTable : public ::testing::TestWithParam<DealCase> {};

TEST_P(DealTable, LaysExactlyTheMinesWithTrueCountsAndAllUnresolved) {
  const DealCase& c = GetParam();
  const Board board = Deal(c.cols, c.rows, c.mines, c.seed);
  int mines = 0;
  for (int col = 1; col <= c.cols; ++col) {
    for (int row = 1; row <= c.rows; ++row) {
      const uint8_t code = board.MineGrid[col][row];
      if (code == CellMine) {
        ++mines;
      } else {
        // A cell without a mine must hold its exact neighbour count, so a stray code of another
        // kind fails here too.
        EXPECT_EQ(code, MinesAround(board, col, row)) << col << "," << row;
      }
      EXPECT_EQ(board.DoneGrid[col][row], 0);
    }
  }
  EXPECT_EQ(mines, c.mines);
  EXPECT_EQ(CountUnresolved(board), c.cols * c.rows);
}

// The extremes are a 2x2 board with all four cells mined, where the dealing must still end, and a
// board with no mines, where every count is 0.
INSTANTIATE_TEST_SUITE_P(Board, DealTable,
                         ::testing::Values(DealCase{8, 8, 10, 0}, DealCase{16, 16, 40, 1234}, DealCase{30, 16, 99, 77},
                                           DealCase{2, 2, 4, 5}, DealCase{8, 8, 0, 3}, DealCase{31, 19, 300, 9}),
                         play::DealName);

TEST(Board, SameSeedSameBoardAndOtherSeedOtherBoard) {
  const Board a = Deal(30, 16, 99, 4242);
  const Board b = Deal(30, 16, 99, 4242);
  const Board c = Deal(30, 16, 99, 4243);
  auto play_area = [](const Board& x) {
    std::vector<uint8_t> v;
    // The grid is stored by column, so rows 1 to 16 of a column lie together; the end pointer, row
    // 17, is not copied.
    for (int col = 1; col <= 30; ++col) v.insert(v.end(), &x.MineGrid[col][1], &x.MineGrid[col][17]);
    return v;
  };
  EXPECT_EQ(play_area(a), play_area(b));
  EXPECT_NE(play_area(a), play_area(c));
}

TEST(Board, ColumnIsDrawnBeforeRowAndHitsAreDrawnAgain) {
  // Replays the generator by hand: the mines must lie where the draws
  // column, row, column, row... put them, skipping draws that hit a mine.
  const Board board = Deal(5, 3, 12, 99);
  // The replay has to start from the seed the board was dealt with.
  RandSeed = 99;
  // Index 0 is unused, as on the board. With 12 mines in 15 cells, the last one finds 11 cells
  // taken, so repeated draws are very likely.
  bool expected[6][4] = {};
  for (int k = 0; k < 12; ++k) {
    int c = 0;
    int r = 0;
    do {
      c = Random(5) + 1;
      r = Random(3) + 1;
    } while (expected[c][r]);
    expected[c][r] = true;
  }
  for (int c = 1; c <= 5; ++c) {
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(board.MineGrid[c][r] == CellMine, expected[c][r]) << c << "," << r;
  }
}

TEST(Board, LoneMineInCornerCountsOneForItsThreeNeighbours) {
  // Find a clock value whose single mine lands in cell (1, 1).
  uint32_t seed = 0;
  for (;; ++seed) {
    RandSeed = seed;
    // Draws of 0 and 0 become column 1 and row 1. The seed is set anew on each pass, so a skipped
    // second draw does no harm.
    if (Random(8) == 0 && Random(8) == 0) break;
  }
  const Board board = Deal(8, 8, 1, seed);
  ASSERT_EQ(board.MineGrid[1][1], CellMine);
  EXPECT_EQ(board.MineGrid[2][1], 1);
  EXPECT_EQ(board.MineGrid[1][2], 1);
  EXPECT_EQ(board.MineGrid[2][2], 1);
  EXPECT_EQ(board.MineGrid[3][1], 0);
}

TEST(Board, TwoMinesSideBySideKeepTheirCodeAndShareCountsOfTwo) {
  // Find a clock value whose two mines lie side by side, away from the edge.
  for (uint32_t seed = 0;; ++seed) {
    const Board board = Deal(8, 8, 2, seed);
    // These ranges keep every cell read below inside the 8x8 area: columns c - 1 to c + 2 run from
    // 1 to 8 at most, and so do rows r - 1 to r + 1.
    for (int c = 2; c <= 6; ++c) {
      for (int r = 2; r <= 7; ++r) {
        if (board.MineGrid[c][r] != CellMine || board.MineGrid[c + 1][r] != CellMine) continue;
        for (const int col : {c, c + 1}) {
          EXPECT_EQ(board.MineGrid[col][r - 1], 2) << "above " << col;
          EXPECT_EQ(board.MineGrid[col][r + 1], 2) << "below " << col;
        }
        // The cells at either end touch just the nearer mine.
        EXPECT_EQ(board.MineGrid[c - 1][r], 1);
        EXPECT_EQ(board.MineGrid[c + 2][r], 1);
        // The first matching seed ends the test; the loop over seeds has no other end.
        return;
      }
    }
  }
}

TEST(Board, DealingAgainDependsOnlyOnTheNewPlacement) {
  Board board{};
  board.cols = 8;
  board.rows = 8;
  board.mines = 10;
  RunHeadless([&] {
    PlaceMines(board);
    // A mark left from play, which the second deal must clear.
    board.DoneGrid[3][3] = 1;
    PlaceMines(board);  // the second clock reading
  });
  // The second clock reading is 1, so the board must equal one dealt afresh from seed 1.
  const Board fresh = Deal(8, 8, 10, 1);
  for (int c = 1; c <= 8; ++c) {
    for (int r = 1; r <= 8; ++r) {
      EXPECT_EQ(board.MineGrid[c][r], fresh.MineGrid[c][r]);
      EXPECT_EQ(board.DoneGrid[c][r], 0);
    }
  }
}

TEST(Board, CountUnresolvedCountsOnlyThePlayArea) {
  Board board = Deal(8, 8, 10, 0);
  board.DoneGrid[1][1] = 1;
  board.DoneGrid[8][8] = 1;
  board.DoneGrid[9][1] = 0;  // the ring is never read
  board.DoneGrid[0][0] = 0;
  // 64 cells less the two marked done. Counting the zeros in the ring would give more.
  EXPECT_EQ(CountUnresolved(board), 62);
}

}  // namespace
