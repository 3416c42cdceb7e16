#pragma once
// The picture loader's loop written the plain way, one pixel slot at a time
// over bytes in memory, with no shortcut: what the fuzzer and the tests hold
// DrawPicture against.
#include <cstddef>
#include <cstdint>

namespace reference {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

struct Outcome {
  bool returned = false;  // false: the program ended with run-time error 100
  int16_t result = 0;
  uint32_t place = 0;  // the file position of the failed read
  // Screen rows that the draw may have changed, top and one past the bottom.
  int first_row = 0, end_row = 0;
};

// Draws the picture file held in bytes onto screen at (x, y) as the loader
// does with an open screen.
Outcome DrawPicture(const uint8_t* bytes, size_t size, int16_t x, int16_t y, uint8_t transparent,
                    uint8_t (&screen)[kHeight][kWidth]);

}  // namespace reference
