// DrawPicture: a 16-colour picture file drawn pixel by pixel through PutPixel.
#include "picture/picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dos/record_file.h"
#include "dos/screen.h"

const uint8_t PictureColourMap[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The first 30 bytes of the file, read as one record.
struct PictureHeader {
  uint8_t bytes[30];
};

static int32_t Field32(const PictureHeader& header, int at) {
  const auto* b = header.bytes + at;
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

// Shortcut over what cannot be seen. PutPixel leaves out every point off
// the screen, and whether a read succeeds follows from the file's size, so a
// run of bytes whose pixel slots all lie past the width or land off the
// screen may be moved over with SkipRecords instead of read byte by byte: the
// same run-time error if the file ends among them, and the same counters
// after them. The number of such bytes from the next one on (0 when the next
// may show a pixel); `inside` gets how many of their slots lie inside the
// width, each of which moves screen x and the column counter by one.
static int32_t UnseenBytes(int16_t screen_x, int16_t screen_y, int16_t column, int32_t w, int32_t bytes_left,
                           int32_t& inside) {
  // The column counter stops at w, or wraps around past 32767 and never
  // reaches a w above that.
  const int32_t slots_left = 2 * bytes_left;
  const int32_t inside_left = w > INT16_MAX ? slots_left : std::clamp(w - column, 0, slots_left);
  if (inside_left == 0 || static_cast<uint16_t>(screen_y) >= kScreenHeight) {
    inside = inside_left;
    return bytes_left;
  }
  // Steps of screen x, which wraps around in 16 bits, before it lands on the screen.
  const auto from = static_cast<uint16_t>(screen_x);
  if (from < kScreenWidth) return 0;
  const int32_t unseen = std::min(bytes_left, (65536 - int32_t{from}) / 2);
  inside = std::min(2 * unseen, inside_left);
  return unseen;
}

// A row's slots, every one drawn: a byte's two pixels at once.
static void PlotPairs(const uint8_t* bytes, int32_t slots, uint8_t* out) {
  static const auto kPixelPairs = [] {
    std::array<std::array<uint8_t, 2>, 256> pairs{};
    for (size_t byte = 0; byte < 256; ++byte)
      pairs[byte] = {PictureColourMap[byte >> 4], PictureColourMap[byte & 0x0F]};
    return pairs;
  }();
  const int32_t pairs = slots / 2;
  int32_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the colour map swaps bits 0 and 2 of each
  // index, so both halves of a byte are mapped at once, then split and
  // laid out high half first. The last sixteen end at the row's last pair,
  // drawing again some pixels just drawn, with the same colours.
  const __m128i keep = _mm_set1_epi8(static_cast<char>(0xAA));
  const __m128i moved = _mm_set1_epi8(0x11);
  const __m128i low = _mm_set1_epi8(0x0F);
  auto sixteen = [&](int32_t at) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i mapped = _mm_or_si128(
        _mm_and_si128(in, keep),
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(in, moved), 2), _mm_and_si128(_mm_srli_epi16(in, 2), moved)));
    const __m128i first = _mm_and_si128(_mm_srli_epi16(mapped, 4), low);
    const __m128i second = _mm_and_si128(mapped, low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at), _mm_unpacklo_epi8(first, second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at + 16), _mm_unpackhi_epi8(first, second));
  };
  if (pairs >= 16) {
    for (; i + 16 <= pairs; i += 16) sixteen(i);
    if (i < pairs) sixteen(pairs - 16);
    i = pairs;
  }
#endif
  for (; i < pairs; ++i) std::memcpy(out + 2 * i, kPixelPairs[bytes[i]].data(), 2);
  if (slots % 2 != 0) out[slots - 1] = kPixelPairs[bytes[pairs]][0];
}

// Shortcut for a row wholly on the screen whose bytes the file holds in
// memory: every slot inside the width lands on the screen and no read can
// fail, so the loop's PutPixel calls come to these pixels set at once and
// its reads to moving over the bytes. False, with nothing done, for any
// other row, which the loop draws.
static bool PlotRowFromMemory(RecordFile& file, int16_t screen_x, int16_t screen_y, int32_t w, int16_t row_bytes,
                              uint8_t transparent_index) {
  if (row_bytes < 1 || w < 1 || screen_x < 0 || screen_y < 0 || screen_y >= kScreenHeight) return false;
  const int32_t slots = std::min(w, 2 * int32_t{row_bytes});
  if (screen_x + slots > kScreenWidth) return false;
  const uint8_t* bytes = RecordsInMemory(file, static_cast<uint32_t>(row_bytes));
  if (bytes == nullptr) return false;
  uint8_t* out = platform::Screen.pixels[screen_y] + screen_x;
  if (transparent_index > 15) {
    PlotPairs(bytes, slots, out);
    platform::Screen.drawn_rows[screen_y] = 1;
    SkipRecords(file, static_cast<uint32_t>(row_bytes));
    return true;
  }
  bool drawn = false;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const uint8_t byte = bytes[slot / 2];
    const auto index = static_cast<uint8_t>(slot % 2 == 0 ? byte >> 4 : byte & 0x0F);
    if (index != transparent_index) {
      out[slot] = PictureColourMap[index];
      drawn = true;
    }
  }
  if (drawn) platform::Screen.drawn_rows[screen_y] = 1;
  SkipRecords(file, static_cast<uint32_t>(row_bytes));
  return true;
}

