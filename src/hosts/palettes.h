#pragma once
// The palettes a host may show the sixteen colours in: the one table every
// host and the page read (the page's copy is written from it at build time).
// A palette changes only what the player sees; the game draws, and a
// session and the replay runner's outputs name, the same colour numbers.
#include <cstdint>
#include <string_view>

#include "pc/vga_palette.h"

namespace platform {

struct Palette {
  const char* name;      // as --palette and the page's setting name it
  const char* what;      // for --help and the manual
  uint32_t colours[16];  // 0xRRGGBB by colour number
};

// The VGA's own colours first, the default. The others keep every colour's
// part in the pictures and make each digit on an open cell's plate (colour 8)
// stand out at least 3:1; a count of 8, colour 16, shows black in all.
inline constexpr Palette kPalettes[] = {
    {"vga",
     "the VGA's own colours, as the DOS game showed them",
     {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55,
      0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF}},
    // A lighter plate and lighter digits; the closed cells' grey lighter too.
    {"high-contrast",
     "lighter digits and greys: each digit at least 3:1 on its cell",
     {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xC8C8C8, 0x5A5A5A, 0x66BBFF, 0x55FF55,
      0x55FFFF, 0xFF9999, 0xFF88FF, 0xFFFF55, 0xFFFFFF}},
    // Digits chosen apart in lightness and along blue-yellow, which every
    // kind of colour blindness keeps.
    {"colour-blind",
     "digits apart in lightness and blue-yellow, each 3:1 on its cell",
     {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA, 0x5A5A5A, 0x00BBFF, 0xAAFF77,
      0xAABBCC, 0xFF9900, 0xCCAA88, 0xFFEE00, 0xFFFFFF}},
};
inline constexpr int kPaletteCount = sizeof kPalettes / sizeof kPalettes[0];

static_assert(
    [] {
      for (int i = 0; i < 16; ++i) {
        if (kPalettes[0].colours[i] != kVgaPalette[i]) return false;
      }
      return true;
    }(),
    "the default palette is the VGA's");

// The palette of this name; null for none.
const Palette* FindPalette(std::string_view name);

// A colour number as this palette shows it: 16 and above black, as on the VGA.
constexpr uint32_t PaletteColour(const Palette& palette, unsigned colour) {
  return colour < 16 ? palette.colours[colour] : 0x000000;
}

}  // namespace platform
