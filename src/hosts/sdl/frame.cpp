// Scaling the screen into a window surface, and finding what changed.
#include "hosts/sdl/frame.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define MINEFIELD_SSSE3 1
#endif

namespace platform::sdl {

// Lowered only by the tests, to check the narrower ways on this processor.
static VectorWidth widest = VectorWidth::Avx2;

void LimitVectorWidth(VectorWidth most) { widest = most; }

FrameLayout LayoutFrame(int surface_width, int surface_height, bool whole_pixels) {
  const int scale = std::max(1, std::min(surface_width / kScreenWidth, surface_height / kScreenHeight));
  const FrameLayout whole{(surface_width - kScreenWidth * scale) / 2,
                          (surface_height - kScreenHeight * scale) / 2,
                          kScreenWidth * scale,
                          kScreenHeight * scale,
                          scale,
                          true};
  // The largest 4:3 area the surface holds; where the whole multiple
  // already fills it, that is the picture.
  const int height = std::min(surface_height, surface_width * 3 / 4);
  if (whole_pixels || height <= kScreenHeight * scale) return whole;
  const int width = (height * 4 + 1) / 3;
  const int up = std::max((width + kScreenWidth - 1) / kScreenWidth, (height + kScreenHeight - 1) / kScreenHeight);
  return {(surface_width - width) / 2, (surface_height - height) / 2, width, height, up, false};
}

// The first and the last column where two rows differ; false when they are
// the same. Sixteen columns at a time, from each end.
#if defined(__SSE2__)
// Bit i set where byte i of the 16 at was and is are the same.
static inline int SameBytes(const uint8_t* was, const uint8_t* is) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(was)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(is))));
}

// Whether the 64 bytes at was and is are all the same.
static inline bool Same64(const uint8_t* was, const uint8_t* is) {
  __m128i same = _mm_set1_epi8(-1);
  for (int k = 0; k < 64; k += 16) {
    same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(was + k)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(is + k))));
  }
  return _mm_movemask_epi8(same) == 0xFFFF;
}

static bool Differences(const uint8_t* was, const uint8_t* is, int& first, int& last) {
  static_assert(kScreenWidth % 64 == 0);
  int x = 0;
  while (x < kScreenWidth && Same64(was + x, is + x)) x += 64;
  if (x == kScreenWidth) return false;
  int same = 0;
  while ((same = SameBytes(was + x, is + x)) == 0xFFFF) x += 16;
  first = x + __builtin_ctz(static_cast<unsigned>(~same) & 0xFFFFU);
  // The 64 bytes with the first difference differ: the search from the
  // right ends there at the latest.
  x = kScreenWidth - 64;
  while (Same64(was + x, is + x)) x -= 64;
  x += 48;
  while ((same = SameBytes(was + x, is + x)) == 0xFFFF) x -= 16;
  last = x + 31 - __builtin_clz(static_cast<unsigned>(~same) & 0xFFFFU);
  return true;
}
#endif
#if defined(__x86_64__)
#define MINEFIELD_AVX2 1
// Bit i set where byte i of the 32 at was and is are the same.
__attribute__((target("avx2"))) static inline uint32_t SameBytes32(const uint8_t* was, const uint8_t* is) {
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(was)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(is)))));
}

__attribute__((target("avx2"))) static inline bool Same64Avx2(const uint8_t* was, const uint8_t* is) {
  const __m256i low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(was)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(is)));
  const __m256i high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(was + 32)),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(is + 32)));
  return _mm256_movemask_epi8(_mm256_and_si256(low, high)) == -1;
}

// Differences, 32 columns at a time.
__attribute__((target("avx2"))) static bool DifferencesAvx2(const uint8_t* was, const uint8_t* is, int& first,
                                                            int& last) {
  int x = 0;
  while (x < kScreenWidth && Same64Avx2(was + x, is + x)) x += 64;
  if (x == kScreenWidth) return false;
  uint32_t same = 0;
  while ((same = SameBytes32(was + x, is + x)) == 0xFFFFFFFFU) x += 32;
  first = x + __builtin_ctz(~same);
  x = kScreenWidth - 64;
  while (Same64Avx2(was + x, is + x)) x -= 64;
  x += 32;
  while ((same = SameBytes32(was + x, is + x)) == 0xFFFFFFFFU) x -= 32;
  last = x + 31 - __builtin_clz(~same);
  return true;
}

static bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && widest >= VectorWidth::Avx2;
}
#endif
#if !defined(__SSE2__)
static bool Differences(const uint8_t* was, const uint8_t* is, int& first, int& last) {
  if (std::memcmp(was, is, kScreenWidth) == 0) return false;
  int x = 0;
  while (was[x] == is[x]) ++x;
  first = x;
  x = kScreenWidth - 1;
  while (was[x] == is[x]) --x;
  last = x;
  return true;
}
#endif

// Whether eight marks in a row are all clear.
static inline bool Zero8(const uint8_t* marks) {
  uint64_t word = 0;
  std::memcpy(&word, marks, 8);
  return word == 0;
}

void ChangedParts(const ScreenPixels& before, const ScreenPixels& now, const uint8_t* rows,
                  std::vector<ScreenRect>& parts) {
  // Rows this close together go in one part: one update of the window
  // costs more than a few rows converted for nothing.
  constexpr int kJoinGap = 4;
  parts.clear();
  for (int y = 0; y < kScreenHeight; ++y) {
    if (rows != nullptr && rows[y] == 0) {
      // A key's frame marks a few rows of 480: the others are passed over
      // by the word.
      while (y + 8 <= kScreenHeight && Zero8(rows + y)) y += 8;
      if (y == kScreenHeight) break;
      if (rows[y] == 0) continue;
    }
    int left = 0;
    int right = 0;
#if MINEFIELD_AVX2
    if (HasAvx2() ? !DifferencesAvx2(before[y], now[y], left, right) : !Differences(before[y], now[y], left, right)) {
      continue;
    }
#else
    if (!Differences(before[y], now[y], left, right)) continue;
#endif
    if (!parts.empty() && y - (parts.back().y + parts.back().h) <= kJoinGap) {
      ScreenRect& part = parts.back();
      const int x0 = std::min(part.x, left);
      const int x1 = std::max(part.x + part.w, right + 1);
      part = {x0, part.y, x1 - x0, y + 1 - part.y};
    } else {
      parts.push_back({left, y, right - left + 1, 1});
    }
  }
}

namespace {

// Whether 0xRRGGBB is the surface's own 32-bit value, but for the alpha
// bits: the one format painted directly. Any other is painted in it first
// and converted by SDL.
bool IsXrgb(const SDL_PixelFormat* format) {
  return format->BytesPerPixel == 4 && format->palette == nullptr && format->Rmask == 0xFF0000U &&
         format->Gmask == 0x00FF00U && format->Bmask == 0x0000FFU;
}

// The output pixels [first, end) that show screen pixels [from, to).
void TapsShowing(const std::vector<FramePainter::Tap>& taps, int from, int to, int& first, int& end) {
  const auto lower = std::partition_point(taps.begin(), taps.end(), [&](const FramePainter::Tap& tap) {
    return tap.from + (tap.weight != 0 ? 1 : 0) < from;
  });
  const auto upper =
      std::partition_point(lower, taps.end(), [&](const FramePainter::Tap& tap) { return tap.from < to; });
  first = static_cast<int>(lower - taps.begin());
  end = static_cast<int>(upper - taps.begin());
}

#if MINEFIELD_SSSE3
// Sixteen colour numbers of the 16 colours into their surface pixels at
// once: each byte of a pixel looked up in a table of that byte of the 16
// values. The pixels [0, n) of in as far as they come in runs of sixteen
// of the 16 colours (planes: byte b of colour c at [b][c]); returns how many were done, the rest left to the
// plain loop. copies is 1 or 2: each pixel written that many times.
__attribute__((target("ssse3"))) int SixteenColours(const uint8_t* in, int n, const uint8_t (*planes)[16],
                                                    uint32_t* out, int copies) {
  const __m128i plane0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
  const __m128i plane1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
  const __m128i plane2 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
  const __m128i plane3 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
  const __m128i high = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(index, high), zero)) != 0xFFFF) break;
    const __m128i b0 = _mm_shuffle_epi8(plane0, index);
    const __m128i b1 = _mm_shuffle_epi8(plane1, index);
    const __m128i b2 = _mm_shuffle_epi8(plane2, index);
    const __m128i b3 = _mm_shuffle_epi8(plane3, index);
    const __m128i low01 = _mm_unpacklo_epi8(b0, b1);
    const __m128i low23 = _mm_unpacklo_epi8(b2, b3);
    const __m128i high01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i high23 = _mm_unpackhi_epi8(b2, b3);
    const __m128i pixels[4] = {_mm_unpacklo_epi16(low01, low23), _mm_unpackhi_epi16(low01, low23),
                               _mm_unpacklo_epi16(high01, high23), _mm_unpackhi_epi16(high01, high23)};
    auto* to = reinterpret_cast<__m128i*>(out + copies * i);
    if (copies == 1) {
      for (int k = 0; k < 4; ++k) _mm_storeu_si128(to + k, pixels[k]);
    } else {
      for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(to + 2 * k, _mm_unpacklo_epi32(pixels[k], pixels[k]));
        _mm_storeu_si128(to + 2 * k + 1, _mm_unpackhi_epi32(pixels[k], pixels[k]));
      }
    }
  }
  return i;
}