// Shortcut for a picture drawn whole, every row wholly on the screen and
// every byte held in memory: the rows, bottom up from screen_y, as
// PlotRowFromMemory draws each, and the file moved over them in one step.
// False, with nothing done, for any other picture.
static bool PlotPictureFromMemory(RecordFile& file, int16_t screen_x, int16_t screen_y, int32_t w, int32_t h,
                                  int16_t row_bytes, uint8_t transparent_index) {
  if (transparent_index <= 15 || h < 1 || row_bytes < 1 || w < 1 || screen_x < 0 || screen_y >= kScreenHeight ||
      int32_t{screen_y} - (h - 1) < 0) {
    return false;
  }
  const int32_t slots = std::min(w, 2 * int32_t{row_bytes});
  if (screen_x + slots > kScreenWidth) return false;
  const auto bytes_in_all = static_cast<uint32_t>(h * int32_t{row_bytes});
  const uint8_t* bytes = RecordsInMemory(file, bytes_in_all);
  if (bytes == nullptr) return false;
  for (int32_t row = 0; row < h; ++row) {
    const int32_t y = screen_y - row;
    PlotPairs(bytes + static_cast<ptrdiff_t>(row) * row_bytes, slots, platform::Screen.pixels[y] + screen_x);
    platform::Screen.drawn_rows[y] = 1;
  }
  SkipRecords(file, bytes_in_all);
  return true;
}

static uint16_t Field16(const PictureHeader& header, int at) {
  return static_cast<uint16_t>(header.bytes[at] | header.bytes[at + 1] << 8);
}

int16_t DrawPicture(int16_t x, int16_t y, std::string_view name, uint8_t transparent) {
  RecordFile file;
  if (!OpenRecordFile(file, name, 30)) return -1;
  PictureHeader header{};
  ReadRecord(file, &header);
  CloseRecordFile(file);

  if (Field16(header, 28) != 4) return -2;

  const int32_t w = Field32(header, 18);
  // An unsigned byte position, as the DOS move took it: past the end is no
  // failure, only the reads that follow meet the end.
  const auto data_offset = static_cast<uint32_t>(Field32(header, 10));
  // The low 16 bits of the height, read as signed: 32768..65535 are negative
  // and 65536 is 0, so such pictures draw nothing. Meant.
  const auto h = static_cast<int16_t>(Field32(header, 22));

  // (w div 8) * 4 in 32 bits, its low 16 bits kept, then 4 more in 16 bits
  // when w mod 8 is not 0; div truncates and mod takes w's sign, so widths
  // -1..-7 still give 4. Meant.
  auto row_bytes = static_cast<int16_t>((w / 8) * 4);
  if (w % 8 != 0) row_bytes = static_cast<int16_t>(row_bytes + 4);

  int16_t screen_x = x;
  // y + h wraps around in 16 bits. Meant.
  auto screen_y = static_cast<int16_t>(int32_t{y} + int32_t{h});

  ReopenRecordFile(file, 1);
  SeekRecord(file, data_offset);

  uint8_t transparent_index = 17;  // no 4-bit index equals it
  uint8_t data_byte = 0;
  if (transparent != 0) {
    ReadRecord(file, &data_byte);
    transparent_index = static_cast<uint8_t>(data_byte >> 4);
    SeekRecord(file, data_offset);
  }

  // A closed screen ends the program at the first pixel, seen or not: no
  // shortcut then.
  const bool shortcut = platform::Screen.open;

  const bool whole = shortcut && PlotPictureFromMemory(file, screen_x, screen_y, w, h, row_bytes, transparent_index);
  // Exactly h rows of exactly RowBytes bytes each; none when either is below 1.
  for (int32_t row = 0; row < h && !whole; ++row) {
    int16_t column = 0;
    const bool plotted = shortcut && PlotRowFromMemory(file, screen_x, screen_y, w, row_bytes, transparent_index);
    for (int32_t byte = 0; byte < row_bytes && !plotted; ++byte) {
      int32_t inside = 0;
      const bool maybe_unseen = static_cast<uint16_t>(screen_x) >= kScreenWidth ||
                                static_cast<uint16_t>(screen_y) >= kScreenHeight || int32_t{column} >= w;
      const int32_t unseen =
          shortcut && maybe_unseen ? UnseenBytes(screen_x, screen_y, column, w, row_bytes - byte, inside) : 0;
      if (unseen > 0) {
        SkipRecords(file, static_cast<uint32_t>(unseen));
        screen_x = static_cast<int16_t>(screen_x + inside);
        column = static_cast<int16_t>(column + inside);
        byte += unseen - 1;
        continue;
      }
      ReadRecord(file, &data_byte);
      const uint8_t halves[2] = {static_cast<uint8_t>(data_byte >> 4), static_cast<uint8_t>(data_byte & 0x0F)};
      for (const uint8_t index : halves) {
        if (int32_t{column} < w) {
          if (index != transparent_index) PutPixel(screen_x, screen_y, PictureColourMap[index]);
          // Both wrap around in 16 bits on overflow. Meant.
          screen_x = static_cast<int16_t>(screen_x + 1);
          column = static_cast<int16_t>(column + 1);
        }
      }
    }
    screen_x = x;
    screen_y = static_cast<int16_t>(screen_y - 1);
  }
  CloseRecordFile(file);
  return h;
}
