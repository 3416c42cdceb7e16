// The graphics screen: opening and closing, lines, rectangles and text.
#include "dos/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dos/console.h"
#include "dos/ending.h"
#include "pc/font.h"

namespace platform {

ScreenState Screen;

void ResetScreen() {
  if (Screen.written) std::memset(Screen.pixels, 0, sizeof Screen.pixels);
  MarkAllRowsDrawn();
  Screen.colour = 15;
  Screen.open = false;
  Screen.written = false;
}

void MarkAllRowsDrawn() { std::memset(Screen.drawn_rows, 1, sizeof Screen.drawn_rows); }

void GraphicsNotInitialized() {
  WriteString("BGI Error: Graphics not initialized (use InitGraph)");
  WriteLineBreak();
  Halt(1);
}

}  // namespace platform

using platform::Screen;

static void RequireGraphics() {
  if (!Screen.open) platform::GraphicsNotInitialized();
}

// Driver and mode come back unchanged: the program never looks at them, and
// the only mode asked for is 640x480 in 16 colours.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path) {
  (void)driver;
  (void)mode;
  (void)path;
  if (Screen.open) return;
  // The program's first opening finds the screen as the reset cleared it.
  if (Screen.written) std::memset(Screen.pixels, 0, sizeof Screen.pixels);
  Screen.written = true;
  platform::MarkAllRowsDrawn();
  Screen.colour = 15;
  Screen.open = platform::CurrentHost().OpenScreen();
}

void CloseGraph() {
  if (!Screen.open) return;
  Screen.open = false;
  platform::CurrentHost().CloseScreen();
}

void ClearDevice() {
  RequireGraphics();
  std::memset(Screen.pixels, 0, sizeof Screen.pixels);
  platform::MarkAllRowsDrawn();
}

void SetColor(uint16_t colour) { Screen.colour = static_cast<uint8_t>(colour); }

uint16_t GetColor() { return Screen.colour; }

// Both end points are drawn, in any direction; points off the screen are
// dropped one by one.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireGraphics();
  if (x1 == x2) {
    // A vertical line (the main menu draws 398): the same points, those on
    // the screen set at once.
    if (static_cast<uint16_t>(x1) >= kScreenWidth) return;
    const int top = std::max(0, int{std::min(y1, y2)});
    const int bottom = std::min(kScreenHeight - 1, int{std::max(y1, y2)});
    const uint8_t colour = Screen.colour;
    for (int y = top; y <= bottom; ++y) Screen.pixels[y][x1] = colour;
    const int rows = bottom - top + 1;
    if (rows > 0) std::memset(Screen.drawn_rows + top, 1, static_cast<size_t>(rows));
    return;
  }
  if (y1 == y2) {
    // A horizontal line (each cursor mark draws two): the same points, those
    // on the screen set at once.
    if (static_cast<uint16_t>(y1) >= kScreenHeight) return;
    const int left = std::max(0, int{std::min(x1, x2)});
    const int right = std::min(kScreenWidth - 1, int{std::max(x1, x2)});
    const int count = right - left + 1;
    if (count < 1) return;
    std::memset(Screen.pixels[y1] + left, Screen.colour, static_cast<size_t>(count));
    Screen.drawn_rows[y1] = 1;
    return;
  }
  int x = x1;
  int y = y1;
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), Screen.colour);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

// Left and top justified: the first character's top-left pixel is (x, y),
// each next one 8 pixels to the right. Only glyph pixels are drawn; a
// character outside printable ASCII has no glyph and draws nothing.
void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  RequireGraphics();
  int left = x;
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 32 && code < 127) {
      const uint8_t* glyph = kFont8x8[code - 32];
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          if ((glyph[row] & (0x80U >> col)) != 0) {
            PutPixel(static_cast<int16_t>(left + col), static_cast<int16_t>(y + row), Screen.colour);
          }
        }
      }
    }
    left += 8;
  }
}

namespace platform {

void InitGraphVga() {
  int16_t driver = 9;
  int16_t mode = 2;
  InitGraph(driver, mode, "");
}

}  // namespace platform
