// Drawing the board and opening cells, on boards laid by hand and from seeds:
// what the cells show afterwards, the cursor frame, and the codes left behind.
#include "minefield/draw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "minefield/game.h"
#include "play_helpers.h"

using namespace play;
using test_support::Pixel;
using test_support::RunWithScreen;

namespace {

// Every cell's face, closed cells as "closed".
std::vector<std::string> AllSeen(const Board& b) {
  // The faces run column by column, as in Expected, so the two lists can be compared directly. On
  // a board of three rows, cell (2, 2) is at index 1 * 3 + 1 = 4.
  std::vector<std::string> seen;
  for (int c = 1; c <= b.cols; ++c) {
    for (int r = 1; r <= b.rows; ++r) seen.push_back(Seen(b, c, r));
  }
  return seen;
}

// The faces a player should see once these cells are open.
std::vector<std::string> Expected(const Board& b, const Cells& open) {
  std::vector<std::string> seen;
  for (int c = 1; c <= b.cols; ++c) {
    // The face comes from the code in the board given, so callers pass the copy made before
    // opening, while empty cells still hold 0 and not CellSwept.
    for (int r = 1; r <= b.rows; ++r) seen.push_back(open.count({c, r}) != 0 ? FaceOf(b.MineGrid[c][r]) : "closed");
  }
  return seen;
}

// Compares both grids with their state before the opening. An opened empty cell turns from 0 to
// CellSwept, an opened counted cell keeps its code, and both are marked 1 in DoneGrid; a cell
// outside the set must keep its code and its mark.
void ExpectNoPendingAndOpenedExactly(const Board& before, const Board& after, const Cells& open) {
  for (int c = 1; c <= before.cols; ++c) {
    for (int r = 1; r <= before.rows; ++r) {
      const bool opened = open.count({c, r}) != 0;
      const uint8_t was = before.MineGrid[c][r];
      EXPECT_NE(after.MineGrid[c][r], CellPending) << c << "," << r;
      EXPECT_EQ(after.MineGrid[c][r], opened && was == 0 ? CellSwept : was) << c << "," << r;
      EXPECT_EQ(after.DoneGrid[c][r], opened ? 1 : before.DoneGrid[c][r]) << c << "," << r;
    }
  }
}

TEST(DrawBoard, PanelAtTheTopAndOneClosedCellPerCornerNothingElse) {
  Art art;
  const Board board = LayBoard(3, 2, {});  // corners from (289, 268)
  RunWithScreen([&] { DrawBoard(board); });
  int closed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // A cell is 20 pixels square and is drawn from one pixel below its corner. Three columns
      // cover x 289 to 348, and two rows cover y 269 to 308.
      const bool in_cells = x >= 289 && x <= 289 + 59 && y >= 269 && y <= 269 + 39;
      const uint8_t expected = y >= 1 && y <= 56 ? kPanel : in_cells ? kClosed : 0;
      if (Pixel(x, y) != expected) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int{Pixel(x, y)};
        // Stops at the first wrong pixel, as a shifted picture would otherwise report thousands.
        return;
      }
      if (Pixel(x, y) == kClosed) ++closed;
    }
  }
  // Six cells of 20 * 20 pixels, which also shows that the loop met the closed picture at all.
  EXPECT_EQ(closed, 6 * 400);
}

// A face is written as the character, a colon and its colour, which is 8 plus the count: a 3 is
// "3:11". The last field is the colour that must still be current after drawing.
struct FaceCase {
  uint8_t code;
  std::string face;
  uint16_t colour_left;
};

class FaceTable : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceTable, OpenPictureWithTheCharacterInItsColour) {
  Art art;
  Board board = LayBoard(2, 2, {});
  // The code is put straight into the grid, so CellSwept and CellPending can be drawn without a
  // flood to produce them.
  board.MineGrid[2][1] = GetParam().code;
  uint16_t colour = 0;
  RunWithScreen([&] {
    DrawBoard(board);
    DrawCellFace(board, 2, 1);
    colour = GetColor();
  });
  EXPECT_EQ(Seen(board, 2, 1), GetParam().face);
  EXPECT_EQ(colour, GetParam().colour_left);
  // The neighbours to the left and below must be untouched by the drawing.
  EXPECT_EQ(Seen(board, 1, 1), "closed");
  EXPECT_EQ(Seen(board, 2, 2), "closed");
}

