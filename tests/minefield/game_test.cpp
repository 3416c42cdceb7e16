// Whole games on the headless host: dealing, the cursor keys, flags, Tab,
// winning and losing, and the keys left over when a game ends.
#include "minefield/game.h"

#include <gtest/gtest.h>

#include "dos/keyboard.h"
#include "play_helpers.h"

using namespace play;
using test_support::Pixel;
using test_support::RunHeadless;
using test_support::RunWithScreen;

namespace {

// Plays scripted games and compares the resulting screen, pixel by pixel or cell by cell, with a
// board dealt separately from the same clock seed. A test first picks a seed, using FindSeed where
// it needs a certain cell, then calls Deal for the expected board, and only then runs the game
// with a string of keys. That order matters, since all of them share one screen and the assertions
// read what the last run left there. The board from Deal supplies both the expected cell codes and
// the geometry for locating cells. Cells counting 1 to 8 are preferred as targets because Space
// opens them alone.
bool Counted(const Board& b, Cell cell) {
  const uint8_t code = b.MineGrid[cell.first][cell.second];
  return code >= 1 && code <= 8;
}

// The set sorts by column and then row, so begin() is the topmost mine of the leftmost column that
// has one. The ending tests rely on this to pick the same mine for a given seed.
Cells MinesOf(const Board& b) {
  Cells mines;
  for (int c = 1; c <= b.cols; ++c) {
    for (int r = 1; r <= b.rows; ++r) {
      if (b.MineGrid[c][r] == CellMine) mines.insert({c, r});
    }
  }
  return mines;
}

// Outside the board only the backdrop, the panel and the untiled top row.
bool OnlyBackdropAround(const Board& b) {
  // Pictures land one row below the y they are given, so only the vertical bounds shift by one.
  // For 8 by 8, BoardLeft is 319 - 80 = 239 and BoardTop is 288 - 80 = 208, which gives columns
  // 239 to 398 and rows 209 to 368.
  const int left = b.BoardLeft;
  const int right = b.BoardLeft + 20 * b.cols - 1;
  const int top = b.BoardTop + 1;
  const int bottom = b.BoardTop + 20 * b.rows;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= left && x <= right && y >= top && y <= bottom) continue;
      const uint8_t p = Pixel(x, y);
      // The order of the choices matters: the 56-row panel fills rows 1 to 56 and hides the tile
      // marks of rows 1 and 41, so the first marks to show are on row 81.
      const uint8_t expected = y == 0 ? 0 : y <= 56 ? kPanel : x % 40 == 0 && (y - 1) % 40 == 0 ? kTileMark : kBackdrop;
      if (p != expected) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int{p} << ", expected " << int{expected};
        // Stopping at the first wrong pixel keeps a shifted board from reporting thousands of
        // failures.
        return false;
      }
    }
  }
  return true;
}

// The panel where the end messages go is untouched.
bool NoMessage() {
  // The box fits the longer message: 15 characters of 8 pixels from x 250 reach 369. The winning
  // text, 10 characters from x 270, ends at 349 and so lies inside it.
  for (int y = 30; y <= 37; ++y) {
    for (int x = 250; x <= 369; ++x) {
      if (Pixel(x, y) != kPanel) return false;
    }
  }
  return true;
}

TEST(TileBackdrop, SixteenByTwelveTilesEachOneRowBelowItsCorner) {
  Art art;
  RunWithScreen([] { TileBackdrop(); });
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Row 0 stays 0 because even the top tiles start at row 1. The bottom tiles, placed at y
      // 440, lose their last row below the screen.
      const uint8_t expected = y == 0 ? 0 : x % 40 == 0 && (y - 1) % 40 == 0 ? kTileMark : kBackdrop;
      ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
    }
  }
}

struct LevelCase {
  int16_t cols, rows, mines;
  // Written out as numbers rather than taken from the board, so that they also check the geometry
  // the helpers work out. For 30 by 16, left is 319 - 300 = 19 and right is 19 + 600 - 1 = 618.
  int left, right, top, bottom;  // the pixels the cells cover
};

