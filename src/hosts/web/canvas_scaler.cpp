/*
 * Turns a screen of colour numbers into 32-bit canvas pixels, either one for one through a colour
 * table or scaled smoothly to a box of another size. Resize works out once, for the columns and
 * for the rows, which source pixels each box pixel mixes; Scale then goes down the box, has Across
 * widen the source rows it needs, and blends them in pairs. Resize must come first, and the first
 * Scale after a new size must cover every source row, since the new pixels hold nothing yet.
 */
#include "hosts/web/canvas_scaler.h"

#include <algorithm>
#include <cstring>

namespace platform::web {

namespace {

// Opaque: the canvas's top byte is its alpha.
[[gnu::always_inline]] inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  // Returned as it is, top byte included, so the colour table itself must hold opaque colours.
  if (weight == 0 || a == b) return a;
  return 0xFF000000U | BlendColours(a, b, weight);
}

}  // namespace

uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t weight) { return Blend(a, b, weight); }

void ToCanvasColours(const uint8_t* colours, size_t n, const uint32_t (&table)[256], uint32_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = table[colours[i]];
}

void CanvasScaler::Resize(int width, int height, int up) {
  smooth_ = width > 0 && height > 0 && up > 0 && (width != source_width_ || height != source_height_ || up != 1);
  if (!smooth_) {
    // With the kept size zeroed, a later return to the same box builds everything anew.
    pixels_.reset();
    width_ = height_ = up_ = 0;
    return;
  }
  if (width == width_ && height == height_ && up == up_ && pixels_) return;
  width_ = width;
  height_ = height;
  up_ = up;
  BuildSmoothTaps(source_width_, width, up, columns_);
  BuildSmoothTaps(source_height_, height, up, rows_);
  pixels_.reset(new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  upper_.assign(static_cast<size_t>(width), 0);
  lower_.assign(static_cast<size_t>(width), 0);
}

// Colours are looked up before mixing, as a blend of two colour numbers would mean nothing.
void CanvasScaler::Across(const uint8_t* source, const uint32_t (&colours)[256], int row, uint32_t* out) const {
  const uint8_t* in = source + static_cast<size_t>(row) * static_cast<size_t>(source_width_);
  const SmoothTap* tap = columns_.data();
  const SmoothTap* const end = tap + columns_.size();
  for (; tap != end; ++tap) {
    // At weight 0 the pixel at from + 1 is not read, so a tap may stand on the row's last pixel.
    const uint8_t a = in[tap->from];
    *out++ = tap->weight == 0 ? colours[a] : Blend(colours[a], colours[in[tap->from + 1]], tap->weight);
  }
}

std::pair<int, int> CanvasScaler::Scale(const uint8_t* source, const uint32_t (&colours)[256], int first, int last) {
  int top = -1;
  int bottom = -1;
  // Forgotten between calls, since the source may have changed under the same row numbers.
  int upper_row = -1;
  int lower_row = -1;
  // Each source row is scaled across once, into whichever of the two
  // buffers does not hold the row still needed.
  auto across = [&](int row) -> const uint32_t* {
    if (row == upper_row) return upper_.data();
    if (row == lower_row) return lower_.data();
    // Rows are asked for in rising order, so the smaller number is the one done with.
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
  const SmoothTap* const rows = rows_.data();
  uint32_t* const pixels = pixels_.get();
  for (int y = 0; y < height_; ++y) {
    const Tap tap{rows[y].from, rows[y].weight == 0 ? rows[y].from : rows[y].from + 1, rows[y].weight};
    // With only row 5 new, a box row mixing 4 and 5 is remade, but one on 4 alone is not.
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
      // For rows 0 and 1, then 1 and 2: row 0 goes to lower_, 1 to upper_, then 2 replaces 0 while
      // 1 is reused.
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
