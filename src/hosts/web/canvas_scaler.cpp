#include "hosts/web/canvas_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::web {

namespace {

// Sharp bilinear along one axis: `size` source pixels, each made up `up`
// times, sampled at the centre of each of n target pixels. In doubles and
// rounded half up, as the rule's reference pixels are worked out.
std::vector<CanvasScaler::Tap> Taps(int n, int size, int up) {
  std::vector<CanvasScaler::Tap> taps(static_cast<size_t>(n));
  const int total = size * up;
  for (int t = 0; t < n; ++t) {
    const double at = std::min(std::max((t + 0.5) * total / n - 0.5, 0.0), static_cast<double>(total - 1));
    const int block = static_cast<int>(std::floor(at));
    taps[static_cast<size_t>(t)] = {block / up, std::min(block + 1, total - 1) / up,
                                    static_cast<uint32_t>(std::floor((at - block) * 256 + 0.5))};
  }
  return taps;
}

// The pixel loops are written on plain pointers and inline by force: the
// module is compiled for size, which calls even a vector's operator[].
[[gnu::always_inline]] inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  if (weight == 0 || a == b) return a;
  const uint32_t keep = 256 - weight;
  return 0xFF000000U | (((a & 0xFFU) * keep + (b & 0xFFU) * weight) >> 8) |
         ((((a >> 8 & 0xFFU) * keep + (b >> 8 & 0xFFU) * weight) >> 8) << 8) |
         ((((a >> 16 & 0xFFU) * keep + (b >> 16 & 0xFFU) * weight) >> 8) << 16);
}

}  // namespace

uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t weight) { return Blend(a, b, weight); }

void ToCanvasColours(const uint8_t* colours, size_t n, const uint32_t (&table)[256], uint32_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = table[colours[i]];
}

void CanvasScaler::Resize(int width, int height, int up) {
  smooth_ = width > 0 && height > 0 && up > 0 && (width != source_width_ || height != source_height_ || up != 1);
  if (!smooth_) {
    pixels_.reset();
    width_ = height_ = up_ = 0;
    return;
  }
  if (width == width_ && height == height_ && up == up_ && pixels_) return;
  width_ = width;
  height_ = height;
  up_ = up;
  columns_ = Taps(width, source_width_, up);
  rows_ = Taps(height, source_height_, up);
  pixels_.reset(new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  upper_.assign(static_cast<size_t>(width), 0);
  lower_.assign(static_cast<size_t>(width), 0);
}

void CanvasScaler::Across(const uint8_t* source, const uint32_t (&colours)[256], int row, uint32_t* out) const {
  const uint8_t* in = source + static_cast<size_t>(row) * static_cast<size_t>(source_width_);
  const Tap* tap = columns_.data();
  const Tap* const end = tap + columns_.size();
  for (; tap != end; ++tap) {
    const uint8_t a = in[tap->first], b = in[tap->second];
    *out++ = a == b ? colours[a] : Blend(colours[a], colours[b], tap->weight);
  }
}

std::pair<int, int> CanvasScaler::Scale(const uint8_t* source, const uint32_t (&colours)[256], int first, int last) {
  int top = -1;
  int bottom = -1;
  int upper_row = -1;
  int lower_row = -1;
  // Each source row is scaled across once, into whichever of the two
  // buffers does not hold the row still needed.
  auto across = [&](int row) -> const uint32_t* {
    if (row == upper_row) return upper_.data();
    if (row == lower_row) return lower_.data();
    if (upper_row < lower_row) {
      Across(source, colours, row, upper_.data());
      upper_row = row;
      return upper_.data();
    }
    Across(source, colours, row, lower_.data());
    lower_row = row;
    return lower_.data();
  };
  const size_t width = static_cast<size_t>(width_);
  const Tap* const rows = rows_.data();
  uint32_t* const pixels = pixels_.get();
  for (int y = 0; y < height_; ++y) {
    const Tap& tap = rows[y];
    const bool reached = (tap.first >= first && tap.first < last) || (tap.second >= first && tap.second < last);
    if (!reached) continue;
    if (top < 0) top = y;
    bottom = y + 1;
    uint32_t* out = pixels + static_cast<size_t>(y) * width;
    const uint32_t* above = across(tap.first);
    if (tap.weight == 0 || tap.first == tap.second) {
      std::memcpy(out, above, width * sizeof *out);
      continue;
    }
    // Both rows held at once: the first is the older buffer's, kept.
    if (tap.second != upper_row && tap.second != lower_row) {
      uint32_t* spare = tap.first == upper_row ? lower_.data() : upper_.data();
      Across(source, colours, tap.second, spare);
      (tap.first == upper_row ? lower_row : upper_row) = tap.second;
    }
    const uint32_t* below = tap.second == upper_row ? upper_.data() : lower_.data();
    for (size_t x = 0; x < width; ++x) out[x] = Blend(above[x], below[x], tap.weight);
  }
  if (top < 0) return {0, 0};
  return {top, bottom};
}

}  // namespace platform::web
