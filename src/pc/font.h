#pragma once
// The text font that OutTextXY draws, converted from a console font at build time.
#include <cstdint>

// The 8x8 text font: rows top to bottom, the high bit is the leftmost pixel.
// Index 0 is the space (character 32), index 94 the tilde (126).
extern const uint8_t kFont8x8[95][8];
