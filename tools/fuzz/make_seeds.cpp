// Writes the fuzzer's seed corpus: small valid 4-bit pictures in the layout
// the loader reads, plus one with 8 bits per pixel, into the folder given.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "picture_file.h"

namespace {

// A width x height picture whose pixel bytes follow a simple pattern.
std::vector<uint8_t> Picture(int32_t width, int32_t height, uint16_t bits, uint8_t seed) {
  std::vector<uint8_t> data(picture_file::RowBytes(width, bits) * static_cast<size_t>(height));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(seed + i * 37);
  return picture_file::File({width, height, bits}, data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  struct Seed {
    const char* name;
    int32_t width, height;
    uint16_t bits;
  };
  const Seed seeds[] = {{"tiny.vlk", 5, 3, 4}, {"cell.vlk", 20, 20, 4}, {"tile.vlk", 40, 40, 4},
                        {"wide.vlk", 9, 2, 4}, {"odd.vlk", 3, 7, 4},    {"bits8.vlk", 4, 2, 8}};
  uint8_t pattern = 0x12;
  for (const Seed& s : seeds) {
    const std::string path = std::string(argv[1]) + "/" + s.name;
    if (!picture_file::Write(path, Picture(s.width, s.height, s.bits, pattern))) {
      std::perror(path.c_str());
      return 1;
    }
    pattern = static_cast<uint8_t>(pattern + 0x31);
  }
  return 0;
}
