// Writes the fuzzer's seed corpus: small valid 4-bit pictures in the layout
// the loader reads, plus one with 8 bits per pixel, into the folder given.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A width x height picture whose pixel bytes follow a simple pattern, stored
// bottom row first, each row padded to a multiple of 4 bytes.
std::vector<uint8_t> Picture(int32_t width, int32_t height, uint16_t bits, uint8_t seed) {
  const size_t row_bytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  std::vector<uint8_t> file(118, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put(file, 10, 118, 4);
  Put(file, 14, 40, 4);
  Put(file, 18, static_cast<uint32_t>(width), 4);
  Put(file, 22, static_cast<uint32_t>(height), 4);
  Put(file, 26, 1, 2);
  Put(file, 28, bits, 2);
  for (size_t i = 0; i < row_bytes * static_cast<size_t>(height); ++i) {
    file.push_back(static_cast<uint8_t>(seed + i * 37));
  }
  Put(file, 2, static_cast<uint32_t>(file.size()), 4);
  return file;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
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
    if (!Write(path, Picture(s.width, s.height, s.bits, pattern))) {
      std::perror(path.c_str());
      return 1;
    }
    pattern = static_cast<uint8_t>(pattern + 0x31);
  }
  return 0;
}
