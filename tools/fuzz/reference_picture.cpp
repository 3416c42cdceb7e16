/*
 * Draws a 4-bit picture one pixel at a time and notes which screen rows changed. Header fields are
 * taken straight from the bytes; then one position moves through the pixel data, row after row,
 * from the bottom of the picture up. ReadByte ends the walk by throwing EndOfFile, which
 * DrawPicture turns into an outcome holding the failed position. Pixels drawn before that stay on
 * the screen and count in the row range.
 */
#include "reference_picture.h"

#include <algorithm>

namespace reference {

namespace {

const uint8_t kColourMap[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct EndOfFile {
  uint32_t place;
};

// Reads one byte; a read at or past the end fails there.
uint8_t ReadByte(const uint8_t* bytes, size_t size, int64_t& position) {
  if (position >= static_cast<int64_t>(size)) throw EndOfFile{static_cast<uint32_t>(position)};
  return bytes[position++];
}

int32_t Field32(const uint8_t* b) {
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

}  // namespace

Outcome DrawPicture(const uint8_t* bytes, size_t size, int16_t x, int16_t y, uint8_t transparent,
                    uint8_t (&screen)[kHeight][kWidth]) {
  Outcome out;
  // The header's record: a short one reads what there is and fails at the end.
  if (size < 30) {
    out.place = static_cast<uint32_t>(size);
    return out;
  }
  if ((bytes[28] | bytes[29] << 8) != 4) {
    out.returned = true;
    out.result = -2;
    return out;
  }
  const int32_t w = Field32(bytes + 18);
  const auto offset = static_cast<uint32_t>(Field32(bytes + 10));
  const auto h = static_cast<int16_t>(Field32(bytes + 22));
  // Each started group of 8 pixels takes 4 bytes: w = 20 gives 2 * 4, plus 4 for the remainder, so
  // 12.
  auto row_bytes = static_cast<int16_t>((w / 8) * 4);
  if (w % 8 != 0) row_bytes = static_cast<int16_t>(row_bytes + 4);
  int16_t sx = x;
  // The first stored row lands on y + h and the last on y + 1: with y = 0 and h = 3, rows 3, 2, 1.
  auto sy = static_cast<int16_t>(int32_t{y} + int32_t{h});
  int first = kHeight;
  int last = -1;
  int64_t position = offset;
  try {
    // No 4-bit index equals 17, so nothing is skipped unless the first pixel's index replaces it.
    uint8_t skip = 17;
    if (transparent != 0) {
      skip = static_cast<uint8_t>(ReadByte(bytes, size, position) >> 4);
      position = offset;
    }
    for (int32_t row = 0; row < h; ++row) {
      int16_t column = 0;
      for (int32_t b = 0; b < row_bytes; ++b) {
        const uint8_t byte = ReadByte(bytes, size, position);
        for (const uint8_t index : {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 15)}) {
          // Padding is read but not drawn, so the next row starts at the right byte.
          if (int32_t{column} >= w) continue;
          if (index != skip && static_cast<uint16_t>(sx) < kWidth && static_cast<uint16_t>(sy) < kHeight) {
            screen[sy][sx] = kColourMap[index];
            first = std::min<int>(first, sy);
            last = std::max<int>(last, sy);
          }
          sx = static_cast<int16_t>(sx + 1);
          column = static_cast<int16_t>(column + 1);
        }
      }
      sx = x;
      sy = static_cast<int16_t>(sy - 1);
    }
    out.returned = true;
    out.result = h;
  } catch (const EndOfFile& end) {
    out.place = end.place;
  }
  out.first_row = last < 0 ? 0 : first;
  out.end_row = last < 0 ? 0 : last + 1;
  return out;
}

}  // namespace reference
