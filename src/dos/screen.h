#pragma once
// The graphics screen: 640x480 colour numbers and one current colour.
#include <cstdint>
#include <string_view>

#include "dos/host.h"

namespace platform {
struct ScreenState {
  // Colour numbers exactly as drawn: 16 stays 16 (it shows as black).
  uint8_t pixels[kScreenHeight][kScreenWidth];
  // 1 for each row drawn on since the last frame was handed to the host
  // (drawn, not necessarily changed): a frame need look at no other row.
  uint8_t drawn_rows[kScreenHeight];
  uint8_t colour;
  bool open;
  // Some pixel may not be 0: the screen was opened since ResetScreen last
  // cleared it (nothing draws on a closed screen), or whatever writes pixels
  // itself while the screen is closed set this. False at the start, when the
  // static pixels are all 0, so the first reset and the first opening leave
  // their pages alone: touched before the window's libraries start a process
  // of their own, each page would be copied on the next write.
  bool written;
};
extern ScreenState Screen;
void ResetScreen();
// Every row counts as drawn (the whole screen was written).
void MarkAllRowsDrawn();
}  // namespace platform

void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
void CloseGraph();
void ClearDevice();
void SetColor(uint16_t colour);
uint16_t GetColor();
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void OutTextXY(int16_t x, int16_t y, std::string_view text);

namespace platform {
[[noreturn]] void GraphicsNotInitialized();
}

// The pixel path: the open test, a bounds test, the pixel and its row's mark,
// nothing more.
inline void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  if (!platform::Screen.open) platform::GraphicsNotInitialized();
  if (static_cast<uint16_t>(x) < kScreenWidth && static_cast<uint16_t>(y) < kScreenHeight) {
    platform::Screen.pixels[y][x] = static_cast<uint8_t>(colour);
    platform::Screen.drawn_rows[y] = 1;
  }
}

namespace platform {
// InitGraph as the game calls it, for 640x480 in 16 colours: for tests and
// tools that draw with the services.
void InitGraphVga();
}  // namespace platform
