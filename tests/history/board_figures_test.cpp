// A board's figures: the 3BV of hand-laid boards and of the game's own deals
// against a count made another way, and the play on a board key by key.
#include "history/board_figures.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "shell/menus.h"

namespace {

// A board laid from rows of text, '*' a mine; the counts as PlaceMines
// leaves them.
Board Laid(const std::vector<std::string>& rows) {
  Board board{};
  board.rows = static_cast<int16_t>(rows.size());
  board.cols = static_cast<int16_t>(rows[0].size());
  for (int r = 1; r <= board.rows; ++r) {
    for (int c = 1; c <= board.cols; ++c) {
      if (rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] != '*') continue;
      board.MineGrid[c][r] = CellMine;
      ++board.mines;
    }
  }
  for (int r = 1; r <= board.rows; ++r) {
    for (int c = 1; c <= board.cols; ++c) {
      if (board.MineGrid[c][r] == CellMine) continue;
      int n = 0;
      for (int i = c - 1; i <= c + 1; ++i) {
        for (int j = r - 1; j <= r + 1; ++j) n += board.MineGrid[i][j] == CellMine ? 1 : 0;
      }
      board.MineGrid[c][r] = static_cast<uint8_t>(n);
    }
  }
  return board;
}

struct ThreeBVCase {
  const char* name;
  std::vector<std::string> rows;
  int three_bv;
};

class HandLaid : public ::testing::TestWithParam<ThreeBVCase> {};

TEST_P(HandLaid, ThreeBVAsCountedByHand) { EXPECT_EQ(history::ThreeBV(Laid(GetParam().rows)), GetParam().three_bv); }

