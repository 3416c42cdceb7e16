// The window's icon as an SDL surface, from the table made at build time.
#include "hosts/sdl/icon.h"

#include <cstdint>
#include <cstring>

namespace platform::sdl {

// Made at build time from art/icon.art.
extern const int kIconWidth;
extern const int kIconHeight;
extern const uint8_t kIconRgba[];

SDL_Surface* GameIcon() {
  constexpr int kScale = 4;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, kIconWidth * kScale, kIconHeight * kScale, 32, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return nullptr;
  for (int y = 0; y < icon->h; ++y) {
    auto* out = static_cast<uint8_t*>(icon->pixels) + y * icon->pitch;
    for (int x = 0; x < icon->w; ++x) {
      std::memcpy(out + x * 4, &kIconRgba[((y / kScale) * kIconWidth + x / kScale) * 4], 4);
    }
  }
  return icon;
}

}  // namespace platform::sdl
