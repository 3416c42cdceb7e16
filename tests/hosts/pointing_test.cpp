// The shared translation of a pointer, a finger or a pad into the game's
// keys, against what a player would type for the same: cells and entries
// hit at their edges, the arrows counted by hand, the queue that paces them.
#include "hosts/pointing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/keyboard.h"

namespace platform {
namespace {

// Keys as words, to compare with a line a player would type.
std::string Words(const std::vector<PcKey>& keys) {
  std::string out;
  for (const PcKey& key : keys) {
    std::string word;
    if (key == PcKey{0, 72})
      word = "Up";
    else if (key == PcKey{0, 80})
      word = "Down";
    else if (key == PcKey{0, 75})
      word = "Left";
    else if (key == PcKey{0, 77})
      word = "Right";
    else if (key == PcKey{32, 57})
      word = "Space";
    else if (key == PcKey{13, 28})
      word = "Enter";
    else if (key == PcKey{9, 15})
      word = "Tab";
    else if (key == PcKey{27, 1})
      word = "Esc";
    else
      word = "?" + std::to_string(key.ch) + "/" + std::to_string(key.scan);
    out += (out.empty() ? "" : " ") + word;
  }
  return out;
}

Marks Menu(int choice) {
  Marks marks;
  marks.screen = Marks::Screen::Menu;
  marks.menu_choice = static_cast<int16_t>(choice);
  return marks;
}

// The 8 x 8 board: corner (239, 208), its cells covering x 239..398 and
// y 209..368.
Marks Board8(int col, int row) {
  Marks marks;
  marks.screen = Marks::Screen::Board;
  marks.cols = 8;
  marks.rows = 8;
  marks.left = 239;
  marks.top = 208;
  marks.cursor_col = static_cast<int16_t>(col);
  marks.cursor_row = static_cast<int16_t>(row);
  return marks;
}

struct PointerCase {
  const char* name;
  Marks marks;
  KeyWait how;
  int x, y;
  PointerButton button;
  const char* keys;
};

constexpr auto kLeft = PointerButton::Primary;
constexpr auto kRight = PointerButton::Secondary;

class PointerKeysTest : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerKeysTest, GiveTheKeysAPlayerWouldType) {
  const PointerCase& c = GetParam();
  EXPECT_EQ(Words(PointerKeys(c.marks, c.how, c.x, c.y, c.button)), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, PointerKeysTest,
    testing::Values(
        // Where the game waits for any key, a press anywhere is Space.
        PointerCase{"SplashPoll", Marks{}, KeyWait::Poll, 5, 5, kLeft, "Space"},
        PointerCase{"EndOfGameIdle", Board8(3, 3), KeyWait::Idle, 300, 300, kRight, "Space"},
        PointerCase{"EndOfGamePollAgain", Board8(3, 3), KeyWait::PollAgain, 300, 300, kLeft, "Space"},
        // The entry frames (230, 120)-(410, 150), (230, 175)-(410, 205),
        // (230, 235)-(410, 265), their edges included.
        PointerCase{"MarkedEntryChosen", Menu(1), KeyWait::Block, 230, 120, kLeft, "Enter"},
        PointerCase{"EntryBelow", Menu(1), KeyWait::Block, 410, 205, kLeft, "Down Enter"},
        PointerCase{"EntryTwoBelowIsOneUp", Menu(1), KeyWait::Block, 300, 265, kLeft, "Up Enter"},
        PointerCase{"EntryAboveFromThree", Menu(3), KeyWait::Block, 300, 190, kLeft, "Up Enter"},
        PointerCase{"EntryOneFromThreeIsOneDown", Menu(3), KeyWait::Block, 300, 130, kLeft, "Down Enter"},
        PointerCase{"RightButtonChoosesToo", Menu(2), KeyWait::Block, 300, 190, kRight, "Enter"},
        PointerCase{"BetweenEntries", Menu(1), KeyWait::Block, 300, 160, kLeft, ""},
        PointerCase{"LeftOfTheFrames", Menu(1), KeyWait::Block, 229, 130, kLeft, ""},
        PointerCase{"BelowTheFrames", Menu(1), KeyWait::Block, 300, 266, kLeft, ""},
        // The board: cell (c, r) covers x 239 + 20(c-1) .. +19 and
        // y 209 + 20(r-1) .. +19.
        PointerCase{"CursorCellOpens", Board8(2, 2), KeyWait::Block, 259, 229, kLeft, "Space"},
        PointerCase{"CursorCellFarCorner", Board8(2, 2), KeyWait::Block, 278, 248, kLeft, "Space"},
        PointerCase{"NextColumnMoves", Board8(2, 2), KeyWait::Block, 279, 229, kLeft, "Right"},
        PointerCase{"NextRowMoves", Board8(2, 2), KeyWait::Block, 259, 249, kLeft, "Down"},
        PointerCase{"FirstCellTopLeft", Board8(2, 2), KeyWait::Block, 239, 209, kLeft, "Left Up"},
        PointerCase{"AboveTheFirstRow", Board8(2, 2), KeyWait::Block, 239, 208, kLeft, ""},
        PointerCase{"LeftOfTheBoard", Board8(2, 2), KeyWait::Block, 238, 220, kLeft, ""},
        PointerCase{"LastCell", Board8(2, 2), KeyWait::Block, 398, 368, kLeft,
                    "Right Right Right Right Right Right Down Down Down Down Down Down"},
        PointerCase{"RightOfTheBoard", Board8(2, 2), KeyWait::Block, 399, 368, kLeft, ""},
        PointerCase{"BelowTheBoard", Board8(2, 2), KeyWait::Block, 398, 369, kLeft, ""},
        PointerCase{"FlagHere", Board8(5, 5), KeyWait::Block, 329, 299, kRight, "Enter"},
        PointerCase{"FlagThereMovesFirst", Board8(5, 5), KeyWait::Block, 309, 279, kRight, "Left Up Enter"},
        // Nothing to point at while the game reads keys.
        PointerCase{"OtherScreenRead", Marks{}, KeyWait::Block, 300, 300, kLeft, ""}),
    [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

struct PadCase {
  const char* name;
  Marks marks;
  KeyWait how;
  PadAction action;
  const char* keys;
};

class PadKeysTest : public testing::TestWithParam<PadCase> {};

TEST_P(PadKeysTest, GiveTheKeysAPlayerWouldType) {
  const PadCase& c = GetParam();
  EXPECT_EQ(Words(PadKeys(c.marks, c.how, c.action)), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, PadKeysTest,
    testing::Values(PadCase{"UpOnBoard", Board8(2, 2), KeyWait::Block, PadAction::Up, "Up"},
                    PadCase{"DownInMenu", Menu(1), KeyWait::Block, PadAction::Down, "Down"},
                    PadCase{"LeftOnBoard", Board8(2, 2), KeyWait::Block, PadAction::Left, "Left"},
                    PadCase{"RightOnBoard", Board8(2, 2), KeyWait::Block, PadAction::Right, "Right"},
                    PadCase{"OpenOnBoard", Board8(2, 2), KeyWait::Block, PadAction::Open, "Space"},
                    PadCase{"OpenInMenuChooses", Menu(2), KeyWait::Block, PadAction::Open, "Enter"},
                    PadCase{"FlagOnBoard", Board8(2, 2), KeyWait::Block, PadAction::Flag, "Enter"},
                    PadCase{"FlagInMenuIsNothing", Menu(2), KeyWait::Block, PadAction::Flag, ""},
                    PadCase{"DealAgain", Board8(2, 2), KeyWait::Block, PadAction::DealAgain, "Tab"},
                    PadCase{"Back", Menu(2), KeyWait::Block, PadAction::Back, "Esc"},
                    PadCase{"AnyWhileWaiting", Board8(2, 2), KeyWait::Poll, PadAction::Back, "Space"}),
    [](const testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

// A held direction: once at the press, again 400 ms later, then every 120.
TEST(PadRepeat, FiresAtThePressThenAfterTheDelayThenSteadily) {
  PadRepeat repeat;
  EXPECT_EQ(repeat.MsToNext(1000), -1);
  EXPECT_EQ(repeat.Update(true, PadAction::Right, 1000), 1);
  EXPECT_EQ(repeat.MsToNext(1000), 400);
  EXPECT_EQ(repeat.Update(true, PadAction::Right, 1399), 0);
  EXPECT_EQ(repeat.Update(true, PadAction::Right, 1400), 1);
  EXPECT_EQ(repeat.Update(true, PadAction::Right, 1519), 0);
  // 1520, 1640 and 1760 are due by 1800.
  EXPECT_EQ(repeat.Update(true, PadAction::Right, 1800), 3);
  EXPECT_EQ(repeat.MsToNext(1800), 80);
  // Another direction is a new press; letting go stops it.
  EXPECT_EQ(repeat.Update(true, PadAction::Down, 1810), 1);
  EXPECT_EQ(repeat.Update(false, PadAction::Down, 1820), 0);
  EXPECT_EQ(repeat.MsToNext(1820), -1);
  EXPECT_EQ(repeat.Update(true, PadAction::Down, 1830), 1);
}

// The clock's wrap-around between two looks keeps the repeat's pace.
TEST(PadRepeat, KeepsItsPaceAcrossTheClocksWrap) {
  PadRepeat repeat;
  EXPECT_EQ(repeat.Update(true, PadAction::Up, 0xFFFFFF00U), 1);
  EXPECT_EQ(repeat.Update(true, PadAction::Up, 0xFFFFFF00U + 399), 0);
  EXPECT_EQ(repeat.Update(true, PadAction::Up, 0xFFFFFF00U + 400), 1);  // past the wrap
}

TEST(StickDirection, TheAxisThatGoesFurtherPastTheThreshold) {
  PadAction direction = PadAction::Open;
  EXPECT_FALSE(StickDirection(15999, -15999, direction));
  ASSERT_TRUE(StickDirection(16000, 0, direction));
  EXPECT_EQ(direction, PadAction::Right);
  ASSERT_TRUE(StickDirection(-20000, 25000, direction));
  EXPECT_EQ(direction, PadAction::Down);
  ASSERT_TRUE(StickDirection(-32768, -30000, direction));
  EXPECT_EQ(direction, PadAction::Left);
  ASSERT_TRUE(StickDirection(100, -32768, direction));
  EXPECT_EQ(direction, PadAction::Up);
}

std::string BufferWords() {
  std::vector<PcKey> keys;
  for (size_t i = 0; i < KeysInBuffer(); ++i) keys.push_back({KeyInBuffer(i).ch, KeyInBuffer(i).scan});
  return Words(keys);
}

class PacedKeysTest : public testing::Test {
 protected:
  void SetUp() override { DropWaitingKeys(); }
  void TearDown() override { DropWaitingKeys(); }
};

// Keys past the buffer's 15 wait for later reads; a new press is made from
// where the queued keys will leave the cursor.
TEST_F(PacedKeysTest, FillTheBufferAtEachReadAndProjectTheCursor) {
  Marks board;
  board.screen = Marks::Screen::Board;
  board.cols = 30;
  board.rows = 16;
  board.left = 19;
  board.top = 128;
  board.cursor_col = 2;
  board.cursor_row = 2;
  PacedKeys paced;
  // Cell (30, 16): 28 Right and 14 Down.
  paced.Add(PointerKeys(board, KeyWait::Block, 19 + 20 * 29, 128 + 20 * 15 + 1, PointerButton::Primary), board,
            KeyWait::Block);
  paced.Feed(board, KeyWait::Block);
  EXPECT_EQ(BufferWords(), "Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right");
  // What the game would have done with them: the cursor 15 to the right.
  DropWaitingKeys();
  board.cursor_col = 17;
  const Marks projected = paced.Projected(board);
  EXPECT_EQ(projected.cursor_col, 30);
  EXPECT_EQ(projected.cursor_row, 16);
  // A second click on (30, 16) while the rest still waits is Space.
  EXPECT_EQ(Words(PointerKeys(projected, KeyWait::Block, 19 + 20 * 29, 128 + 20 * 15 + 1, PointerButton::Primary)),
            "Space");
  paced.Feed(board, KeyWait::Block);
  EXPECT_EQ(KeysInBuffer(), 15U);
  DropWaitingKeys();
  paced.Feed(board, KeyWait::Block);
  EXPECT_EQ(BufferWords(), "Down Down Down Down Down Down Down Down Down Down Down Down");
  EXPECT_TRUE(paced.empty());
}

// Keys made for a board whose game has ended (the game only waits for a
// key now) or for a menu that has closed are dropped, not fed on.
TEST_F(PacedKeysTest, AreDroppedWhenTheScreenTheyWereForIsGone) {
  const Marks board = Board8(2, 2);
  const std::vector<PcKey> twenty(20, PcKey{0, 77});
  PacedKeys paced;
  paced.Add(twenty, board, KeyWait::Block);
  paced.Feed(board, KeyWait::Block);
  DropWaitingKeys();
  paced.Feed(board, KeyWait::Poll);
  EXPECT_EQ(KeysInBuffer(), 0U);
  EXPECT_TRUE(paced.empty());

  paced.Add(twenty, Menu(1), KeyWait::Block);
  paced.Feed(Menu(1), KeyWait::Block);
  DropWaitingKeys();
  paced.Feed(board, KeyWait::Block);
  EXPECT_EQ(KeysInBuffer(), 0U);
  EXPECT_TRUE(paced.empty());
}

// A menu's Enter or a Space on the board leaves a screen the queue can't
// foresee: a press made after it gives nothing until the game reads on.
TEST_F(PacedKeysTest, ForeseeNothingPastAChoiceOrAnOpening) {
  PacedKeys paced;
  paced.Add({{0, 80}, {0, 80}}, Menu(1), KeyWait::Block);
  EXPECT_EQ(paced.Projected(Menu(1)).menu_choice, 3);
  paced.Add({{13, 28}}, Menu(1), KeyWait::Block);
  EXPECT_EQ(paced.Projected(Menu(1)).screen, Marks::Screen::Other);

  PacedKeys on_board;
  on_board.Add({{0, 72}, {0, 75}, {0, 75}}, Board8(2, 2), KeyWait::Block);
  const Marks moved = on_board.Projected(Board8(2, 2));
  EXPECT_EQ(moved.cursor_col, 1);  // stopped at the edge, as the game stops it
  EXPECT_EQ(moved.cursor_row, 1);
  on_board.Add({{32, 57}}, Board8(2, 2), KeyWait::Block);
  EXPECT_EQ(on_board.Projected(Board8(2, 2)).screen, Marks::Screen::Other);
}

}  // namespace
}  // namespace platform