class LevelTable : public ::testing::TestWithParam<LevelCase> {};

// Esc as the first key: the board as dealt, no frame, no message, no wait.
TEST_P(LevelTable, DealsClosedCellsCentredAndEscReturnsAtOnce) {
  const LevelCase& l = GetParam();
  Art art;
  const Board board = Deal(l.cols, l.rows, l.mines, 7);  // before the game: a run resets the screen
  bool returned = false;
  // A value the buffer would not hold here, so a callback that never ran cannot pass for an empty
  // buffer.
  size_t keys_left = 99;
  const auto run = RunHeadless(Game(l.cols, l.rows, l.mines,
                                    [&] {
                                      returned = true;
                                      keys_left = platform::KeysInBuffer();
                                    }),
                               "Esc", 7);
  EXPECT_TRUE(returned);
  EXPECT_FALSE(run.end.waiting);
  EXPECT_EQ(keys_left, 0U);
  EXPECT_TRUE(NoMessage());
  for (int c = 1; c <= l.cols; ++c) {
    for (int r = 1; r <= l.rows; ++r) EXPECT_EQ(Seen(board, c, r), "closed") << c << "," << r;
  }
  // With no frame drawn, the outline pixels are those of the closed picture itself.
  EXPECT_EQ(FrameColour(board, 2, 2), kClosed) << "the cursor is not drawn at the deal";
  EXPECT_TRUE(OnlyBackdropAround(board));
  // Two opposite corners must belong to cells and the pixels just beyond them must not, which pins
  // all four edges to the exact pixel.
  EXPECT_EQ(Pixel(l.left, l.top), kClosed);
  EXPECT_EQ(Pixel(l.right, l.bottom), kClosed);
  EXPECT_NE(Pixel(l.left - 1, l.top), kClosed);
  EXPECT_NE(Pixel(l.left, l.top - 1), kClosed);
  EXPECT_NE(Pixel(l.right + 1, l.bottom), kClosed);
  EXPECT_NE(Pixel(l.right, l.bottom + 1), kClosed);
}

INSTANTIATE_TEST_SUITE_P(PlayGame, LevelTable,
                         ::testing::Values(LevelCase{8, 8, 10, 239, 398, 209, 368},
                                           LevelCase{16, 16, 40, 159, 478, 129, 448},
                                           LevelCase{30, 16, 99, 19, 618, 129, 448}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows) + "_" +
                                  std::to_string(info.param.mines) + "Mines";
                         });

struct CursorCase {
  const char* name;
  std::string keys;
  Cell at;
};

class CursorTable : public ::testing::TestWithParam<CursorCase> {};

// The frame moves in red, the cell left behind keeps a light grey frame, and
// at an edge the cursor stays where it is.
TEST_P(CursorTable, FrameShowsWhereTheCursorStops) {
  Art art;
  const Board board = Deal(8, 8, 10, 11);
  const auto run = RunHeadless(Game(8, 8, 10), GetParam().keys, 11);
  // The keys ran out while the game was still asking for one, so none of them ended it.
  EXPECT_TRUE(run.end.waiting);
  const Cell at = GetParam().at;
  EXPECT_EQ(FrameColour(board, at.first, at.second), 4);
  for (int c = 1; c <= 8; ++c) {
    for (int r = 1; r <= 8; ++r) {
      EXPECT_EQ(Seen(board, c, r), "closed");
      const int frame = FrameColour(board, c, r);
      // FrameColour gives -1 for an outline of mixed colours, so a half-drawn or half-erased frame
      // fails here too.
      if (Cell{c, r} != at) {
        EXPECT_TRUE(frame == 7 || frame == kClosed) << c << "," << r << ": " << frame;
      }
    }
  }
  // When the path returns to (2, 2) that cell carries the red frame, already checked above.
  if (at != Cell{2, 2}) {
    EXPECT_EQ(FrameColour(board, 2, 2), 7);
  }
  EXPECT_TRUE(OnlyBackdropAround(board));
}