#if MINEFIELD_AVX2
// The fewest pixels of a row that ThirtyTwoColours is called for.
constexpr int kWideRun = 128;

// SixteenColours, thirty-two at a time: the same lookups in both halves of
// the registers, whose pixels come out by halves and are put in order.
__attribute__((target("avx2"))) int ThirtyTwoColours(const uint8_t* in, int n, const uint8_t (*planes)[16],
                                                     uint32_t* out, int copies) {
  __m256i plane[4];
  for (int b = 0; b < 4; ++b) {
    plane[b] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(planes[b])));
  }
  const __m256i high = _mm256_set1_epi8(static_cast<char>(0xF0));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i first_four = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i last_four = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(index, high), zero)) != -1) break;
    const __m256i b0 = _mm256_shuffle_epi8(plane[0], index);
    const __m256i b1 = _mm256_shuffle_epi8(plane[1], index);
    const __m256i b2 = _mm256_shuffle_epi8(plane[2], index);
    const __m256i b3 = _mm256_shuffle_epi8(plane[3], index);
    const __m256i low01 = _mm256_unpacklo_epi8(b0, b1);
    const __m256i low23 = _mm256_unpacklo_epi8(b2, b3);
    const __m256i high01 = _mm256_unpackhi_epi8(b0, b1);
    const __m256i high23 = _mm256_unpackhi_epi8(b2, b3);
    // Pixels 0-3 and 16-19, 4-7 and 20-23, 8-11 and 24-27, 12-15 and 28-31.
    const __m256i q0 = _mm256_unpacklo_epi16(low01, low23);
    const __m256i q1 = _mm256_unpackhi_epi16(low01, low23);
    const __m256i q2 = _mm256_unpacklo_epi16(high01, high23);
    const __m256i q3 = _mm256_unpackhi_epi16(high01, high23);
    const __m256i pixels[4] = {_mm256_permute2x128_si256(q0, q1, 0x20), _mm256_permute2x128_si256(q2, q3, 0x20),
                               _mm256_permute2x128_si256(q0, q1, 0x31), _mm256_permute2x128_si256(q2, q3, 0x31)};
    auto* to = reinterpret_cast<__m256i*>(out + copies * i);
    if (copies == 1) {
      for (int k = 0; k < 4; ++k) _mm256_storeu_si256(to + k, pixels[k]);
    } else {
      for (int k = 0; k < 4; ++k) {
        _mm256_storeu_si256(to + 2 * k, _mm256_permutevar8x32_epi32(pixels[k], first_four));
        _mm256_storeu_si256(to + 2 * k + 1, _mm256_permutevar8x32_epi32(pixels[k], last_four));
      }
    }
  }
  return i;
}
#endif

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has && widest >= VectorWidth::Sse;
}
#endif

}  // namespace

void FramePainter::Prepare(const SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  if (surface->w != width_ || surface->h != height_ || format->format != format_) {
    width_ = surface->w;
    height_ = surface->h;
    format_ = format->format;
    layout_ = LayoutFrame(width_, height_, whole_pixels_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    alpha_ = 0;
    if (IsXrgb(format)) {
      alpha_ = format->Amask;
    } else {
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGB888);
    }
    for (int c = 0; c < 256; ++c) mapped_[c] = PaletteColour(*palette_, static_cast<uint8_t>(c)) | alpha_;
    for (int i = 0; i < 256; ++i) {
      const uint64_t a = mapped_[i & 15];
      const uint64_t b = mapped_[i >> 4];
      pairs_[i] = a | b << 32;
      quads_[i] = {a | a << 32, b | b << 32};
    }
    for (int c = 0; c < 16; ++c) {
      for (int b = 0; b < 4; ++b) planes_[b][c] = static_cast<uint8_t>(mapped_[c] >> (8 * b));
    }
    if (!layout_.whole) {
      BuildSmoothTaps(kScreenWidth, layout_.width, layout_.scale, columns_);
      BuildSmoothTaps(kScreenHeight, layout_.height, layout_.scale, rows_);
      upper_.resize(static_cast<size_t>(layout_.width));
      lower_.resize(static_cast<size_t>(layout_.width));
    }
  }
}

