#pragma once
// The smooth scaling rule the window and the page share (held to
// tests/support/sharp_bilinear.json): the screen made up by whole `up`
// blocks, then sampled bilinearly at the centre of each output pixel.
#include <cstdint>
#include <vector>

namespace platform {

// One output pixel along an axis: source pixel `from`, blended with the
// next one by weight/256 (0: from alone).
struct SmoothTap {
  int16_t from;
  uint16_t weight;
};

// The output pixels along one axis: output pixel o's centre falls in the
// source scaled up by `up` at texel t0 plus a fraction; the blend with the
// next texel is a blend of two source pixels only where t0 is the last
// texel of its pixel, so most output pixels are one source pixel alone.
inline void BuildSmoothTaps(int source_size, int out_size, int up, std::vector<SmoothTap>& taps) {
  taps.resize(static_cast<size_t>(out_size));
  const int64_t texels = int64_t{up} * source_size;
  const int64_t den = 2 * int64_t{out_size};
  for (int o = 0; o < out_size; ++o) {
    // The centre (o + 1/2) * texels / out_size, less half a texel, in units of 1/den.
    const int64_t num = (2 * int64_t{o} + 1) * texels - out_size;
    // Before the first texel's centre (only where the source is made up
    // by less than the output): the first pixel alone.
    if (num < 0) {
      taps[static_cast<size_t>(o)] = {0, 0};
      continue;
    }
    const int64_t t0 = num / den;
    const auto from = static_cast<int16_t>(t0 / up);
    uint16_t weight = 0;
    if (t0 + 1 < texels && (t0 + 1) / up != from) weight = static_cast<uint16_t>(((num % den) * 256 + den / 2) / den);
    taps[static_cast<size_t>(o)] = {from, weight};
  }
}

// a and b mixed, weight/256 of b, the fraction dropped (rounding cost the
// window a whole frame 9%); channel by channel, two at once; the top byte
// (alpha) comes out 0.
[[gnu::always_inline]] inline uint32_t BlendColours(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t red_blue = ((a & 0xFF00FFU) * keep + (b & 0xFF00FFU) * weight) >> 8;
  const uint32_t green = ((a & 0x00FF00U) * keep + (b & 0x00FF00U) * weight) >> 8;
  return (red_blue & 0xFF00FFU) | (green & 0x00FF00U);
}

}  // namespace platform
