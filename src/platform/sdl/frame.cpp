// Scaling the screen into a window surface, and finding what changed.
#include "platform/sdl/frame.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {

FrameLayout LayoutFrame(int surface_width, int surface_height) {
  // Integer division leaves whole scales, and the tighter axis wins. A 1500x1000 surface gives
  // min(2, 2) = 2, left 110 and top 20; a 600x400 one is held at scale 1, with left -20 and top
  // -40.
  const int scale = std::max(1, std::min(surface_width / kScreenWidth, surface_height / kScreenHeight));
  return {scale, (surface_width - kScreenWidth * scale) / 2, (surface_height - kScreenHeight * scale) / 2};
}

// The 256 colour numbers in the surface's own pixel format.
static void MapColours(const SDL_Surface* surface, uint32_t (&mapped)[256]) {
  // Done once per paint, so that the pixel loops only index a table instead of calling SDL for
  // each pixel.
  for (int c = 0; c < 256; ++c) {
    const uint32_t rgb = VgaColour(static_cast<uint8_t>(c));
    mapped[c] = SDL_MapRGB(surface->format, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb));
  }
}

static void StorePixel(uint8_t* at, int bytes, uint32_t value) {
  switch (bytes) {
    case 4:
      std::memcpy(at, &value, 4);
      break;
    case 2: {
      const auto half = static_cast<uint16_t>(value);
      std::memcpy(at, &half, 2);
      break;
    }
    // No integer type is three bytes wide, so the bytes are placed one by one in the order the
    // machine's endianness gives the value in memory.
    case 3:
      if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value >> 16);
      } else {
        at[0] = static_cast<uint8_t>(value >> 16);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value);
      }
      break;
    default:
      *at = static_cast<uint8_t>(value);
      break;
  }
}

SDL_Rect PaintFramePart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part) {
  const FrameLayout layout = LayoutFrame(surface->w, surface->h);
  const int s = layout.scale;
  // The part in surface pixels, clipped to the surface.
  const int x0 = std::max(0, layout.left + part.x * s);
  const int y0 = std::max(0, layout.top + part.y * s);
  const int x1 = std::min(surface->w, layout.left + (part.x + part.w) * s);
  const int y1 = std::min(surface->h, layout.top + (part.y + part.h) * s);
  // A part wholly outside the surface ends here; ShowFrame tests the zero width to skip the window
  // update.
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};

  uint32_t mapped[256];
  MapColours(surface, mapped);
  const int bytes = surface->format->BytesPerPixel;
  // True only when a lock was needed and obtained, so that the unlock at the end pairs with it.
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  // Each screen row is scaled once into the surface's first line for it,
  // and the other lines of that row are copies of it.
  for (int y = y0; y < y1;) {
    const int screen_y = (y - layout.top) / s;
    const int lines = std::min(y1, layout.top + (screen_y + 1) * s) - y;
    uint8_t* line = base + static_cast<ptrdiff_t>(y) * surface->pitch;
    if (bytes == 4) {
      auto* out = reinterpret_cast<uint32_t*>(line);
      for (int x = x0; x < x1; ++x) out[x] = mapped[pixels[screen_y][(x - layout.left) / s]];
    } else {
      for (int x = x0; x < x1; ++x) {
        StorePixel(line + x * bytes, bytes, mapped[pixels[screen_y][(x - layout.left) / s]]);
      }
    }
    const size_t width = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bytes);
    for (int copy = 1; copy < lines; ++copy) {
      // Lines lie pitch bytes apart, which may be more than their pixels take; only the columns
      // from x0 to x1 are copied, leaving the rest of the line alone.
      std::memcpy(line + static_cast<ptrdiff_t>(copy) * surface->pitch + x0 * bytes, line + x0 * bytes, width);
    }
    y += lines;
  }
  if (locked) SDL_UnlockSurface(surface);
  return {x0, y0, x1 - x0, y1 - y0};
}

void PaintWholeFrame(SDL_Surface* surface, const ScreenPixels& pixels) {
  // The black goes first, because PaintFramePart writes only inside the picture.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  PaintFramePart(surface, pixels, {0, 0, kScreenWidth, kScreenHeight});
}

ScreenRect ChangedPart(const ScreenPixels& before, const ScreenPixels& now, const uint8_t* rows) {
  auto differs = [&](int y) {
    return (rows == nullptr || rows[y] != 0) && std::memcmp(before[y], now[y], kScreenWidth) != 0;
  };
  int top = 0;
  while (top < kScreenHeight && !differs(top)) ++top;
  if (top == kScreenHeight) return {0, 0, 0, 0};
  // This search needs no lower bound: row top is known to differ.
  int bottom = kScreenHeight - 1;
  while (!differs(bottom)) --bottom;
  int left = kScreenWidth;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    if (rows != nullptr && rows[y] == 0) continue;
    // Only columns outside the span found so far are compared. If one row first differs at column
    // 100 and the next at 40, left moves to 40; a later row can't move it back.
    for (int x = 0; x < left; ++x) {
      if (before[y][x] != now[y][x]) {
        left = x;
        break;
      }
    }
    for (int x = kScreenWidth - 1; x > right; --x) {
      if (before[y][x] != now[y][x]) {
        right = x;
        break;
      }
    }
  }
  // Both edges are inclusive, hence the + 1: a single changed pixel at x 5, y 7 gives {5, 7, 1,
  // 1}.
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace platform::sdl