FramePainter::~FramePainter() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

void FramePainter::PaintWhole(SDL_Surface* surface, const ScreenPixels& pixels) {
  Prepare(surface);
  // Black only around the picture: what it covers is painted once.
  const int left = std::max(0, layout_.left);
  const int top = std::max(0, layout_.top);
  const int right = std::min(surface->w, layout_.left + layout_.width);
  const int bottom = std::min(surface->h, layout_.top + layout_.height);
  const SDL_Rect around[4] = {{0, 0, surface->w, top},
                              {0, bottom, surface->w, surface->h - bottom},
                              {0, top, left, bottom - top},
                              {right, top, surface->w - right, bottom - top}};
  const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  for (const SDL_Rect& rect : around) {
    if (rect.w > 0 && rect.h > 0) SDL_FillRect(surface, &rect, black);
  }
  PaintPart(surface, pixels, {0, 0, kScreenWidth, kScreenHeight});
}

SDL_Rect FramePainter::PaintPart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part) {
  Prepare(surface);
  SDL_Surface* target = staging_ != nullptr ? staging_ : surface;
  if (target == nullptr) return {0, 0, 0, 0};
  const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
  const SDL_Rect painted = layout_.whole ? PaintWholePart(target, pixels, part) : PaintSmoothPart(target, pixels, part);
  if (locked) SDL_UnlockSurface(target);
  if (target != surface && painted.w > 0) {
    // SDL converts into the surface's own format.
    SDL_Rect from = painted;
    SDL_Rect to = painted;
    SDL_BlitSurface(target, &from, surface, &to);
  }
  return painted;
}

SDL_Rect FramePainter::PaintWholePart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part) {
  const int s = layout_.scale;
  // The part in surface pixels, clipped to the surface.
  const int x0 = std::max(0, layout_.left + part.x * s);
  const int y0 = std::max(0, layout_.top + part.y * s);
  const int x1 = std::min(surface->w, layout_.left + (part.x + part.w) * s);
  const int y1 = std::min(surface->h, layout_.top + (part.y + part.h) * s);
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};

  auto* base = static_cast<uint8_t*>(surface->pixels);
  const uint32_t* mapped = mapped_;
  // Each screen row is scaled once into the surface's first line for it,
  // and the other lines of that row are copies of it.
  for (int y = y0; y < y1;) {
    const int screen_y = (y - layout_.top) / s;
    const int lines = std::min(y1, layout_.top + (screen_y + 1) * s) - y;
    uint8_t* line = base + static_cast<ptrdiff_t>(y) * surface->pitch;
    const uint8_t* row = pixels[screen_y];
    auto* out = reinterpret_cast<uint32_t*>(line) + x0;
    // Screen pixel sx and the copies of it still to write, from x0 on.
    int sx = (x0 - layout_.left) / s;
    int copies = s - (x0 - layout_.left) % s;
    if (s == 1) {
      const uint8_t* in = row + sx;
      const int n = x1 - x0;
      int i = 0;
#if MINEFIELD_AVX2
      // Worth its set-up on long runs only (a key's parts are a cell wide).
      if (n >= kWideRun && HasAvx2()) i = ThirtyTwoColours(in, n, planes_, out, 1);
#endif
#if MINEFIELD_SSSE3
      if (HasSsse3()) i += SixteenColours(in + i, n - i, planes_, out + i, 1);
#endif
      // Eight screen pixels at a time, as four pairs, while all are of the
      // 16 colours; any other colour number one by one.
      for (; i + 8 <= n; i += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, in + i, 8);
        if ((eight & 0xF0F0F0F0F0F0F0F0U) != 0) {
          for (int k = 0; k < 8; ++k) out[i + k] = mapped[in[i + k]];
          continue;
        }
        for (int k = 0; k < 4; ++k) {
          const uint64_t two = eight >> (16 * k);
          std::memcpy(out + i + 2 * k, &pairs_[(two & 0x0F) | ((two >> 4) & 0xF0)], 8);
        }
      }
      for (; i < n; ++i) out[i] = mapped[in[i]];
    } else if (s == 2 && copies == 2) {
      // The window at twice the screen, a pixel's two copies in one store,
      // two pixels' four in one where both are of the 16 colours.
      const int pixels_in = (x1 - x0) / 2;
      const uint8_t* in = row + sx;
      int i = 0;
#if MINEFIELD_AVX2
      if (pixels_in >= kWideRun && HasAvx2()) i = ThirtyTwoColours(in, pixels_in, planes_, out, 2);
#endif
#if MINEFIELD_SSSE3
      if (HasSsse3()) i += SixteenColours(in + i, pixels_in - i, planes_, out + 2 * i, 2);
#endif
      for (; i + 2 <= pixels_in; i += 2) {
        if (((in[i] | in[i + 1]) & 0xF0) == 0) {
          std::memcpy(out + 2 * i, &quads_[in[i] | in[i + 1] << 4], 16);
        } else {
          for (int k = 0; k < 2; ++k) {
            const uint64_t value = mapped[in[i + k]];
            const uint64_t both = value | value << 32;
            std::memcpy(out + 2 * (i + k), &both, 8);
          }
        }
      }
      for (; i < pixels_in; ++i) {
        const uint64_t value = mapped[in[i]];
        const uint64_t both = value | value << 32;
        std::memcpy(out + 2 * i, &both, 8);
      }
      if ((x1 - x0) % 2 != 0) out[2 * pixels_in] = mapped[in[pixels_in]];
    } else {
      for (int x = x0; x < x1; ++sx, copies = s) {
        const int n = std::min(x1 - x, copies);
        std::fill_n(out, n, mapped[row[sx]]);
        out += n;
        x += n;
      }
    }
    const size_t width = static_cast<size_t>(x1 - x0) * 4;
    for (int copy = 1; copy < lines; ++copy) {
      std::memcpy(line + static_cast<ptrdiff_t>(copy) * surface->pitch + x0 * 4, line + x0 * 4, width);
    }
    y += lines;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Screen row screen_y scaled along x into out, output columns [x0, x1).
