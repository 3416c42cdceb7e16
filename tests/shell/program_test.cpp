// The whole program through the replay runner's code: the splash, both
// menus, the help page, games started and ended, the closing screen and the
// ways the program ends. Every picture is a small solid block of its own
// colour, so the screen tells which picture shows where.
#include <gtest/gtest.h>

#include "app/replay/replay.h"
#include "dos/console.h"
#include "minefield/board.h"
#include "minefield/play_helpers.h"
#include "support/test_support.h"

using test_support::Pixel;
using test_support::TextRow;

namespace {

// Screen colours of the test pictures (picture index -> screen colour).
constexpr uint8_t kBackdrop = 8;   // index 8
constexpr uint8_t kMainMenu = 1;   // index 4
constexpr uint8_t kLevelMenu = 3;  // index 6
constexpr uint8_t kHelp = 5;       // index 5

class Program : public ::testing::Test {
 protected:
  void SetUp() override { test_support::WriteSolidArt(art_); }

  replay::Result Play(const std::string& keys, uint32_t seed = 0, bool no_graphics = false) {
    replay::Options options;
    options.art_dir = art_.path().string();
    std::string error;
    auto played = platform::ParseKeyScript(keys, error);
    EXPECT_TRUE(played.has_value()) << keys << ": " << error;
    if (played) options.played = std::move(*played);
    options.seed = seed;
    options.no_graphics = no_graphics;
    replay::Result result = replay::Run(options);
    return result;
  }

