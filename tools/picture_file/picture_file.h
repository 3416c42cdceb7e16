#pragma once
// Writes 16-colour picture files in the layout the game's loader reads: a
// 14-byte file header, a 40-byte information header, the usual 16-entry
// colour table, then the pixel bytes, bottom row first.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace picture_file {

inline constexpr uint32_t kDataOffset = 14 + 40 + 16 * 4;

// The fields of the header that the loader reads.
struct Header {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits_per_pixel = 4;
  uint32_t data_offset = kDataOffset;
};

// A whole file: the header, then pixel_bytes exactly as given from
// data_offset on. An offset below the header's end cuts the header there;
// one far past any real file (above 1 MiB) leaves the pixel bytes right after
// the colour table, where nothing reads them.
std::vector<uint8_t> File(const Header& header, const std::vector<uint8_t>& pixel_bytes);

// The bytes of one stored row: whole 32-bit words.
size_t RowBytes(int32_t width, uint16_t bits_per_pixel);

// 4-bit pixel bytes for width x height file colour indices given top row
// first: stored bottom row first, two pixels a byte, rows padded.
std::vector<uint8_t> PackRows(int32_t width, int32_t height, const std::vector<uint8_t>& indices);

// The file colour index that the loader shows as this screen colour.
uint8_t IndexOf(uint8_t screen_colour);

// Little-endian fields, as every number of the file is stored.
void Put16(std::vector<uint8_t>& file, size_t at, uint32_t value);
void Put32(std::vector<uint8_t>& file, size_t at, uint32_t value);

// Writes bytes to path, replacing it; false when that fails.
bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace picture_file
