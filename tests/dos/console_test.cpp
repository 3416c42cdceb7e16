// The text console: wrapping after the window's last column, line breaks,
// scrolling at the window's bottom row, and the window's own rules.
#include "dos/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_support.h"

using platform::Console;
using test_support::RunHeadless;
using test_support::TextRow;

namespace {

struct ConsoleCase {
  const char* name;
  uint8_t x1, y1, x2, y2;             // the window
  std::vector<std::string> writes;    // "\n" stands for a line break
  std::vector<std::string> expected;  // screen rows from the top, each trimmed
  int cursor_col, cursor_row;         // 1-based, on the screen
};

std::string Trimmed(int row) {
  std::string text = TextRow(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ConsoleTable : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleTable, ShowsRowsAndCursor) {
  const ConsoleCase& c = GetParam();
  RunHeadless([&] {
    Window(c.x1, c.y1, c.x2, c.y2);
    for (const std::string& w : c.writes) {
      if (w == "\n") {
        WriteLineBreak();
      } else {
        WriteString(w);
      }
    }
  });
  for (size_t row = 0; row < c.expected.size(); ++row)
    EXPECT_EQ(Trimmed(static_cast<int>(row)), c.expected[row]) << "row " << row + 1;
  EXPECT_EQ(Console.cursor_col + 1, c.cursor_col);
  EXPECT_EQ(Console.cursor_row + 1, c.cursor_row);
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleTable,
    ::testing::Values(
        ConsoleCase{"LineBreakGoesToFirstColumn", 1, 1, 80, 25, {"ab", "\n", "cd"}, {"ab", "cd"}, 3, 2},
        // A line as wide as the window, then a line break, leaves an empty row.
        ConsoleCase{"FullLineThenBreakLeavesEmptyRow", 1, 1, 4, 3, {"abcd", "\n", "e"}, {"abcd", "", "e"}, 2, 3},
        ConsoleCase{"WrapsAtWindowEdge", 3, 2, 5, 4, {"abcdefg"}, {"", "  abc", "  def", "  g"}, 4, 4},
        // Going down from the bottom row scrolls the window up one row.
        ConsoleCase{"ScrollsAtBottomRow", 1, 1, 3, 2, {"a", "\n", "b", "\n", "c"}, {"b", "c", ""}, 2, 2},
        ConsoleCase{"WrapOnBottomRowScrolls", 1, 1, 2, 2, {"abcde"}, {"cd", "e"}, 2, 2},
        ConsoleCase{"ScrollKeepsRowsOutsideWindow", 2, 2, 3, 3, {"ab", "cd", "ef"}, {"", " ef", ""}, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Console, StartsBlankLightGreyOnBlack) {
  RunHeadless([] {});
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      ASSERT_EQ(Console.cells[row][col].ch, ' ');
      ASSERT_EQ(Console.cells[row][col].attr, 0x07);
    }
  }
}

TEST(Console, TextColorKeepsBackgroundAndClrScrUsesAttribute) {
  RunHeadless([] {
    platform::Console.attr = 0x17;  // light grey on blue
    TextColor(14);
    Window(1, 1, 4, 2);
    ClrScr();
    WriteString("x");
  });
  EXPECT_EQ(Console.cells[0][0].ch, 'x');
  EXPECT_EQ(Console.cells[0][0].attr, 0x1E);
  EXPECT_EQ(Console.cells[1][3].attr, 0x1E);  // blanked inside the window
  EXPECT_EQ(Console.cells[0][4].attr, 0x07);  // outside it untouched
}

// The attribute a written character takes after TextColor: the low 4 bits
// of the colour, the background kept, and the blink bit for a colour above
// 15 (which a DOS screen shows blinking).
struct TextColorCase {
  uint8_t attr_before;
  uint8_t colour;
  uint8_t attr_written;
};

class TextColorTable : public ::testing::TestWithParam<TextColorCase> {};

TEST_P(TextColorTable, WrittenCharacterTakesTheColourAndBlink) {
  const TextColorCase& c = GetParam();
  RunHeadless([&] {
    platform::Console.attr = c.attr_before;
    TextColor(c.colour);
    WriteString("x");
  });
  EXPECT_EQ(Console.cells[0][0].ch, 'x');
  EXPECT_EQ(Console.cells[0][0].attr, c.attr_written);
}

INSTANTIATE_TEST_SUITE_P(Console, TextColorTable,
                         ::testing::Values(TextColorCase{0x07, 14, 0x0E}, TextColorCase{0x17, 4, 0x14},
                                           TextColorCase{0x07, 16 + 14, 0x8E}, TextColorCase{0x17, 31, 0x9F},
                                           TextColorCase{0x8E, 2, 0x02}, TextColorCase{0x07, 0xFF, 0x8F}),
                         [](const auto& info) {
                           char name[48];
                           std::snprintf(name, sizeof name, "Attribute%02X_TextColor%u_Writes%02X",
                                         info.param.attr_before, info.param.colour, info.param.attr_written);
                           return std::string(name);
                         });

TEST(Console, GotoXYIsRelativeToWindowAndIgnoresOutside) {
  RunHeadless([] {
    Window(11, 5, 20, 9);
    GotoXY(1, 3);
    WriteString("a");
    GotoXY(11, 1);  // outside the window: ignored
    WriteString("b");
  });
  EXPECT_EQ(Console.cells[6][10].ch, 'a');
  EXPECT_EQ(Console.cells[6][11].ch, 'b');
}

}  // namespace