  test_support::TempDir art_;
};

// The colour on the top edge of an entry's frame.
uint8_t Frame(int entry) {
  static const int kTop[3] = {120, 175, 235};
  return Pixel(320, kTop[entry - 1]);
}

std::vector<uint8_t> Frames() { return {Frame(1), Frame(2), Frame(3)}; }

// Inside the menu picture but clear of every frame: which menu shows.
uint8_t MenuShown() { return Pixel(300, 110); }

struct MenuCase {
  const char* name;
  const char* keys;
  uint8_t menu;                 // the menu showing when the keys run out
  std::vector<uint8_t> frames;  // entries 1..3
  uint8_t outside;              // a pixel outside the panel: backdrop or black
};

class MenuTable : public Program, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTable, ShowsMenuAndFrames) {
  const MenuCase& c = GetParam();
  const auto result = Play(c.keys);
  ASSERT_TRUE(result.end.waiting) << result.standard_output;
  EXPECT_EQ(MenuShown(), c.menu);
  EXPECT_EQ(Frames(), c.frames);
  EXPECT_EQ(Pixel(10, 400), c.outside);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuTable,
    ::testing::Values(
        // Only the red frame of entry 1 until the first key that is not Enter.
        MenuCase{"FirstDrawnWithEntryOneAlone", "x", kMainMenu, {4, kMainMenu, kMainMenu}, kBackdrop},
        MenuCase{"UpOnEntryOneMarksThree", "x | Up", kMainMenu, {2, 2, 4}, kBackdrop},
        MenuCase{"DownOnEntryThreeMarksOne", "x | Up Down", kMainMenu, {4, 2, 2}, kBackdrop},
        MenuCase{"CapitalHAndPMoveLikeArrows", "x | H P P", kMainMenu, {2, 4, 2}, kBackdrop},
        MenuCase{"KMAndSideArrowsOnlyRedraw", "x | K M Left Right", kMainMenu, {4, 2, 2}, kBackdrop},
        MenuCase{"EnterOnEntryOneOpensLevelMenu", "x | Enter", kLevelMenu, {4, kLevelMenu, kLevelMenu}, kBackdrop},
        MenuCase{"EscOnEntryOneOpensLevelMenu", "x | Esc", kLevelMenu, {4, kLevelMenu, kLevelMenu}, kBackdrop},
        MenuCase{"LevelMenuMovesItsOwnMark", "x | Enter | Up", kLevelMenu, {2, 2, 4}, kBackdrop},
        // Esc in the level menu: the main menu, entry 1 marked, over it.
        MenuCase{
            "EscInLevelMenuBackToMainMenu", "x | Enter | Down Esc", kMainMenu, {4, kMainMenu, kMainMenu}, kBackdrop},
        // The key that ends the help page is the main menu's first key.
        MenuCase{"EnterAfterHelpOpensLevelMenu", "x | Down Enter | Enter", kLevelMenu, {4, kLevelMenu, kLevelMenu}, 0},
        MenuCase{"DownAfterHelpMarksEntryTwo", "x | Down Enter | Down", kMainMenu, {2, 4, 2}, 0},
        // After a game the main menu stands on a black screen.
        MenuCase{"AfterAbandonedGameOnBlack", "x | Enter | Enter | Esc", kMainMenu, {4, kMainMenu, kMainMenu}, 0},
        // The splash drains its whole burst, both bytes of the arrow included.
        MenuCase{"SplashDrainsWholeBurst", "Down x Up Down | Up", kMainMenu, {2, 2, 4}, kBackdrop}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, SplashShowsLogoOverBackdropUntilAKey) {
  const auto result = Play("");
  EXPECT_TRUE(result.end.waiting);
  EXPECT_EQ(Pixel(123, 61), 15);  // the logo's top-left pixel lands one row below y
  EXPECT_EQ(Pixel(123, 60), kBackdrop);
  EXPECT_EQ(Pixel(0, 1), kBackdrop);
  EXPECT_EQ(Pixel(0, 0), 0);  // a picture drawn at y = 0 never covers row 0
}

TEST_F(Program, HelpPageShowsOnClearedScreen) {
  const auto result = Play("x | Down Enter");
  EXPECT_TRUE(result.end.waiting);
  EXPECT_EQ(Pixel(0, 101), kHelp);
  EXPECT_EQ(Pixel(0, 100), 0);
  EXPECT_EQ(Pixel(320, 400), 0);
}

TEST_F(Program, EscOnEntryTwoShowsHelpPage) {
  Play("x | Down Esc");
  EXPECT_EQ(Pixel(0, 101), kHelp);
}

// A seed whose first board has a mine at column 2, row 2, where the cursor starts.
uint32_t SeedWithMineAtCursor() {
  return play::FindSeed(8, 8, 10, [](uint32_t, const Board& board) { return board.MineGrid[2][2] == CellMine; });
}

TEST_F(Program, KeyThatEndsALostGameGoesToMainMenuAndTypedAheadKeysAreDropped) {
  // The splash reads no clock, so the game's first deal is reading 0.
  const uint32_t seed = SeedWithMineAtCursor();
  const auto result = Play("x | Enter | Enter | Space Down Down | Up", seed);
  ASSERT_TRUE(result.end.waiting);
  EXPECT_EQ(MenuShown(), kMainMenu);
  EXPECT_EQ(Frames(), (std::vector<uint8_t>{2, 2, 4}));  // Up alone reached the menu
  EXPECT_EQ(Pixel(10, 400), 0);
}

struct ClosingCase {
  const char* name;
  const char* keys;
};

class ClosingTable : public Program, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingTable, ClosingScreenScrollsToItsFinalRowsAndEndsWithStatusZero) {
  const auto result = Play(GetParam().keys);
  ASSERT_FALSE(result.end.waiting);
  EXPECT_EQ(result.end.status, 0);
  EXPECT_FALSE(platform::Screen.open);
  // Lines 1..16 in rows 1..16, row 17 empty, line 17 in row 18, rows 19 and 20 empty.
  EXPECT_EQ(TextRow(0).substr(21, 3), "\xDC\xDC\xDC");
  EXPECT_EQ(TextRow(7).substr(21, 3), "\xDF\xDF\xDF");
  EXPECT_EQ(TextRow(9).substr(16, 2), "\xB1\xB1");
  EXPECT_EQ(TextRow(10).substr(16, 33), "\xB1The  best  games a Man can get \xB1");
  EXPECT_EQ(TextRow(13), TextRow(9));
  EXPECT_EQ(TextRow(15).substr(0, 4), "\xA5\xE1\xAB\xA8");  // "если"
  EXPECT_EQ(TextRow(16), std::string(80, ' '));
  EXPECT_NE(TextRow(17), std::string(80, ' '));
  EXPECT_EQ(TextRow(18), std::string(80, ' '));
  EXPECT_EQ(TextRow(19), std::string(80, ' '));
  EXPECT_EQ(platform::Console.cursor_col, 0);
  EXPECT_EQ(platform::Console.cursor_row, 19);
  for (int row = 0; row < 20; ++row) EXPECT_EQ(platform::Console.cells[row][0].attr, 0x0E) << row;
  EXPECT_EQ(platform::Console.cells[20][0].attr, 0x07);  // below the window: untouched
}

