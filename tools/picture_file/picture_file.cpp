// The picture file writer.
#include "picture_file.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "pc/vga_palette.h"
#include "picture/picture.h"

namespace picture_file {

// Keeps only the low 16 bits of value; the indexing is unchecked, so file must already hold at + 2
// bytes.
void Put16(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  file[at] = static_cast<uint8_t>(value);
  file[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  Put16(file, at, value & 0xFFFFU);
  Put16(file, at + 2, value >> 16);
}

std::vector<uint8_t> File(const Header& header, const std::vector<uint8_t>& pixel_bytes) {
  const size_t data_at = header.data_offset <= (1U << 20) ? header.data_offset : kDataOffset;
  // At least 118 bytes long whatever the offset, so the fixed header and colour table writes below
  // stay in bounds; the resize after them cuts it to data_at.
  std::vector<uint8_t> file(std::max<size_t>(data_at, kDataOffset), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(data_at + pixel_bytes.size()));
  Put32(file, 10, header.data_offset);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(header.width));
  Put32(file, 22, static_cast<uint32_t>(header.height));
  Put16(file, 26, 1);  // planes
  Put16(file, 28, header.bits_per_pixel);
  Put32(file, 30, 0);  // no compression
  Put32(file, 34, static_cast<uint32_t>(pixel_bytes.size()));
  Put32(file, 38, 2835);  // 72 dots an inch
  Put32(file, 42, 2835);
  Put32(file, 46, 16);  // colours used
  // The loader ignores the table; other viewers show file index i as the
  // screen colour the loader turns it into.
  for (size_t i = 0; i < 16; ++i) {
    const uint32_t rgb = platform::VgaColour(PictureColourMap[i]);
    // Entry 15 starts at 114 and ends at 117, just before kDataOffset; each entry's fourth byte
    // stays zero.
    const size_t at = 54 + 4 * i;
    file[at] = static_cast<uint8_t>(rgb);
    file[at + 1] = static_cast<uint8_t>(rgb >> 8);
    file[at + 2] = static_cast<uint8_t>(rgb >> 16);
  }
  file.resize(data_at);
  file.insert(file.end(), pixel_bytes.begin(), pixel_bytes.end());
  return file;
}

size_t RowBytes(int32_t width, uint16_t bits_per_pixel) {
  // Rounds up to whole words: width 9 at 4 bits is 36 bits, so (36 + 31) / 32 = 2 words, 8 bytes.
  // A negative width gives 0.
  return (static_cast<size_t>(std::max(width, 0)) * bits_per_pixel + 31) / 32 * 4;
}

std::vector<uint8_t> PackRows(int32_t width, int32_t height, const std::vector<uint8_t>& indices) {
  const auto w = static_cast<size_t>(std::max(width, 0));
  const auto h = static_cast<size_t>(std::max(height, 0));
  if (indices.size() != w * h) throw std::invalid_argument("picture_file: indices do not fill the picture");
  const size_t row_bytes = RowBytes(width, 4);
  std::vector<uint8_t> data;
  data.reserve(row_bytes * h);
  // The test comes before the decrement, so the unsigned row runs from h - 1 down to 0, and a
  // height of 0 stores nothing.
  for (size_t row = h; row-- > 0;) {
    std::vector<uint8_t> stored(row_bytes, 0);
    for (size_t i = 0; i < w; ++i) {
      const uint8_t index = indices[row * w + i] & 15U;
      // The left pixel of a pair takes the high four bits: indices 1, 2, 3 become 0x12, 0x30.
      stored[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? index << 4 : index);
    }
    data.insert(data.end(), stored.begin(), stored.end());
  }
  return data;
}

// If several indices map to the colour, the lowest wins.
uint8_t IndexOf(uint8_t screen_colour) {
  for (uint8_t i = 0; i < 16; ++i) {
    if (PictureColourMap[i] == screen_colour) return i;
  }
  throw std::invalid_argument("picture_file: no picture index shows colour " + std::to_string(screen_colour));
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a failed open, write or flush shows in the state returned.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace picture_file
