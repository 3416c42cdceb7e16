#pragma once
// The graphics screen: 640x480 colour numbers and one current colour.
#include <cstdint>
#include <string_view>

#include "platform/host.h"

namespace platform {
struct ScreenState {
  // Colour numbers exactly as drawn: 16 stays 16 (it shows as black).
  uint8_t pixels[kScreenHeight][kScreenWidth];
  uint8_t colour;
  bool open;
};
extern ScreenState Screen;
void ResetScreen();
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

// The pixel path: the open test, a bounds test and an array write, nothing more.
inline void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  if (!platform::Screen.open) platform::GraphicsNotInitialized();
  if (static_cast<uint16_t>(x) < kScreenWidth && static_cast<uint16_t>(y) < kScreenHeight) {
    platform::Screen.pixels[y][x] = static_cast<uint8_t>(colour);
  }
}