INSTANTIATE_TEST_SUITE_P(DrawCellFace, FaceTable,
                         ::testing::Values(FaceCase{0, "0:8", 8}, FaceCase{1, "1:9", 9}, FaceCase{3, "3:11", 11},
                                           FaceCase{7, "7:15", 15}, FaceCase{8, "8:16", 16},
                                           FaceCase{CellSwept, "0:8", 8}, FaceCase{CellPending, "0:8", 8}),
                         [](const auto& info) {
                           // Test names must be unique and can't hold a colon, so they are made
                           // from the code: 0, CellSwept and CellPending share the face "0:8".
                           const uint8_t code = info.param.code;
                           return code == CellSwept     ? std::string("Swept")
                                  : code == CellPending ? std::string("Pending")
                                                        : "Count" + std::to_string(code);
                         });

// The mines are laid around cell (2, 2), the one that is opened, and the face is the count they
// should give it.
struct SingleCase {
  const char* name;
  Cells mines;
  std::string face;
};

class CountedCellTable : public ::testing::TestWithParam<SingleCase> {};

// A counted cell opens alone; the frame ends in light grey, which stays the
// current colour.
TEST_P(CountedCellTable, OpensAloneAndLeavesTheFrameLightGrey) {
  // The last argument of LayBoard places the cursor, and OpenCell opens the cell under it.
  Art art;
  Board board = LayBoard(4, 3, GetParam().mines, {2, 2});
  // OpenCell changes the board in place, so the expected faces need this copy.
  const Board before = board;
  uint16_t colour = 0;
  RunWithScreen([&] {
    DrawBoard(board);
    OpenCell(board);
    colour = GetColor();
  });
  EXPECT_EQ(Expected(before, {{2, 2}}), AllSeen(board));
  EXPECT_EQ(Seen(board, 2, 2), GetParam().face);
  EXPECT_EQ(FrameColour(board, 2, 2), 7);
  EXPECT_EQ(colour, 7);
  ExpectNoPendingAndOpenedExactly(before, board, {{2, 2}});
}

// Seven mines leave just (3, 3) free among the eight neighbours, giving colour 8 + 7 = 15. Eight
// mines give 16, one beyond the sixteen colours numbered from 0.
INSTANTIATE_TEST_SUITE_P(
    OpenCell, CountedCellTable,
    ::testing::Values(SingleCase{"One", {{1, 1}}, "1:9"}, SingleCase{"Three", {{1, 1}, {2, 1}, {3, 3}}, "3:11"},
                      SingleCase{"Seven", {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}}, "7:15"},
                      SingleCase{
                          "EightInColour16", {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}, "8:16"}),
    [](const auto& info) { return std::string(info.param.name); });

// A mine in the far corner, Space in the near one: the flood stops at the
// edges without touching the ring or the screen around the board.
TEST(OpenCell, CornerZeroSkipsNeighboursOutsideTheBoard) {
  Art art;
  Board board = LayBoard(4, 4, {{4, 4}}, {1, 1});
  const Board before = board;
  std::vector<uint8_t> screen_before;
  RunWithScreen([&] {
    TileBackdrop();
    DrawBoard(board);
    const uint8_t* first = &platform::Screen.pixels[0][0];
    // Taken after the board is drawn and before the opening, so later differences come from
    // OpenCell alone. The bytes lie row by row, which is why pixel (x, y) is found at y *
    // kScreenWidth + x below.
    screen_before.assign(first, first + sizeof platform::Screen.pixels);
    OpenCell(board);
  });
  EXPECT_EQ(AllSeen(board), Expected(before, Uncovered(before, {1, 1})));
  EXPECT_EQ(Seen(board, 4, 4), "closed");
  // Touches the mine at (4, 4) diagonally, so it is part of the rim and the flood goes no further.
  EXPECT_EQ(Seen(board, 3, 3), "1:9");
  ExpectNoPendingAndOpenedExactly(before, board, Uncovered(before, {1, 1}));
  for (int i = 0; i < kGridSize; ++i) {
    // On a 4x4 board the ring is column and row 0 and column and row 5. It is checked along the
    // whole grid, and a code or a mark there would mean the flood had stepped over an edge.
    for (const int ring : {0, 5}) {
      EXPECT_EQ(board.MineGrid[ring][i], 0) << ring << "," << i;
      EXPECT_EQ(board.MineGrid[i][ring], 0) << i << "," << ring;
      EXPECT_EQ(board.DoneGrid[ring][i], 0) << ring << "," << i;
      EXPECT_EQ(board.DoneGrid[i][ring], 0) << i << "," << ring;
    }
  }
  const int left = board.BoardLeft;
  // Cells start one pixel below their corner, so the square left out of the comparison does too.
  const int top = board.BoardTop + 1;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Four cells of 20 pixels make 80 each way; changes inside that square are expected.
      if (x >= left && x < left + 80 && y >= top && y < top + 80) continue;
      if (Pixel(x, y) != screen_before[static_cast<size_t>(y * kScreenWidth + x)]) {
        ADD_FAILURE() << "pixel outside the board changed at " << x << "," << y;
        return;
      }
    }
  }
}

