// The text console: the window, the cursor, wrapping and scrolling.
#include "dos/console.h"

#include "dos/ending.h"

namespace platform {

ConsoleState Console;

static void BlankRow(int row) {
  Console.changed = true;
  for (int col = Console.left; col <= Console.right; ++col) Console.cells[row][col] = {' ', Console.attr};
}

void ResetConsole() {
  Console.attr = 0x07;
  Console.left = 0;
  Console.top = 0;
  Console.right = kTextColumns - 1;
  Console.bottom = kTextRows - 1;
  for (int row = 0; row < kTextRows; ++row) BlankRow(row);
  Console.cursor_col = 0;
  Console.cursor_row = 0;
  Console.changed = true;
}

// Down one row; from the window's bottom row the window scrolls up and the
// new row is blank in the current attribute.
static void LineFeed() {
  Console.changed = true;
  if (Console.cursor_row < Console.bottom) {
    ++Console.cursor_row;
    return;
  }
  for (int row = Console.top; row < Console.bottom; ++row) {
    for (int col = Console.left; col <= Console.right; ++col) Console.cells[row][col] = Console.cells[row + 1][col];
  }
  BlankRow(Console.bottom);
}

// Past the window's last column the cursor goes at once to the first column
// of the next row, so a line as wide as the window leaves the cursor there.
static void PutChar(uint8_t ch) {
  Console.changed = true;
  if (ch == '\r') {
    Console.cursor_col = Console.left;
  } else if (ch == '\n') {
    LineFeed();
  } else {
    Console.cells[Console.cursor_row][Console.cursor_col] = {ch, Console.attr};
    if (++Console.cursor_col > Console.right) {
      Console.cursor_col = Console.left;
      LineFeed();
    }
  }
}

void WriteConsoleRaw(std::string_view text) {
  for (const char ch : text) PutChar(static_cast<uint8_t>(ch));
}

}  // namespace platform

using platform::Console;

// Corners outside the screen, or crossed, leave the window as it was.
void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x2 > kTextColumns || y2 > kTextRows || x1 > x2 || y1 > y2) return;
  Console.left = x1 - 1;
  Console.top = y1 - 1;
  Console.right = x2 - 1;
  Console.bottom = y2 - 1;
  Console.cursor_col = Console.left;
  Console.cursor_row = Console.top;
  Console.changed = true;
}

void ClrScr() {
  for (int row = Console.top; row <= Console.bottom; ++row) platform::BlankRow(row);
  Console.cursor_col = Console.left;
  Console.cursor_row = Console.top;
  Console.changed = true;
}

// A position outside the window is ignored.
void GotoXY(uint8_t x, uint8_t y) {
  const int col = Console.left + x - 1;
  const int row = Console.top + y - 1;
  if (x < 1 || y < 1 || col > Console.right || row > Console.bottom) return;
  Console.cursor_col = col;
  Console.cursor_row = row;
  Console.changed = true;
}

// Foreground only, the background kept; a colour above 15 also sets the
// blink bit, as on the PC.
void TextColor(uint8_t colour) {
  const unsigned blink = colour > 15 ? 0x80U : 0U;
  Console.attr = static_cast<uint8_t>((Console.attr & 0x70U) | (colour & 0x0FU) | blink);
}

void WriteString(std::string_view text) {
  platform::ActOnBreak();
  platform::WriteConsoleRaw(text);
}

void WriteLineBreak() { WriteString("\r\n"); }
