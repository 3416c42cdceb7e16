#pragma once
// The 16 standard VGA colours as 0xRRGGBB, by colour number: the one table
// that every host and tool shows the screen's colour numbers with.
#include <cstdint>

namespace platform {

inline constexpr uint32_t kVgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Colour 16 and above look black, as the game's colour 16 does on a
// 4-plane VGA.
constexpr uint32_t VgaColour(unsigned colour) { return colour < 16 ? kVgaPalette[colour] : 0x000000; }

}  // namespace platform
