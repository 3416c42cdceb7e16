#pragma once
// The 640x480 screen of colour numbers in a window surface, centred on
// black: scaled by a whole number where that fills the surface (or whole
// pixels are asked for), otherwise filling it at 4:3 by sharp bilinear
// scaling (nearest-neighbour up by a whole number, then smoothly down), so
// pixels stay crisp and even.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "dos/host.h"
#include "hosts/palettes.h"
#include "hosts/sharp_bilinear.h"
#include "pc/vga_palette.h"

namespace platform::sdl {

using ScreenPixels = uint8_t[kScreenHeight][kScreenWidth];

using platform::VgaColour;

// Where the picture lies in a surface: its top-left corner (negative when
// cropped) and size. With whole set it is the screen scaled by scale (1 at
// least, so a surface smaller than the screen crops it); otherwise scale is
// the whole multiple the picture is scaled up by before it is scaled down
// to its size.
struct FrameLayout {
  int left, top;
  int width, height;
  int scale;
  bool whole;
};
// whole_pixels: only whole multiples, the largest that fits.
FrameLayout LayoutFrame(int surface_width, int surface_height, bool whole_pixels);

// The widest vector instructions the painter and ChangedParts use, of those
// the processor has: all by default. Sse: 16 bytes at a time; Plain: the
// painter pixel by pixel (the change finder stays at 16 bytes, which every
// x86-64 processor has).
enum class VectorWidth { Plain, Sse, Avx2 };
void LimitVectorWidth(VectorWidth most);

// A rectangle of screen pixels, x and y from 0.
struct ScreenRect {
  int x, y, w, h;
};

// The parts where now differs from before, looking only at the rows
// marked in rows (every row when null): runs of rows, each with the columns
// that differ in it; runs a few rows apart are joined.
void ChangedParts(const ScreenPixels& before, const ScreenPixels& now, const uint8_t* rows,
                  std::vector<ScreenRect>& parts);

// Paints screens into surfaces; keeps what it worked out for the last
// surface's size and format.
class FramePainter {
 public:
  explicit FramePainter(bool whole_pixels = false) : whole_pixels_(whole_pixels) {}
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;
  void set_whole_pixels(bool on) {
    whole_pixels_ = on;
    width_ = -1;
  }
  bool whole_pixels() const { return whole_pixels_; }
  // The colours shown for the colour numbers (the VGA's by default).
  void set_palette(const Palette& palette) {
    palette_ = &palette;
    width_ = -1;
  }

  // The whole surface: the picture, and black only around it.
  void PaintWhole(SDL_Surface* surface, const ScreenPixels& pixels);
  // The surface area that shows this part of the screen (with a smooth
  // scale, the blended edge around it too); returns that area, empty when
  // none of it is visible.
  SDL_Rect PaintPart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part);

  // One output pixel along an axis of a smooth scale.
  using Tap = SmoothTap;

 private:
  void Prepare(const SDL_Surface* surface);
  SDL_Rect PaintWholePart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part);
  SDL_Rect PaintSmoothPart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part);
  void SmoothRow(const ScreenPixels& pixels, int screen_y, int x0, int x1, uint32_t* out) const;

  bool whole_pixels_;
  const Palette* palette_ = &kPalettes[0];
  // What was worked out for, and from, the last surface.
  int width_ = -1, height_ = -1;
  uint32_t format_ = 0;
  FrameLayout layout_{};
  // The surface painted in, when the surface's own format is not 0xRRGGBB:
  // SDL converts from it.
  SDL_Surface* staging_ = nullptr;
  uint32_t alpha_ = 0;         // the surface's alpha bits, set in every pixel
  uint32_t mapped_[256] = {};  // colour numbers as 0xRRGGBB, with alpha_
  // Two neighbours of the 16 colours a screen holds at once, a | b << 4:
  // at 1x their two surface pixels in one store, at 2x their four.
  uint64_t pairs_[256] = {};
  struct Quad {
    uint64_t first, second;
  };
  Quad quads_[256] = {};
  // Byte b of each of the 16 colours at [b][c], for the table lookups of
  // sixteen pixels at once.
  alignas(16) uint8_t planes_[4][16] = {};
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> upper_, lower_;  // rows scaled along x, being blended
};

}  // namespace platform::sdl
