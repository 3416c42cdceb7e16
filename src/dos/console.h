#pragma once
// The 80x25 text screen: a code-page-866 byte and an attribute per cell, a
// text window, a cursor and the current attribute.
#include <cstdint>
#include <string_view>

#include "dos/host.h"

namespace platform {
// The text screen with its cursor, and the window, 0-based screen columns
// and rows.
struct ConsoleState : TextScreen {
  int left, top, right, bottom;
  uint8_t attr;
  // A cell or the cursor changed since the last frame was handed to the host.
  bool changed;
};
extern ConsoleState Console;
// Blank, light grey on black, the whole screen as window, cursor top-left.
void ResetConsole();
// Writes without the break check; for the break's own "^C".
void WriteConsoleRaw(std::string_view text);
}  // namespace platform

void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ClrScr();
void GotoXY(uint8_t x, uint8_t y);
void TextColor(uint8_t colour);
// Writing a string and a line break (carriage return, line feed).
void WriteString(std::string_view text);
void WriteLineBreak();