void FramePainter::SmoothRow(const ScreenPixels& pixels, int screen_y, int x0, int x1, uint32_t* out) const {
  const uint8_t* row = pixels[screen_y];
  const uint32_t* mapped = mapped_;
  const Tap* taps = columns_.data();
  const uint32_t alpha = alpha_;
  for (int x = x0; x < x1; ++x) {
    const Tap tap = taps[x];
    const uint32_t here = mapped[row[tap.from]];
    *out++ = tap.weight == 0 ? here : BlendColours(here, mapped[row[tap.from + 1]], tap.weight) | alpha;
  }
}

SDL_Rect FramePainter::PaintSmoothPart(SDL_Surface* surface, const ScreenPixels& pixels, ScreenRect part) {
  int x0 = 0;
  int x1 = 0;
  int y0 = 0;
  int y1 = 0;
  TapsShowing(columns_, part.x, part.x + part.w, x0, x1);
  TapsShowing(rows_, part.y, part.y + part.h, y0, y1);
  // Clipped to the surface, in the picture's own coordinates.
  x0 = std::max(x0, -layout_.left);
  y0 = std::max(y0, -layout_.top);
  x1 = std::min(x1, surface->w - layout_.left);
  y1 = std::min(y1, surface->h - layout_.top);
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};

  const auto n = static_cast<size_t>(x1 - x0);
  const uint32_t alpha = alpha_;
  // The two screen rows last scaled along x, kept while the output rows
  // that blend them go by.
  uint32_t* rows[2] = {upper_.data(), lower_.data()};
  int row_of[2] = {-1, -1};
  auto scaled = [&](int screen_y, int keep) -> const uint32_t* {
    for (int i = 0; i < 2; ++i) {
      if (row_of[i] == screen_y) return rows[i];
    }
    const int i = row_of[0] == keep ? 1 : 0;
    SmoothRow(pixels, screen_y, x0, x1, rows[i]);
    row_of[i] = screen_y;
    return rows[i];
  };
  auto* base = static_cast<uint8_t*>(surface->pixels);
  for (int y = y0; y < y1; ++y) {
    const Tap tap = rows_[static_cast<size_t>(y)];
    const uint32_t* colours = scaled(tap.from, -1);
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(layout_.top + y) * surface->pitch) +
                layout_.left + x0;
    if (tap.weight == 0) {
      std::memcpy(out, colours, n * 4);
      continue;
    }
    const uint32_t* next = scaled(tap.from + 1, tap.from);
    const uint32_t weight = tap.weight;
    for (size_t i = 0; i < n; ++i) out[i] = BlendColours(colours[i], next[i], weight) | alpha;
  }
  return {layout_.left + x0, layout_.top + y0, x1 - x0, y1 - y0};
}

}  // namespace platform::sdl