// A wall of mines in column 3: from the right-hand side the empty region
// reaches column 1 only round the bottom, each step to the left lying behind
// the scan that found it, so it takes several scans to finish.
TEST(OpenCell, RegionBehindTheScanIsFinishedByLaterScans) {
  Art art;
  Board board = LayBoard(7, 6, {{3, 1}, {3, 2}, {3, 3}}, {6, 2});
  const Board before = board;
  const Cells open = Uncovered(before, {6, 2});
  // Guards the layout itself: if column 1 were not part of the region, the test would pass without
  // needing a later scan.
  ASSERT_EQ(open.count({1, 1}), 1U) << "the region must reach the far side";
  RunWithScreen([&] {
    DrawBoard(board);
    OpenCell(board);
  });
  EXPECT_EQ(AllSeen(board), Expected(before, open));
  EXPECT_EQ(Seen(board, 1, 1), "0:8");
  // Its neighbours (3, 1) and (3, 2) are mines, hence 2 in colour 10.
  EXPECT_EQ(Seen(board, 2, 1), "2:10");
  // A mine stays closed although cells on both sides of it have opened.
  EXPECT_EQ(Seen(board, 3, 1), "closed");
  EXPECT_EQ(FrameColour(board, 6, 2), 7);
  ExpectNoPendingAndOpenedExactly(before, board, open);
}

TEST(OpenCell, FloodReplacesFlagsInItsWayWithFaces) {
  Art art;
  Board board = LayBoard(4, 4, {{4, 4}}, {1, 1});
  RunWithScreen([&] {
    DrawBoard(board);
    // A flag is laid by hand as its picture plus a 1 in DoneGrid, with the code in MineGrid left
    // alone. The three cells are one on the rim, one inside the empty region and the mine, which
    // the flood doesn't reach.
    for (const Cell& flag : {Cell{3, 3}, Cell{2, 1}, Cell{4, 4}}) {
      DrawPicture(static_cast<int16_t>(CornerX(board, flag.first)), static_cast<int16_t>(CornerY(board, flag.second)),
                  "mina.vlk", 0);
      board.DoneGrid[flag.first][flag.second] = 1;
    }
    OpenCell(board);
  });
  EXPECT_EQ(Seen(board, 3, 3), "1:9");  // on the rim
  EXPECT_EQ(Seen(board, 2, 1), "0:8");  // inside the region
  EXPECT_EQ(Seen(board, 4, 4), "flag");
  // The cell was already marked done by its flag, yet it must be swept like any other empty cell:
  // the mark doesn't stop the flood.
  EXPECT_EQ(board.MineGrid[2][1], CellSwept);
}

struct ReopenCase {
  const char* name;
  Cell cell;
  std::string face;
};

