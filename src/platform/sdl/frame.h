#pragma once
// The 640x480 screen of colour numbers, scaled by a whole number into a
// window surface and centred on black.
#include <SDL.h>

#include <cstdint>

#include "platform/host.h"
#include "platform/vga_palette.h"

namespace platform::sdl {

using ScreenPixels = uint8_t[kScreenHeight][kScreenWidth];

using platform::VgaColour;

// Where the picture lies in a surface: the largest whole scale that fits
// (1 at least, so a surface smaller than the screen crops it) and the
// picture's top-left corner, negative when cropped.
struct FrameLayout {
  int scale;
  int left;
  int top;
};
FrameLayout LayoutFrame(int surface_width, int surface_height);

// A rectangle of screen pixels, x and y from 0.
struct ScreenRect {
  int x, y, w, h;
};

// Paints the whole surface: the picture and the black around it.
void PaintWholeFrame(SDL_Surface* surface, const ScreenPixels& pixels);
// Paints one rectangle of the picture; returns the surface area it covers
// (empty when none of it is visible).
SDL_Rect PaintFramePart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part);

// The smallest rectangle holding every pixel that differs; w is 0 when none.
// Only the rows marked in rows are looked at (every row when null).
ScreenRect ChangedPart(const ScreenPixels& before, const ScreenPixels& now, const uint8_t* rows = nullptr);

}  // namespace platform::sdl
