// The closing screen as the terminal shows it: below what the terminal held, the cursor, drawn again.
#include "hosts/sdl/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "pc/vga_palette.h"

namespace {

using platform::TextScreenForTerminal;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

platform::TextScreen BlankConsole() {
  platform::TextScreen console{};
  for (auto& row : console.cells) {
    for (platform::TextCell& cell : row) cell = {' ', 0x07};
  }
  return console;
}

void Put(platform::TextScreen& console, int row, int col, const std::string& bytes, uint8_t attr) {
  for (const char ch : bytes) console.cells[row][col++] = {static_cast<uint8_t>(ch), attr};
}

// The closing screen's shape: text in yellow down to row 18, two empty rows,
// the cursor in the first column of row 20.
TEST(SdlTerminal, TheTextScreenGoesBelowWhatTheTerminalShows) {
  platform::TextScreen console = BlankConsole();
  Put(console, 0, 16, "\xB1The best\xB1", 0x0E);
  Put(console, 17, 0, "\x8F\xE0\xA8\xA2\xA5\xE2", 0x0E);
  console.cursor_row = 19;
  console.cursor_col = 0;
  const std::string out = TextScreenForTerminal(console, -1);
  EXPECT_EQ(out.find("\x1b[J"), std::string::npos) << "earlier lines are left alone";
  EXPECT_NE(out.find("\x1b[93;40m▒The best▒"), std::string::npos) << out;
  EXPECT_NE(out.find("Привет"), std::string::npos);
  EXPECT_EQ(Count(out, "\r\n"), 19U) << "twenty rows, the cursor's the last";
  EXPECT_EQ(out.substr(out.size() - 1), "\r") << "cursor in column 1 of the last row";
  EXPECT_NE(out.rfind("\x1b[0m"), std::string::npos) << "the terminal's colours come back";
}

TEST(SdlTerminal, TheCursorIsLeftWhereTheTextScreenHasIt) {
  platform::TextScreen console = BlankConsole();
  Put(console, 0, 0, "^C", 0x07);
  Put(console, 3, 0, "x", 0x07);
  console.cursor_row = 1;
  console.cursor_col = 2;
  const std::string out = TextScreenForTerminal(console, -1);
  EXPECT_EQ(Count(out, "\r\n"), 3U);
  EXPECT_NE(out.find("^C"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 9), "\x1b[2A\r\x1b[2C") << "up two rows, two columns in";
}

// Shown again (the "^C" after the closing screen), the rows are drawn over
// the ones shown before, from their top.
TEST(SdlTerminal, ShownAgainItDrawsOverItself) {
  platform::TextScreen console = BlankConsole();
  Put(console, 18, 0, "^C", 0x0E);
  console.cursor_row = 19;
  const std::string out = TextScreenForTerminal(console, 19);
  EXPECT_EQ(out.substr(0, 6), "\r\x1b[19A");
  EXPECT_NE(out.find("\x1b[J"), std::string::npos);
}

// The PC showed the text screen on black, whatever the terminal's own
// colours: on a light terminal the closing screen's yellow must not stand
// on white. Every row the game writes is black behind its text and to its
// end; the terminal's default colours (39, 49) are never used for it.
TEST(SdlTerminal, EveryRowIsBlackBehindItsTextAndToItsEnd) {
  platform::TextScreen console = BlankConsole();
  Put(console, 0, 16, "\xB1The best\xB1", 0x0E);
  Put(console, 5, 0, "light grey", 0x07);
  Put(console, 17, 0, "\x8F\xE0\xA8\xA2\xA5\xE2", 0x0E);
  console.cursor_row = 19;
  const std::string out = TextScreenForTerminal(console, -1);
  EXPECT_EQ(out.find("\x1b[39"), std::string::npos) << out;
  EXPECT_EQ(out.find(";49m"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[37;40mlight grey"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "\x1b[40m\x1b[K"), 20U) << "each of the twenty rows black to its end";
  EXPECT_EQ(Count(out, "\x1b[40m\x1b[K"), Count(out, "\r\n") + 1);
}

// Each of the sixteen colours as the terminal names it, against the VGA
// table: the colour's RGB as VGA has it, and the terminal colour of that
// hue (30 + n, n's bits red 1, green 2, blue 4; 90 + n the bright ones;
// 40 + n behind). Brown is the terminal's dark yellow.
struct ColourCase {
  const char* name;
  uint8_t vga;
  uint32_t rgb;
  int foreground;
  int background;  // for 0..7; a cell's background has three bits
};

class Colours : public testing::TestWithParam<ColourCase> {};

TEST_P(Colours, TheTerminalShowsTheVgaColour) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(platform::kVgaPalette[c.vga], c.rgb) << "the VGA table";
  platform::TextScreen console = BlankConsole();
  Put(console, 0, 0, "X", c.vga);
  console.cursor_row = 0;
  EXPECT_EQ(TextScreenForTerminal(console, -1).rfind("\x1b[" + std::to_string(c.foreground) + ";40mX", 0), 0U)
      << TextScreenForTerminal(console, -1);
  if (c.vga < 8) {
    Put(console, 0, 0, "X", static_cast<uint8_t>(c.vga << 4 | 0x0F));
    EXPECT_EQ(TextScreenForTerminal(console, -1).rfind("\x1b[97;" + std::to_string(c.background) + "mX", 0), 0U)
        << TextScreenForTerminal(console, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SdlTerminal, Colours,
    testing::Values(ColourCase{"Black", 0, 0x000000, 30, 40}, ColourCase{"Blue", 1, 0x0000AA, 34, 44},
                    ColourCase{"Green", 2, 0x00AA00, 32, 42}, ColourCase{"Cyan", 3, 0x00AAAA, 36, 46},
                    ColourCase{"Red", 4, 0xAA0000, 31, 41}, ColourCase{"Magenta", 5, 0xAA00AA, 35, 45},
                    ColourCase{"Brown", 6, 0xAA5500, 33, 43}, ColourCase{"LightGrey", 7, 0xAAAAAA, 37, 47},
                    ColourCase{"DarkGrey", 8, 0x555555, 90, 0}, ColourCase{"LightBlue", 9, 0x5555FF, 94, 0},
                    ColourCase{"LightGreen", 10, 0x55FF55, 92, 0}, ColourCase{"LightCyan", 11, 0x55FFFF, 96, 0},
                    ColourCase{"LightRed", 12, 0xFF5555, 91, 0}, ColourCase{"LightMagenta", 13, 0xFF55FF, 95, 0},
                    ColourCase{"Yellow", 14, 0xFFFF55, 93, 0}, ColourCase{"White", 15, 0xFFFFFF, 97, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Output that is no terminal gets, at the end, the lines of the text screen
// not shown before: the error line, a "^C", never the closing screen again.
struct PlainCase {
  const char* name;
  bool closing_screen_shown;  // the closing screen waited, and was shown
  bool scrolled;              // the "^C"'s line break scrolled it up a row
  const char* line;           // what the program wrote last, on row 19
  const char* expected;
};

class PlainLines : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainLines, OnlyTheNewLinesGoOut) {
  const PlainCase& c = GetParam();
  platform::TextScreen shown = BlankConsole();
  platform::TextScreen now = BlankConsole();
  if (c.closing_screen_shown) {
    for (int row = 3; row < 18; ++row) Put(shown, row, 2, "\x8C\xA8\xAD\xEB " + std::to_string(row), 0x0E);
    // Rows 1..19 move up one in the closing screen's window when it scrolls.
    for (int row = 0; row < kTextRows; ++row) {
      const int to = c.scrolled && row > 0 && row < 20 ? row - 1 : row;
      for (int col = 0; col < kTextColumns; ++col) now.cells[to][col] = shown.cells[row][col];
    }
  }
  Put(now, c.scrolled ? 18 : 0, 0, c.line, 0x07);
  EXPECT_EQ(platform::NewLinesAsPlainText(now, shown), c.expected);
}

INSTANTIATE_TEST_SUITE_P(SdlTerminal, PlainLines,
                         testing::Values(PlainCase{"NoGraphics", false, false,
                                                   "BGI Error: Graphics not initialized (use InitGraph)",
                                                   "BGI Error: Graphics not initialized (use InitGraph)\n"},

                                         PlainCase{"BreakAtTheClosingScreen", true, true, "^C", "^C\n"},
                                         PlainCase{"ClosingScreenEndedByAKey", true, false, "", ""},
                                         PlainCase{"Cyrillic", false, false, "\x8C\xA8\xAD\xEB  ", "Мины\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output a pipe (make play | tee log) with the keys from the
// terminal: the closing screen that waits there is shown on that terminal,
// and the pipe gets the text as plain lines at the end, as before.
TEST(SdlTerminal, WithOutputElsewhereTheTerminalShowsWhatWaits) {
  int out_pipe[2];
  ASSERT_EQ(pipe(out_pipe), 0);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    close(out_pipe[0]);
    close(out_pipe[1]);
    platform::TextScreen console = BlankConsole();
    Put(console, 0, 0, "Press a key", 0x0E);
    {
      platform::sdl::Terminal terminal;
      terminal.Show(console);
      Put(console, 1, 0, "^C", 0x07);
      terminal.ShowAtEnd(console);
    }
    _exit(0);
  }
  close(out_pipe[1]);
  std::string on_terminal;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) on_terminal.append(buffer, static_cast<size_t>(n));
  std::string on_pipe;
  for (ssize_t n; (n = read(out_pipe[0], buffer, sizeof buffer)) > 0;) on_pipe.append(buffer, static_cast<size_t>(n));
  close(out_pipe[0]);
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_NE(on_terminal.find("Press a key"), std::string::npos) << on_terminal;
  EXPECT_EQ(on_pipe, "^C\n") << "the lines shown while the game ran stay the terminal's";
}

}  // namespace