class ReopenTable : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(ReopenTable, SpaceOnAnOpenCellRedrawsItsFaceAndChangesNoCode) {
  Art art;
  Board board = LayBoard(4, 4, {{4, 4}}, {1, 1});
  Board opened{};
  RunWithScreen([&] {
    DrawBoard(board);
    OpenCell(board);
    // The state after the first opening is what the second one must leave unchanged.
    opened = board;
    const Cell cell = GetParam().cell;
    // Blanks the cell's 20 by 20 pixels, so the face found afterwards must come from the second
    // opening and not from the first.
    for (int y = CornerY(board, cell.second) + 1; y <= CornerY(board, cell.second) + 20; ++y) {
      for (int x = CornerX(board, cell.first); x < CornerX(board, cell.first) + 20; ++x) {
        PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
      }
    }
    // OpenCell works on the cursor's cell, so the cursor has to be moved before the call.
    board.CursorCol = static_cast<int16_t>(cell.first);
    board.CursorRow = static_cast<int16_t>(cell.second);
    OpenCell(board);
  });
  EXPECT_EQ(Seen(board, GetParam().cell.first, GetParam().cell.second), GetParam().face);
  // Compares the whole grid, ring included. A swept cell must stay CellSwept and not start another
  // flood that leaves other codes behind.
  EXPECT_EQ(std::memcmp(board.MineGrid, opened.MineGrid, sizeof board.MineGrid), 0);
  EXPECT_EQ(std::memcmp(board.DoneGrid, opened.DoneGrid, sizeof board.DoneGrid), 0);
}

// From (1, 1) the first opening reaches both cells: (2, 2) is empty, and (4, 3) is on the rim,
// next to the mine at (4, 4).
INSTANTIATE_TEST_SUITE_P(OpenCell, ReopenTable,
                         ::testing::Values(ReopenCase{"Swept", {2, 2}, "0:8"}, ReopenCase{"Counted", {4, 3}, "1:9"}),
                         [](const auto& info) { return std::string(info.param.name); });

class DealtBoardTable : public ::testing::TestWithParam<DealCase> {};

// Space from every counted cell and from one cell of every empty region:
// exactly the region and its rim open, no cell is left pending.
TEST_P(DealtBoardTable, EveryOpeningUncoversItsRegionAndLeavesNoPendingCell) {
  const DealCase& d = GetParam();
  test_support::TempDir no_art;  // the grids are what is checked here
  const Board dealt = Deal(d.cols, d.rows, d.mines, d.seed);
  Cells covered;
  int regions = 0;
  RunWithScreen([&] {
    for (int c = 1; c <= d.cols; ++c) {
      for (int r = 1; r <= d.rows; ++r) {
        const uint8_t code = dealt.MineGrid[c][r];
        // Mines are skipped, and so are empty cells of a region already opened once. Counted cells
        // are tried even when they are in covered as part of a rim, because opening one directly
        // must open it alone.
        if (code == CellMine || (code == 0 && covered.count({c, r}) != 0)) continue;
        const Cells open = Uncovered(dealt, {c, r});
        if (code == 0) {
          // The set takes in the rim as well, which may border a second region. That hides
          // nothing, since covered is consulted just for cells with code 0.
          covered.insert(open.begin(), open.end());
          ++regions;
        }
        // Each opening starts from the board as dealt, so results don't build on one another.
        Board board = dealt;
        board.CursorCol = static_cast<int16_t>(c);
        board.CursorRow = static_cast<int16_t>(r);
        OpenCell(board);
        ExpectNoPendingAndOpenedExactly(dealt, board, open);
        // Leaves the lambda at the first opening that fails, so one fault isn't reported again for
        // hundreds of cells.
        if (::testing::Test::HasFailure()) return;
      }
    }
  });
  // Without an empty region the loop would have tried single cells alone and shown nothing about
  // the flood.
  EXPECT_GT(regions, 0) << "the board should have an empty region";
}

// The 31x19 board has 20 mines in 589 cells, so its empty regions are large; the 30x16 boards with
// 99 mines have far less open ground.
INSTANTIATE_TEST_SUITE_P(OpenCell, DealtBoardTable,
                         ::testing::Values(DealCase{8, 8, 10, 1}, DealCase{8, 8, 10, 2}, DealCase{16, 16, 40, 3},
                                           DealCase{30, 16, 99, 4}, DealCase{30, 16, 99, 5}, DealCase{31, 19, 20, 6}),
                         play::DealName);

}  // namespace