INSTANTIATE_TEST_SUITE_P(Boards, HandLaid,
                         ::testing::Values(
                             // One region with its rim: the whole board opens at once.
                             ThreeBVCase{"one_mine_in_a_corner", {"*...", "....", "....", "...."}, 1},
                             // The region right of the wall with its rim, and the four numbered
                             // cells left of it that no region touches.
                             ThreeBVCase{"a_wall", {".*..", ".*..", ".*..", ".*.."}, 1 + 4},
                             // Two regions, left and right of the middle column; its two safe
                             // cells lie between numbered cells, no region's rim: 2 + 2.
                             ThreeBVCase{"two_regions", {"...*...", ".......", "...*...", ".......", "...*..."}, 2 + 2},
                             // No cell without a mine around: every safe cell is one opening.
                             ThreeBVCase{"all_numbers", {"*.*", "...", "*.*"}, 5},
                             // A region in each quarter, and the middle cell that none reaches.
                             ThreeBVCase{"four_quarters", {"..*..", "..*..", "**.**", "..*..", "..*.."}, 4 + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Regions counted by union-find over the cells with no mine around, then the
// numbered cells with no such neighbour: not the flood of ThreeBV.
int UnionFindThreeBV(const Board& b) {
  const auto index = [&](int c, int r) { return static_cast<size_t>((c - 1) * b.rows + (r - 1)); };
  std::vector<size_t> parent(static_cast<size_t>(b.cols * b.rows));
  std::iota(parent.begin(), parent.end(), size_t{0});
  const auto find = [&](size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  const auto zero = [&](int c, int r) {
    return c >= 1 && c <= b.cols && r >= 1 && r <= b.rows && b.MineGrid[c][r] == 0;
  };
  for (int c = 1; c <= b.cols; ++c) {
    for (int r = 1; r <= b.rows; ++r) {
      if (!zero(c, r)) continue;
      for (const auto& [dc, dr] : {std::pair{1, -1}, {1, 0}, {1, 1}, {0, 1}}) {
        if (zero(c + dc, r + dr)) parent[find(index(c, r))] = find(index(c + dc, r + dr));
      }
    }
  }
  int count = 0;
  for (int c = 1; c <= b.cols; ++c) {
    for (int r = 1; r <= b.rows; ++r) {
      if (zero(c, r)) {
        count += find(index(c, r)) == index(c, r) ? 1 : 0;
      } else if (b.MineGrid[c][r] != CellMine) {
        bool touched = false;
        for (int i = c - 1; i <= c + 1; ++i) {
          for (int j = r - 1; j <= r + 1; ++j) touched |= zero(i, j);
        }
        count += touched ? 0 : 1;
      }
    }
  }
  return count;
}

TEST(ThreeBV, OfTheGamesDealsMatchesAnotherCount) {
  for (int level = 0; level < 3; ++level) {
    const Level& l = Levels[level];
    std::set<int> seen;
    for (uint32_t deal = 0; deal < 1000; ++deal) {
      // Clock readings over the whole day, as the game may take them.
      const uint32_t clock = deal * 8639U + 17U;
      const Board board = history::DealtBoard(l.cols, l.rows, l.mines, clock);
      int mines = 0;
      for (int c = 1; c <= l.cols; ++c) {
        for (int r = 1; r <= l.rows; ++r) mines += board.MineGrid[c][r] == CellMine ? 1 : 0;
      }
      ASSERT_EQ(mines, l.mines) << clock;
      const int three_bv = history::ThreeBV(board);
      ASSERT_EQ(three_bv, UnionFindThreeBV(board)) << "level " << level + 1 << ", clock " << clock;
      seen.insert(three_bv);
    }
    // Boards of every kind, not one over and over.
    EXPECT_GT(seen.size(), 10U) << level;
  }
}

TEST(DealtBoard, IsTheGamesBoardForThatClock) {
  // Two deals of one reading lay one board; the next reading another.
  const Board a = history::DealtBoard(8, 8, 10, 118);
  const Board b = history::DealtBoard(8, 8, 10, 118);
  const Board c = history::DealtBoard(8, 8, 10, 119);
  bool same = true;
  bool other = false;
  for (int col = 1; col <= 8; ++col) {
    for (int row = 1; row <= 8; ++row) {
      same &= a.MineGrid[col][row] == b.MineGrid[col][row];
      other |= a.MineGrid[col][row] != c.MineGrid[col][row];
    }
  }
  EXPECT_TRUE(same);
  EXPECT_TRUE(other);
}

// The play on a hand-laid board, key byte by key byte.
struct PlayCase {
  const char* name;
  std::vector<std::string> rows;
  std::string keys;  // R L U D right left up down, F Enter, O Space, T Tab, E Esc
  history::BoardPlay::State state;
  bool acted;
  int flags, wrong_flags, opened;
  bool flags_last;
};

class Play : public ::testing::TestWithParam<PlayCase> {};

TEST_P(Play, EndsAndCountsAsTheGameDoes) {
  const PlayCase& c = GetParam();
  history::BoardPlay play(Laid(c.rows));
  for (char key : c.keys) {
    const uint8_t byte = key == 'R'   ? 77
                         : key == 'L' ? 75
                         : key == 'U' ? 72
                         : key == 'D' ? 80
                         : key == 'F' ? 13
                         : key == 'O' ? 32
                         : key == 'T' ? 9
                         : key == 'E' ? 27
                                      : 0;
    play.Take(byte);
  }
  EXPECT_EQ(play.state(), c.state);
  EXPECT_EQ(play.acted(), c.acted);
  EXPECT_EQ(play.flags(), c.flags);
  EXPECT_EQ(play.wrong_flags(), c.wrong_flags);
  EXPECT_EQ(play.opened(), c.opened);
  EXPECT_EQ(play.flags_last(), c.flags_last);
}

using State = history::BoardPlay::State;
const std::vector<std::string> kCorner = {"*...", "....", "....", "...."};

INSTANTIATE_TEST_SUITE_P(
    Keys, Play,
    ::testing::Values(
        // The cursor starts on (2, 2), a 1 beside the mine; (3, 3) is in the
        // region, which opens the 15 safe cells; then the mine is flagged.
        PlayCase{"open_the_region_flag_the_mine", kCorner, "RDOLLUUF", State::Won, true, 1, 0, 15, true},
        // A flag doesn't guard its cell: Space on the flagged mine loses.
        PlayCase{"flagged_mine_still_loses", kCorner, "LUFO", State::Lost, true, 1, 0, 0, true},
        PlayCase{"space_on_the_mine", kCorner, "LUO", State::Lost, true, 0, 0, 0, true},
        // Sixteen flags, fifteen of them on safe cells: won by flags alone.
        PlayCase{"flags_alone", kCorner, "LUFRFRFRFDFLFLFLFDFRFRFRFDFLFLFLF", State::Won, true, 16, 15, 0, true},
        // A flag over an open cell is not one; Tab ends the board.
        PlayCase{"flag_over_open_cell_then_tab", kCorner, "OFT", State::DealtAnew, true, 0, 0, 1, true},
        // Arrows alone don't act; Esc leaves; nothing after counts.
        PlayCase{"arrows_then_esc", kCorner, "RRDEO", State::Left, false, 0, 0, 0, true},
        // A wrong flag in the region is opened over by the flood: the
        // region still opens whole, and the flag stays counted as wrong.
        PlayCase{"wrong_flag_opened_over", kCorner, "RDFROLLLUUF", State::Won, true, 2, 1, 15, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
