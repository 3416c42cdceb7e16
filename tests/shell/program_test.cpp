// The whole program through the replay runner's code: the splash, both
// menus, the help page, games started and ended, the closing screen and the
// ways the program ends. Every picture is a small solid block of its own
// colour, so the screen tells which picture shows where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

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
  void SetUp() override {
    art_.Write("bomb.vlk", test_support::SolidPicture(40, 40, 8));
    art_.Write("kelvarn.vlk", test_support::SolidPicture(100, 50, 15));
    // Covers the three entry frames, so a frame not yet drawn shows the picture.
    art_.Write("menu.vlk", test_support::SolidPicture(221, 170, 4));
    art_.Write("menu2.vlk", test_support::SolidPicture(221, 170, 6));
    art_.Write("help.vlk", test_support::SolidPicture(64, 32, 5));
    art_.Write("PANEL.vlk", test_support::SolidPicture(640, 20, 14));
    for (const char* cell : {"KLETKA.vlk", "OPCLET.vlk", "mina.vlk"})
      art_.Write(cell, test_support::SolidPicture(20, 20, 7));
    art_.Write("POPAL.vlk", test_support::SolidPicture(20, 20, 11));
  }

  replay::Result Play(const std::string& keys, uint32_t seed = 0, bool no_graphics = false) {
    replay::Options options;
    options.art_dir = art_.path().string();
    options.keys = keys;
    options.seed = seed;
    options.no_graphics = no_graphics;
    return replay::Run(options);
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

// The binary itself: its arguments, the files it writes and its exit status.
// redirect applies to the runner's standard output after its standard error
// has gone to the pipe.
int RunBinary(const std::string& args, std::string* output = nullptr, const std::string& redirect = "") {
  const std::string command = std::string(MINEFIELD_REPLAY_BINARY) + " " + args + " 2>&1 " + redirect;
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WEXITSTATUS(status);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Program, BinaryWritesScreenConsoleReportAndFrames) {
  const auto out = art_.path() / "out";
  std::filesystem::create_directory(out);
  const std::string args = "--art " + art_.path().string() + " --seed 5 --keys 'x | Up Enter |' --screen " +
                           (out / "s.png").string() + " --frames " + (out / "f").string() + " --console " +
                           (out / "c.txt").string() + " --report " + (out / "r.txt").string();
  EXPECT_EQ(RunBinary(args), 0);
  EXPECT_EQ(ReadFile(out / "r.txt"), "end=waiting\ngraphics=closed\ncolor=4\n");
  const std::string console = ReadFile(out / "c.txt");
  EXPECT_NE(console.find("\ncursor=1,20\n"), std::string::npos);
  EXPECT_NE(console.find("если у тебя"), std::string::npos);  // shown as UTF-8
  EXPECT_EQ(ReadFile(out / "s.png").substr(1, 3), "PNG");
  // Waits with graphics open: the splash, and the main menu.
  EXPECT_TRUE(std::filesystem::exists(out / "f" / "0002.png"));
  EXPECT_FALSE(std::filesystem::exists(out / "f" / "0003.png"));
}

TEST_F(Program, BinaryReportsExitStatusAndPassesStandardOutput) {
  auto cell = test_support::SolidPicture(20, 20, 7);
  cell.resize(100);
  art_.Write("KLETKA.vlk", cell);
  const auto report = art_.path() / "r.txt";
  std::string output;
  EXPECT_EQ(
      RunBinary("--art " + art_.path().string() + " --keys 'x | Enter | Enter' --report " + report.string(), &output),
      0);
  EXPECT_EQ(output.rfind("Runtime error 100 at ", 0), 0U) << output;
  EXPECT_EQ(ReadFile(report), "end=exit\nstatus=100\ngraphics=open\ncolor=4\n");
}

TEST_F(Program, BinaryRefusesArgumentsItCannotUse) {
  for (const char* args : {"--bogus", "--seed", "--seed x", "--keys 'Enterr'", "--art /nonexistent-folder",
                           "--console /nonexistent-folder/c.txt", "--frames /proc/frames"}) {
    std::string output;
    EXPECT_EQ(RunBinary(args, &output), 2) << args;
    EXPECT_EQ(output.rfind("minefield-replay: ", 0), 0U) << args << ": " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  }
}

// Asked for help, the runner prints its usage on standard output with
// status 0; given nothing to run, a line on standard error with status 2.
struct UsageCase {
  const char* name;
  const char* args;
  const char* redirect;  // which stream is read: the other goes
  int status;
  const char* starts;  // what the text read starts with
};

class Usage : public Program, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(Usage, IsShownWhereAndWithTheStatusAsked) {
  std::string said;
  EXPECT_EQ(RunBinary(GetParam().args, &said, GetParam().redirect), GetParam().status) << said;
  EXPECT_EQ(said.rfind(GetParam().starts, 0), 0U) << said;
  if (GetParam().status == 0) {
    for (const char* option : {"--session FILE", "--keys SCRIPT", "--help", "--version"}) {
      EXPECT_NE(said.find(option), std::string::npos) << option;
    }
  } else {
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binary, Usage,
    ::testing::Values(
        UsageCase{"Help", "--help", "2>/dev/null", 0, "Usage: minefield-replay [OPTION]..."},
        UsageCase{"HelpWithMoreAfterIt", "--help --bogus", "2>/dev/null", 0, "Usage: minefield-replay"},
        UsageCase{"HelpWithAValue", "--help=yes", ">/dev/null", 2, "minefield-replay: --help takes no value"},
        UsageCase{"NoArguments", "", ">/dev/null", 2, "usage: minefield-replay [OPTION]... (try --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A session's bytes in the runner's message reach the terminal as printable
// text, and a long word only in part.
TEST_F(Program, BinaryEchoesNoControlByteOfASession) {
  const auto session = art_.path() / "s";
  std::ofstream(session, std::ios::binary)
      << "minefield session 0.0.1\x1b[2J\x1b]0;owned\x07" << std::string(1 << 20, 'x') << "\n";
  std::string said;
  EXPECT_EQ(RunBinary("--session " + session.string(), &said), 2);
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_NE(said.find("\\x1b[2J\\x1b]0;owned\\x07xxx"), std::string::npos) << said;
  EXPECT_LT(said.size(), 400U);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Text that came from a file (a session's start, its path, a picture's name)
// reaches the terminal as printable bytes, the others as \xNN, in every
// message and list that shows it.
struct FileTextCase {
  const char* name;
  const char* file_name;  // of the session, in the test's folder
  const char* session;
  const char* args;  // before the session's path
  const char* shown;
};

class FileText : public Program, public ::testing::WithParamInterface<FileTextCase> {};

TEST_P(FileText, ReachesTheTerminalAsPrintableBytes) {
  const FileTextCase& c = GetParam();
  const auto session = art_.path() / c.file_name;
  std::ofstream(session, std::ios::binary) << c.session;
  std::string said;
  RunBinary("--art " + art_.path().string() + " " + c.args + " '" + session.string() + "'", &said);
  for (const char byte : said) {
    EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << "a control byte in: " << said;
  }
  EXPECT_NE(said.find(c.shown), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Binary, FileText,
    ::testing::Values(
        FileTextCase{"SummaryOfAStart", "s",
                     "minefield session format 2.0\nstarted \x1b]0;PWNED\x07\x1b[31m2026-01-01T00:00:00+0000\n1 x\n",
                     "--summary", R"(\x1b]0;PWNED\x07\x1b[31m2026)"},
        FileTextCase{"SummaryOfAPath", "s\x1b[31m\\", "minefield session format 2.0\n1 x\n", "--summary",
                     R"(s\x1b[31m\\)"},
        FileTextCase{"APathThatCantBeRead", "s\x1b[31m", "not a session\n", "--summary", R"(s\x1b[31m)"},
        FileTextCase{"OtherPicturesNamed", "s",
                     "minefield session format 2.0\npicture \x1b]0;PWNED\x07.vlk "
                     "xxh128:00000000000000000000000000000000\n1 x\n",
                     "--verify --session", R"(\x1b]0;PWNED\x07.vlk)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Output that can't be had or is lost: the runner says so in one line and
// exits 2; refused outputs are refused before anything is written.
struct LostOutputCase {
  const char* name;
  const char* outputs;   // with OUT for the test's output folder
  const char* redirect;  // of standard output
  int status;
};

class LostOutput : public Program, public ::testing::WithParamInterface<LostOutputCase> {};

TEST_P(LostOutput, IsToldAndEndsWithStatus2) {
  // A run-time error gives the program a line of standard output.
  auto cell = test_support::SolidPicture(20, 20, 7);
  cell.resize(100);
  art_.Write("KLETKA.vlk", cell);
  const auto out = art_.path() / "out";
  std::filesystem::create_directory(out);
  std::string outputs = GetParam().outputs;
  for (size_t at; (at = outputs.find("OUT")) != std::string::npos;) outputs.replace(at, 3, out.string());
  // A pipe that nobody reads any more, for "BROKEN".
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);
  std::string redirect = GetParam().redirect;
  if (redirect == "BROKEN") redirect = ">&" + std::to_string(pipe_ends[1]);
  std::string said;
  const int status =
      RunBinary("--art " + art_.path().string() + " --keys 'x | Enter | Enter' " + outputs, &said, redirect);
  close(pipe_ends[1]);
  EXPECT_EQ(status, GetParam().status) << said;
  if (GetParam().status == 0) {
    EXPECT_EQ(said, "");
    return;
  }
  EXPECT_EQ(said.rfind("minefield-replay: ", 0), 0U) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  if (std::string(GetParam().redirect).empty()) {
    EXPECT_TRUE(std::filesystem::is_empty(out)) << "written before the refusal";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binary, LostOutput,
    ::testing::Values(LostOutputCase{"ScreenAndConsoleOnOnePath", "--screen OUT/s.out --console OUT/s.out", "", 2},
                      LostOutputCase{"ConsoleAndReportOnOnePathSpelledTwoWays",
                                     "--console OUT/r.txt --report OUT/../out/r.txt", "", 2},
                      LostOutputCase{"ScreenOnTheFramesFolder", "--frames OUT/f --screen OUT/f", "", 2},
                      LostOutputCase{"ScreenOnAFrame", "--screen OUT/f/0002.png --frames OUT/f", "", 2},
                      LostOutputCase{"LaterOutputCannotBeWritten",
                                     "--screen OUT/left.png --console /nonexistent-folder/x", "", 2},
                      LostOutputCase{"StandardOutputFull", "--report OUT/r.txt", ">/dev/full", 2},
                      LostOutputCase{"StandardOutputClosed", "--report OUT/r.txt", ">&-", 2},
                      LostOutputCase{"StandardOutputABrokenPipe", "--report OUT/r.txt", "BROKEN", 2},
                      LostOutputCase{"AllWritten", "--report OUT/r.txt", ">/dev/null", 0},
                      // A device takes every output given to it, as before.
                      LostOutputCase{"OutputsIntoOneDevice",
                                     "--screen /dev/null --console /dev/null --report /dev/null", ">/dev/null", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the runner writes on standard output (a summary's list, a
// printed command, its help), lost on the way is told, status 2, however
// much of it went before the loss.
struct LostListCase {
  const char* name;
  const char* args;      // SESSIONS: many sessions' paths, LONG: a long session
  const char* redirect;  // BROKEN: a pipe nobody reads
};

class LostList : public Program, public ::testing::WithParamInterface<LostListCase> {};

TEST_P(LostList, IsToldWithStatus2) {
  std::string sessions;
  for (int i = 0; i < 200; ++i) {
    const auto path = art_.path() / std::string("s").append(std::to_string(i));
    std::ofstream(path) << "minefield session format 2.0\nstarted 2026-01-01T00:00:00+0000\n1 x\n";
    sessions.append(" ").append(path.string());
  }
  std::string long_keys = "minefield session format 2.0\n1 x\n";
  for (int i = 0; i < 30000; ++i) long_keys += "1 Right\n";
  std::ofstream(art_.path() / "long") << long_keys;
  std::string args = GetParam().args;
  if (const size_t at = args.find("SESSIONS"); at != std::string::npos) args.replace(at, 8, sessions);
  if (const size_t at = args.find("LONG"); at != std::string::npos) args.replace(at, 4, (art_.path() / "long").string());
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);
  std::string redirect = GetParam().redirect;
  if (redirect == "BROKEN") redirect = ">&" + std::to_string(pipe_ends[1]);
  std::string said;
  const int status = RunBinary("--art " + art_.path().string() + " " + args, &said, redirect);
  close(pipe_ends[1]);
  EXPECT_EQ(status, 2) << said;
  EXPECT_NE(said.find("minefield-replay: cannot write the standard output"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Binary, LostList,
                         ::testing::Values(LostListCase{"SummaryIntoAFullDisk", "--summary SESSIONS", ">/dev/full"},
                                           LostListCase{"SummaryIntoABrokenPipe", "--summary SESSIONS", "BROKEN"},
                                           LostListCase{"LongCommandIntoAFullDisk", "--session LONG --print-command",
                                                        ">/dev/full"},
                                           LostListCase{"HelpIntoABrokenPipe", "--help", "BROKEN"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the runner refuses, with its reason: --summary with options it
// would ignore (and no file made for them); a keys file that can't be read;
// a long session's files beside a session that is no file of its own.
struct RefusalCase {
  const char* name;
  const char* args;      // HERE: the test's folder
  const char* input;     // standard input, when not empty: a long session
  const char* says;      // in the one line
  const char* not_made;  // a file that must not be there afterwards
};

class Refusal : public Program, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, IsOneLineWithItsReason) {
  const RefusalCase& c = GetParam();
  std::string long_keys = "minefield session format 2.0\n1 x\n";
  for (int i = 0; i < 30000; ++i) long_keys += "1 Right\n";
  std::ofstream(art_.path() / "long") << long_keys;
  std::ofstream(art_.path() / "s") << "minefield session format 2.0\n1 x\n";
  const std::string here = art_.path().string();
  std::string args = c.args;
  for (size_t at; (at = args.find("HERE")) != std::string::npos;) args.replace(at, 4, here);
  std::string said;
  const std::string redirect = c.input[0] != '\0' ? std::string("<") + here + "/" + c.input : "";
  EXPECT_EQ(RunBinary(args, &said, redirect), 2) << said;
  EXPECT_EQ(said.rfind("minefield-replay: ", 0), 0U) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
  std::string not_made = c.not_made;
  for (size_t at; (at = not_made.find("HERE")) != std::string::npos;) not_made.replace(at, 4, here);
  if (!not_made.empty()) {
    EXPECT_FALSE(std::filesystem::exists(not_made)) << not_made;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binary, Refusal,
    ::testing::Values(
        RefusalCase{"SummaryWithAnOutput", "--report HERE/r.txt --summary HERE/s", "", "only --art goes with it",
                    "HERE/r.txt"},
        RefusalCase{"SummaryWithASession", "--session HERE/s --summary HERE/s", "", "only --art goes with it", ""},
        RefusalCase{"SummaryWithPrintCommand", "--print-command --summary HERE/s", "", "only --art goes with it", ""},
        RefusalCase{"KeysFileMissing", "--keys-file HERE/none", "", "No such file or directory", ""},
        RefusalCase{"KeysFileAFolder", "--keys-file HERE", "", "Is a directory", ""},
        RefusalCase{"ClockFileMissing", "--clock-file HERE/none", "", "No such file or directory", ""},
        RefusalCase{"LongSessionFromStandardInput", "--session /dev/stdin --print-command", "long",
                    "not a file to put them beside", "/dev/stdin.keys"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
