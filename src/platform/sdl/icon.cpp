// The window's icon: the backdrop picture decoded into an SDL surface, or the built-in one.
#include "platform/sdl/icon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/record_file.h"

namespace platform::sdl {

#include "platform/sdl/minefield.xpm"

namespace {

uint32_t Little(const std::vector<uint8_t>& data, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | data[at + static_cast<size_t>(i)];
  return value;
}

}  // namespace

// The picture layout: a 14-byte file header, an information header whose
// first word is its size, the colour table in blue-green-red-unused
// quadruples, then rows from the bottom up (top down when the height is
// negative), each padded to 4 bytes, two pixels a byte, high half first.
SDL_Surface* LoadPictureIcon(std::string_view name) {
  // Found and opened as every picture is: only a plain file, opened without
  // waiting, so a FIFO or a device named like the picture can't hold the
  // game up.
  RecordFile file;
  if (!OpenRecordFile(file, name, 1)) return nullptr;
  struct stat st {};
  constexpr off_t kLargestIcon = 1 << 20;
  if (fstat(file.fd, &st) != 0 || st.st_size > kLargestIcon) return nullptr;
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t got = read(file.fd, data.data() + done, data.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  data.resize(done);
  if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return nullptr;
  const uint32_t pixels_at = Little(data, 10, 4);
  const uint32_t header_size = Little(data, 14, 4);
  const auto width = static_cast<int32_t>(Little(data, 18, 4));
  const auto raw_height = static_cast<int32_t>(Little(data, 22, 4));
  const uint32_t bits = Little(data, 28, 2);
  const uint32_t compression = Little(data, 30, 4);
  uint32_t colours = Little(data, 46, 4);
  if (colours == 0 || colours > 16) colours = 16;
  const int32_t height = raw_height < 0 ? -raw_height : raw_height;
  if (bits != 4 || compression != 0 || width <= 0 || width > 256 || height <= 0 || height > 256) return nullptr;
  const size_t stride = (static_cast<size_t>(width) * 4 + 31) / 32 * 4;
  const size_t palette_at = 14 + size_t{header_size};
  if (palette_at + colours * 4 > data.size() || pixels_at + stride * static_cast<size_t>(height) > data.size()) {
    return nullptr;
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = pixels_at + stride * static_cast<size_t>(raw_height < 0 ? y : height - 1 - y);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t byte = data[row + static_cast<size_t>(x / 2)];
      const uint32_t index = (x % 2 == 0 ? byte >> 4 : byte & 0x0F) % colours;
      const size_t entry = palette_at + index * 4;
      out[x] = SDL_MapRGBA(icon->format, data[entry + 2], data[entry + 1], data[entry], 255);
    }
  }
  return icon;
}

// The drawn icon: an image in the X pixmap text form, one character a pixel.
SDL_Surface* BuiltInIcon() {
  int width = 0;
  int height = 0;
  int colours = 0;
  int per_pixel = 0;
  if (std::sscanf(minefield_xpm[0], "%d %d %d %d", &width, &height, &colours, &per_pixel) != 4 || per_pixel != 1) {
    return nullptr;
  }
  uint32_t rgba[256] = {};
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return nullptr;
  for (int c = 1; c <= colours; ++c) {
    const char* line = minefield_xpm[c];
    unsigned value = 0;
    const auto key = static_cast<unsigned char>(line[0]);
    if (std::strstr(line, "None") == nullptr && std::sscanf(line + 1, " c #%6x", &value) == 1) {
      rgba[key] = SDL_MapRGBA(icon->format, static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value), 255);
    } else {
      rgba[key] = SDL_MapRGBA(icon->format, 0, 0, 0, 0);
    }
  }
  for (int y = 0; y < height; ++y) {
    const char* line = minefield_xpm[1 + colours + y];
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < width; ++x) out[x] = rgba[static_cast<unsigned char>(line[x])];
  }
  return icon;
}

}  // namespace platform::sdl