// M, K, H and P are the second bytes that DOS sends for Right, Left, Up and Down, so typed as
// plain letters they move the cursor too. "M M P" goes from (2, 2) two columns right and one row
// down, to (4, 3).
INSTANTIATE_TEST_SUITE_P(
    PlayGame, CursorTable,
    ::testing::Values(CursorCase{"RightToTheLastColumnAndOnceMore", Path({2, 2}, {8, 2}) + " Right", {8, 2}},
                      CursorCase{"LeftPastTheEdge", "Left Left Left", {1, 2}},
                      CursorCase{"UpPastTheEdge", "Up Up", {2, 1}},
                      CursorCase{"DownPastTheEdge", Path({2, 2}, {2, 8}) + " Down Down", {2, 8}},
                      CursorCase{"BackToTheStart", "Right Down Left Up", {2, 2}},
                      CursorCase{"LettersMoveLikeArrows", "M M P", {4, 3}}, CursorCase{"LetterK", "K", {1, 2}},
                      CursorCase{"LetterH", "H", {2, 1}},
                      CursorCase{"OtherBytesDoNothing", "Right a #0 #200 x", {3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayGame, RightAtTheLastColumnLeavesSpaceOnThatColumn) {
  Art art;
  // A counted cell opens alone, so (7, 2) must stay closed; a count of 0 would open its neighbours
  // and a mine would end the game. If no seed fits, FindSeed records a failure and returns 0, and
  // the test still runs on.
  const uint32_t seed = FindSeed(8, 8, 10, [](uint32_t, const Board& b) { return Counted(b, {8, 2}); });
  const Board board = Deal(8, 8, 10, seed);
  RunHeadless(Game(8, 8, 10), Path({2, 2}, {8, 2}) + " Right Right Space", seed);
  EXPECT_EQ(Seen(board, 8, 2), FaceOf(board.MineGrid[8][2]));
  EXPECT_EQ(Seen(board, 7, 2), "closed");
  // Opening a cell leaves its frame light grey, not the red of a cursor move.
  EXPECT_EQ(FrameColour(board, 8, 2), 7);
}

struct FlagCase {
  const char* name;
  std::string keys;
  bool flag_shows;
};

class FlagTable : public ::testing::TestWithParam<FlagCase> {};

// A flag covers any cell and guards none: the later of the two keys shows.
TEST_P(FlagTable, TheLastOfFlagAndSpaceShows) {
  Art art;
  // Cell (3, 2) is one Right from the start. Its count of 1 to 8 keeps Space from opening any
  // other cell, so the loop below can demand that the rest stay closed.
  const uint32_t seed = FindSeed(8, 8, 10, [](uint32_t, const Board& b) { return Counted(b, {3, 2}); });
  const Board board = Deal(8, 8, 10, seed);
  const auto run = RunHeadless(Game(8, 8, 10), GetParam().keys, seed);
  EXPECT_TRUE(run.end.waiting) << "the game goes on";
  EXPECT_EQ(Seen(board, 3, 2), GetParam().flag_shows ? "flag" : FaceOf(board.MineGrid[3][2]));
  for (int c = 1; c <= 8; ++c) {
    for (int r = 1; r <= 8; ++r) {
      if (Cell{c, r} != Cell{3, 2}) {
        EXPECT_EQ(Seen(board, c, r), "closed") << c << "," << r;
      }
    }
  }
  EXPECT_TRUE(NoMessage());
}

// The last case shows that Enter does not toggle: a second press leaves the flag in place.
INSTANTIATE_TEST_SUITE_P(PlayGame, FlagTable,
                         ::testing::Values(FlagCase{"EnterOnAnOpenCell", "Right Space Enter", true},
                                           FlagCase{"SpaceOnAFlaggedSafeCell", "Right Enter Space", false},
                                           FlagCase{"EnterTwice", "Right Enter Enter", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Flags count towards a win even on safe cells: the first ending wins with flags alone, the second
// with one cell opened and all others flagged.
enum class Ending { FlagEveryCell, WinningSpace, SpaceOnFlaggedMine, FirstSpaceOnMine };

struct EndCase {
  const char* name;
  Ending ending;
};

class EndTable : public ::testing::TestWithParam<EndCase> {};

// Each ending's message; the keys typed ahead of it ("a b", in the same burst
// as the last move) are thrown away and the key that ends the wait is left
// for whoever reads next.
TEST_P(EndTable, MessageThenTypedAheadKeysGoAndTheEndingKeyWaits) {
  Art art;
  const Ending ending = GetParam().ending;
  const uint32_t seed = FindSeed(8, 8, 10, [&](uint32_t, const Board& b) {
    // The losing first move needs a mine under the starting cursor. The winning Space needs a
    // target that opens alone, as the other cells must still show their flags.
    if (ending == Ending::FirstSpaceOnMine) return b.MineGrid[2][2] == CellMine;
    return Counted(b, {5, 4});
  });
  const Board board = Deal(8, 8, 10, seed);
  const Cell target = {5, 4};
  const Cell mine = *MinesOf(board).begin();
  Cell at;
  std::string keys;
  switch (ending) {
    case Ending::FlagEveryCell:
      keys = FlagAll(8, 8, {}, at);
      break;
    case Ending::WinningSpace:
      keys = FlagAll(8, 8, {target}, at);
      // On eight columns FlagAll finishes going up the last one, so at is (8, 1) and the path to
      // (5, 4) is three Left and three Down.
      keys += Path(at, target) + " Space";
      break;
    case Ending::SpaceOnFlaggedMine:
      keys = Path({2, 2}, mine) + " Enter Space";
      break;
    case Ending::FirstSpaceOnMine:
      keys = "Space";
      break;
  }
  size_t keys_left = 0;
  uint8_t waiting_key = 0;
  const auto run = RunHeadless(Game(8, 8, 10,
                                    [&] {
                                      // Count before reading, since ReadKey takes the key out of
                                      // the buffer.
                                      keys_left = platform::KeysInBuffer();
                                      waiting_key = ReadKey();
                                    }),
                               keys + " a b | Enter", seed);
  EXPECT_FALSE(run.end.waiting);
  EXPECT_EQ(keys_left, 1U);
  // 13 is the code of Enter; an "a" or "b" here would mean that the typed-ahead keys had survived.
  EXPECT_EQ(waiting_key, 13);

  const bool lost = ending == Ending::SpaceOnFlaggedMine || ending == Ending::FirstSpaceOnMine;
  if (!lost) {
    // No colour is set for it: 7 after an opening, 4 after a cursor key.
    EXPECT_TRUE(TextShown(270, 30, "YOU WIN!!!", ending == Ending::WinningSpace ? 7 : 4));
    // This is the top-left pixel of the burnt picture, which only a lost game draws.
    EXPECT_NE(Pixel(292, 57), kBurnt);
    for (int c = 1; c <= 8; ++c) {
      for (int r = 1; r <= 8; ++r) {
        const bool opened = Cell{c, r} == target && ending == Ending::WinningSpace;
        EXPECT_EQ(Seen(board, c, r), opened ? FaceOf(board.MineGrid[5][4]) : "flag") << c << "," << r;
      }
    }
    return;
  }
  // The first Space falls on the starting cell, which need not be the first mine in the set.
  const Cell hit = ending == Ending::FirstSpaceOnMine ? Cell{2, 2} : mine;
  const int x = CornerX(board, hit.first);
  const int y = CornerY(board, hit.second);
  EXPECT_TRUE(TextShown(250, 30, "YOU MUST DIE!!!", 4));
  EXPECT_TRUE(TextShown(x + 6, y + 7, "*", 4));
  // The corner pixel lies outside both the frame and the star, so it tells which picture is
  // underneath: the star is drawn over the flag or the closed cell without opening it.
  EXPECT_EQ(Pixel(x + 1, y + 1), ending == Ending::SpaceOnFlaggedMine ? kFlag : kClosed);
  // The scan goes one pixel beyond the 16 by 8 picture on each side, so a shifted or larger one
  // fails as well.
  for (int py = 56; py <= 65; ++py) {
    for (int px = 291; px <= 308; ++px) {
      const bool burnt = px >= 292 && px <= 307 && py >= 57 && py <= 64;
      EXPECT_EQ(Pixel(px, py) == kBurnt, burnt) << px << "," << py;
    }
  }
  for (const Cell& other : MinesOf(board)) {
    if (other != hit) {
      EXPECT_EQ(Seen(board, other.first, other.second), "closed") << "other mines stay hidden";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PlayGame, EndTable,
                         ::testing::Values(EndCase{"FlagEveryCell", Ending::FlagEveryCell},
                                           EndCase{"WinningSpace", Ending::WinningSpace},
                                           EndCase{"SpaceOnFlaggedMine", Ending::SpaceOnFlaggedMine},
                                           EndCase{"FirstSpaceOnMine", Ending::FirstSpaceOnMine}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayGame, EndMessageWaitsForAKey) {
  Art art;
  const uint32_t seed = FindSeed(8, 8, 10, [](uint32_t, const Board& b) { return b.MineGrid[2][2] == CellMine; });
  bool returned = false;
  // Both letters come in the same burst as the losing Space and are thrown away, so neither can
  // end the wait.
  const auto run = RunHeadless(Game(8, 8, 10, [&] { returned = true; }), "Space a b", seed);
  EXPECT_TRUE(run.end.waiting);
  EXPECT_FALSE(returned);
  EXPECT_TRUE(TextShown(250, 30, "YOU MUST DIE!!!", 4));
}

// Tab clears the screen, tiles it and deals from the next clock reading with
// the same size and mine count; the cursor is back on (2, 2), not drawn.
TEST(PlayGame, TabDealsAFreshBoardOfTheSameSize) {
  Art art;
  const uint32_t seed = FindSeed(16, 16, 40, [](uint32_t seed, const Board& first) {
    const Board second = Deal(16, 16, 40, seed + 1);
    // The first board must survive "Right Space" on (3, 2). The second must open a region of more
    // than 12 cells from (2, 2), different from what the first would open there, so that dealing
    // the old board again cannot pass.
    return first.MineGrid[3][2] != CellMine && second.MineGrid[2][2] == 0 && Uncovered(second, {2, 2}).size() > 12 &&
           Uncovered(first, {2, 2}) != Uncovered(second, {2, 2});
  });
  const Board second = Deal(16, 16, 40, seed + 1);
  auto game = [] {
    platform::InitGraphVga();
    TileBackdrop();
    // Tiling never touches row 0, so this pixel goes back to 0 only if Tab really clears the
    // screen.
    PutPixel(5, 0, 12);  // on the row the tiles leave alone
    PlayGame(16, 16, 40);
  };

  RunHeadless(game, "Right Space Tab", seed);
  EXPECT_EQ(Pixel(5, 0), 0);
  for (int c = 1; c <= 16; ++c) {
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(Seen(second, c, r), "closed") << c << "," << r;
  }
  EXPECT_EQ(FrameColour(second, 2, 2), kClosed);
  // Cell (3, 2) was framed and opened on the first board; nothing of that may remain.
  EXPECT_EQ(FrameColour(second, 3, 2), kClosed);
  EXPECT_TRUE(OnlyBackdropAround(second));

  // The whole game is replayed from its start with one more key. No cursor key follows Tab, so
  // Space acts on the cell where the new deal put the cursor.
  RunHeadless(game, "Right Space Tab | Space", seed);
  const Cells open = Uncovered(second, {2, 2});
  for (int c = 1; c <= 16; ++c) {
    for (int r = 1; r <= 16; ++r) {
      EXPECT_EQ(Seen(second, c, r), open.count({c, r}) != 0 ? FaceOf(second.MineGrid[c][r]) : "closed")
          << c << "," << r;
    }
  }
}

}  // namespace