INSTANTIATE_TEST_SUITE_P(Closing, ClosingTable,
                         ::testing::Values(ClosingCase{"Enter", "x | Up Enter | q"},
                                           ClosingCase{"Esc", "x | Up Esc | q"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, ClosingLinesHaveTheirExactWidths) {
  Play("x | Up Enter");
  // Row widths up to the last non-space character cannot show trailing
  // spaces, so the widths of lines 16 and 17 are proved by the scrolling
  // above; here the visible parts of the others.
  auto used = [](int row) {
    const std::string text = TextRow(row);
    return text.find_last_not_of(' ') + 1;
  };
  EXPECT_EQ(used(0), 45U);  // 21 spaces and 24 characters of banner
  EXPECT_EQ(used(1), 44U);  // 22 spaces and 22 characters
  EXPECT_EQ(used(14), 79U);
  EXPECT_EQ(used(15), 80U);
  EXPECT_EQ(used(17), 80U);
}

// Ctrl-Break writes "^C" and a line break at the cursor, inside the text
// window of the moment: the whole screen during the splash, the 10 x 1
// window that the splash leaves (where the line break scrolls "^C" away),
// the closing screen's 80 x 20.
struct BreakCase {
  const char* name;
  const char* keys;
  bool graphics_open;
  int caret_row;  // the row that starts with "^C", -1 for none
  int cursor_col, cursor_row;
};

class BreakTable : public Program, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTable, CtrlBreakEndsWithStatus255AndCaretCInTheWindow) {
  const BreakCase& c = GetParam();
  const auto result = Play(c.keys, SeedWithMineAtCursor() + 1);
  EXPECT_FALSE(result.end.waiting);
  EXPECT_EQ(result.end.status, 255);
  EXPECT_EQ(platform::Screen.open, c.graphics_open);
  for (int row = 0; row < kTextRows; ++row) {
    if (row == c.caret_row) {
      EXPECT_EQ(TextRow(row).substr(0, 3), "^C ") << "row " << row;
    } else {
      EXPECT_NE(TextRow(row).substr(0, 2), "^C") << "row " << row;
    }
  }
  EXPECT_EQ(platform::Console.cursor_col, c.cursor_col);
  EXPECT_EQ(platform::Console.cursor_row, c.cursor_row);
}

INSTANTIATE_TEST_SUITE_P(Break, BreakTable,
                         ::testing::Values(BreakCase{"DuringSplash", "Break", true, 0, 0, 1},
                                           BreakCase{"InMenu", "x | Down Break", true, -1, 0, 0},
                                           BreakCase{"InGame", "x | Enter | Enter | Right Break", true, -1, 0, 0},
                                           BreakCase{"DuringClosingWait", "x | Up Enter | Break", false, 18, 0, 19}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, NoGraphicsEndsWithStatusOneAndTheMessage) {
  const auto result = Play("x", 0, /*no_graphics=*/true);
  EXPECT_EQ(result.end.status, 1);
  EXPECT_EQ(TextRow(0).substr(0, 51), "BGI Error: Graphics not initialized (use InitGraph)");
  EXPECT_EQ(result.standard_output, "");
}

TEST_F(Program, DamagedPictureMidGameEndsWithError100) {
  auto cell = test_support::SolidPicture(20, 20, 7);
  cell.resize(cell.size() - 30);  // the file ends inside the pixel data
  art_.Write("KLETKA.vlk", cell);
  const auto result = Play("x | Enter | Enter");
  EXPECT_EQ(result.end.status, 100);
  EXPECT_EQ(result.standard_output.rfind("Runtime error 100 at ", 0), 0U) << result.standard_output;
  EXPECT_TRUE(platform::Screen.open);  // graphics stays on
}

}  // namespace
