// The screen scaled into window surfaces: whole scales, centring, cropping, the changed part.
#include "hosts/sdl/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/sharp_bilinear_table.h"

namespace {

using platform::sdl::FrameLayout;
using platform::sdl::FramePainter;
using platform::sdl::ScreenPixels;
using platform::sdl::ScreenRect;
using platform::sdl::VectorWidth;

struct Screen {
  ScreenPixels pixels;
};

class SdlFrame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    // Light blue everywhere, so the black around the picture shows; a few
    // marked pixels, and stripes and a checkerboard that a smooth scale
    // must keep crisp.
    std::memset(screen->pixels, 9, sizeof(ScreenPixels));
    screen->pixels[0][0] = 4;        // red, the top-left corner
    screen->pixels[0][1] = 2;        // green, right of it
    screen->pixels[479][639] = 14;   // yellow, the bottom-right corner
    screen->pixels[240][320] = 16;   // shows black
    screen->pixels[240][321] = 200;  // so does anything above 15
    for (int y = 300; y < 340; ++y) {
      for (int x = 100; x < 140; ++x) screen->pixels[y][x] = ((x + y) % 2 == 0) ? 15 : 0;
    }
    for (int y = 10; y < 200; ++y) screen->pixels[y][500 + y % 7] = 12;
    // Every one of the 16 colours in every place of a run of sixteen.
    for (int y = 400; y < 410; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) screen->pixels[y][x] = static_cast<uint8_t>((x / 3 + y) % 16);
    }
  }

  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
};

// The same, painted and compared with each width of vector instructions
// (the narrower ones are what processors without the wider get).
class SdlFrameEachWidth : public SdlFrame, public testing::WithParamInterface<VectorWidth> {
 protected:
  void SetUp() override {
    SdlFrame::SetUp();
    platform::sdl::LimitVectorWidth(GetParam());
  }
  void TearDown() override { platform::sdl::LimitVectorWidth(VectorWidth::Avx2); }
};

INSTANTIATE_TEST_SUITE_P(
    Widths, SdlFrameEachWidth, testing::Values(VectorWidth::Avx2, VectorWidth::Sse, VectorWidth::Plain),
    [](const testing::TestParamInfo<VectorWidth>& info) {
      return std::string(info.param == VectorWidth::Avx2 ? "Avx2" : info.param == VectorWidth::Sse ? "Sse" : "Plain");
    });

// A surface of the window kind the dummy driver gives, filled white so that
// what is not painted shows.
struct TestWindow {
  TestWindow(int w, int h) : window(SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN)) {
    if (window != nullptr) surface = SDL_GetWindowSurface(window);
    if (surface != nullptr) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
  }
  ~TestWindow() {
    if (window != nullptr) SDL_DestroyWindow(window);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  SDL_Window* window;
  SDL_Surface* surface = nullptr;
};

uint32_t Rgb(const SDL_Surface* surface, int x, int y) {
  const auto* line = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  uint32_t value = 0;
  std::memcpy(&value, line + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// Every pixel of the surface: screen pixels as scale-by-scale blocks at
// (left, top), black around; the picture today's window shows.
void ExpectWholeMultiple(const SDL_Surface* surface, const ScreenPixels& pixels, int scale, int left, int top) {
  int wrong = 0;
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      const int sx = x - left;
      const int sy = y - top;
      const bool inside = sx >= 0 && sy >= 0 && sx < kScreenWidth * scale && sy < kScreenHeight * scale;
      const uint32_t expected = inside ? platform::VgaColour(pixels[sy / scale][sx / scale]) : 0;
      if (Rgb(surface, x, y) != expected && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Sharp bilinear done the long way: the screen scaled up by the smallest
// whole multiple that reaches the picture's size, nearest-neighbour, then
// sampled bilinearly at each output pixel's centre.
uint32_t SharpBilinear(const ScreenPixels& pixels, const FrameLayout& layout, int ox, int oy) {
  const int k = layout.scale;
  auto texel = [&](int tx, int ty, int shift) {
    tx = std::clamp(tx, 0, kScreenWidth * k - 1);
    ty = std::clamp(ty, 0, kScreenHeight * k - 1);
    return static_cast<double>((platform::VgaColour(pixels[ty / k][tx / k]) >> shift) & 0xFF);
  };
  const double u = (ox + 0.5) * kScreenWidth * k / layout.width - 0.5;
  const double v = (oy + 0.5) * kScreenHeight * k / layout.height - 0.5;
  const int tx = static_cast<int>(std::floor(u));
  const int ty = static_cast<int>(std::floor(v));
  const double fx = u - tx;
  const double fy = v - ty;
  uint32_t rgb = 0;
  for (const int shift : {16, 8, 0}) {
    const double top = texel(tx, ty, shift) * (1 - fx) + texel(tx + 1, ty, shift) * fx;
    const double bottom = texel(tx, ty + 1, shift) * (1 - fx) + texel(tx + 1, ty + 1, shift) * fx;
    rgb |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
  }
  return rgb;
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (const int shift : {16, 8, 0}) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

struct SizeCase {
  int w, h;
  FrameLayout layout;  // where the picture must land, and how
};

// Whole multiples where they fill the surface's 4:3 area (and where the
// surface is smaller than the screen, cropped at 1x as before); otherwise
// the height (or the width, on a tall surface) filled, centred.
const SizeCase kSizes[] = {
    {640, 480, {0, 0, 640, 480, 1, true}},        {1280, 960, {0, 0, 1280, 960, 2, true}},
    {1920, 1440, {0, 0, 1920, 1440, 3, true}},    {2000, 960, {360, 0, 1280, 960, 2, true}},
    {600, 400, {-20, -40, 640, 480, 1, true}},    {1366, 768, {171, 0, 1024, 768, 2, false}},
    {1920, 1080, {240, 0, 1440, 1080, 3, false}}, {800, 600, {0, 0, 800, 600, 2, false}},
    {1400, 1000, {33, 0, 1333, 1000, 3, false}},  {1000, 1400, {0, 325, 1000, 750, 2, false}},
};

TEST_F(SdlFrame, EachSurfaceSizeGetsItsLayout) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const FrameLayout got = platform::sdl::LayoutFrame(c.w, c.h, false);
    EXPECT_EQ(got.left, c.layout.left);
    EXPECT_EQ(got.top, c.layout.top);
    EXPECT_EQ(got.width, c.layout.width);
    EXPECT_EQ(got.height, c.layout.height);
    EXPECT_EQ(got.scale, c.layout.scale);
    EXPECT_EQ(got.whole, c.layout.whole);
  }
}

// Every pixel of the surface, at every size: exact multiples (and whole
// pixels asked for) exactly as today, the rest sharp bilinear within a
// step of rounding, black around the picture.
TEST_P(SdlFrameEachWidth, EverySurfacePixelIsThePictureScaledOrBlack) {
  struct Case {
    int w, h;
    bool whole_pixels;
  };
  const Case cases[] = {{640, 480, false},  {1280, 960, false},  {2000, 960, false}, {600, 400, false},
                        {1366, 768, false}, {1920, 1080, false}, {800, 600, false},  {1000, 1400, false},
                        {1366, 768, true},  {1920, 1080, true},  {800, 600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.whole_pixels ? " whole pixels" : ""));
    TestWindow window(c.w, c.h);
    ASSERT_NE(window.surface, nullptr) << SDL_GetError();
    FramePainter painter(c.whole_pixels);
    painter.PaintWhole(window.surface, screen->pixels);
    const FrameLayout layout = platform::sdl::LayoutFrame(c.w, c.h, c.whole_pixels);
    if (layout.whole) {
      ExpectWholeMultiple(window.surface, screen->pixels, layout.scale, layout.left, layout.top);
      continue;
    }
    int wrong = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const int ox = x - layout.left;
        const int oy = y - layout.top;
        const bool inside = ox >= 0 && oy >= 0 && ox < layout.width && oy < layout.height;
        const uint32_t expected = inside ? SharpBilinear(screen->pixels, layout, ox, oy) : 0;
        if (ChannelDistance(Rgb(window.surface, x, y), expected) > 2 && ++wrong <= 3) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << Rgb(window.surface, x, y) << " not "
                        << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// What sharp means: on alternating white and black, at most one output
// pixel per edge between screen pixels is a mix (a plain bilinear scale
// mixes nearly all of them), and every one is grey. What even means: a lone white pixel on black
// comes out as bright, in all, as the scale (within half an output pixel,
// where nearest-neighbour scaling would give whole pixels of one or the
// other width), wherever it lies.
TEST_F(SdlFrame, SmoothScalingKeepsPixelsCrispAndEven) {
  for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{800, 600}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    std::memset(screen->pixels, 0, sizeof(ScreenPixels));
    for (int x = 0; x < kScreenWidth; x += 2) screen->pixels[100][x] = 15;
    TestWindow window(w, h);
    ASSERT_NE(window.surface, nullptr);
    FramePainter painter;
    painter.PaintWhole(window.surface, screen->pixels);
    const FrameLayout layout = platform::sdl::LayoutFrame(w, h, false);
    const double f = static_cast<double>(layout.width) / kScreenWidth;
    // An output row in the middle of screen row 100.
    const int y = layout.top + static_cast<int>(100.5 * f);
    auto level = [&](int ox) {
      const uint32_t rgb = Rgb(window.surface, layout.left + ox, y);
      EXPECT_EQ(rgb, 0x010101U * (rgb & 0xFF)) << "grey only, at " << ox;
      return static_cast<int>(rgb & 0xFF);
    };
    int mixed = 0;
    for (int ox = 0; ox < layout.width; ++ox) {
      const int l = level(ox);
      mixed += (l != 0 && l != 255) ? 1 : 0;
    }
    EXPECT_LE(mixed, kScreenWidth - 1);

    // One white pixel at a time, painted as a changed part.
    std::memset(screen->pixels[100], 0, kScreenWidth);
    painter.PaintPart(window.surface, screen->pixels, {0, 100, kScreenWidth, 1});
    double worst = 0;
    for (int x = 0; x < kScreenWidth; ++x) {
      screen->pixels[100][x] = 15;
      painter.PaintPart(window.surface, screen->pixels, {x, 100, 1, 1});
      double lit = 0;
      int touched = 0;
      const int from = std::max(0, static_cast<int>(x * f) - 2);
      const int to = std::min(layout.width, static_cast<int>((x + 1) * f) + 3);
      for (int ox = from; ox < to; ++ox) {
        lit += level(ox) / 255.0;
        touched += level(ox) != 0 ? 1 : 0;
      }
      worst = std::max(worst, std::abs(lit - f));
      EXPECT_LE(touched, static_cast<int>(std::ceil(f)) + 1) << "screen column " << x;
      screen->pixels[100][x] = 0;
      painter.PaintPart(window.surface, screen->pixels, {x, 100, 1, 1});
    }
    EXPECT_LT(worst, 0.5) << "a white pixel's brightness strays from the scale " << f;
  }
}

TEST_F(SdlFrame, SixteenBitSurfacesGetTheSameColours) {
  for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{1366, 768}}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(surface, nullptr);
    FramePainter painter;
    painter.PaintWhole(surface, screen->pixels);
    const FrameLayout layout = platform::sdl::LayoutFrame(w, h, false);
    // RGB565 keeps the top 5 or 6 bits of each VGA level.
    auto back = [&](int x, int y) { return Rgb(surface, x, y) & 0xF8FCF8U; };
    EXPECT_EQ(back(layout.left, layout.top), 0xAA0000U & 0xF8FCF8U);
    EXPECT_EQ(back(layout.left + layout.width - 1, layout.top + layout.height - 1), 0xFFFF55U & 0xF8FCF8U);
    EXPECT_EQ(back(layout.left + layout.width / 4, layout.top + layout.height / 8), 0x5555FFU & 0xF8FCF8U);
    if (layout.left > 0) {
      EXPECT_EQ(back(layout.left - 1, h / 2), 0U);
    }
    SDL_FreeSurface(surface);
  }
}

// Only the rows marked are looked at; rows that differ make parts, each
// with its own columns, joined when a few rows apart.
TEST_P(SdlFrameEachWidth, ChangedPartsAreTheDifferingRowsAmongThoseMarked) {
  auto before = std::make_unique<Screen>(*screen);
  for (int y = 100; y < 120; ++y) {
    for (int x = 200; x < 220; ++x) screen->pixels[y][x] = 15;
  }
  screen->pixels[122][205] = 12;  // joins the part above
  screen->pixels[300][600] = 1;   // a part of its own
  screen->pixels[400][10] = 1;    // differs, but not marked
  uint8_t marked[kScreenHeight] = {};
  for (int y = 90; y < 310; ++y) marked[y] = 1;
  std::vector<ScreenRect> parts;
  platform::sdl::ChangedParts(before->pixels, screen->pixels, marked, parts);
  ASSERT_EQ(parts.size(), 2U);
  EXPECT_EQ((std::vector<int>{parts[0].x, parts[0].y, parts[0].w, parts[0].h}), (std::vector<int>{200, 100, 20, 23}));
  EXPECT_EQ((std::vector<int>{parts[1].x, parts[1].y, parts[1].w, parts[1].h}), (std::vector<int>{600, 300, 1, 1}));
  platform::sdl::ChangedParts(before->pixels, screen->pixels, nullptr, parts);
  EXPECT_EQ(parts.size(), 3U) << "every row looked at";
  platform::sdl::ChangedParts(screen->pixels, screen->pixels, nullptr, parts);
  EXPECT_TRUE(parts.empty());
}

// A row's changed columns are found wherever they lie: at either end of
// the row, on each side of a boundary of sixteen, within one run of
// sixteen, one column alone.
TEST_P(SdlFrameEachWidth, ChangedPartsFindTheFirstAndLastChangedColumnOfARow) {
  struct Case {
    std::vector<int> columns;
    int x, w;
  };
  const Case cases[] = {
      {{0}, 0, 1},    {{639}, 639, 1},    {{15, 16}, 15, 2},        {{16, 31}, 16, 16},
      {{5, 9}, 5, 5}, {{0, 639}, 0, 640}, {{17, 47, 300}, 17, 284}, {{624, 623}, 623, 2},
  };
  for (const Case& c : cases) {
    auto now = std::make_unique<Screen>(*screen);
    for (const int x : c.columns) now->pixels[50][x] = static_cast<uint8_t>(screen->pixels[50][x] ^ 1);
    std::vector<ScreenRect> parts;
    platform::sdl::ChangedParts(screen->pixels, now->pixels, nullptr, parts);
    ASSERT_EQ(parts.size(), 1U) << "first changed column " << c.x;
    EXPECT_EQ((std::vector<int>{parts[0].x, parts[0].y, parts[0].w, parts[0].h}), (std::vector<int>{c.x, 50, c.w, 1}));
  }
}

// A marked row is looked at wherever it lies among unmarked ones, and an
// unmarked row is passed over even where it differs.
TEST_P(SdlFrameEachWidth, ChangedPartsLookAtEachMarkedRowAlone) {
  auto now = std::make_unique<Screen>(*screen);
  for (int y = 0; y < kScreenHeight; ++y) now->pixels[y][y % kScreenWidth] ^= 1;
  for (const int row : {0, 7, 8, 9, 100, 471, 472, 479}) {
    uint8_t marked[kScreenHeight] = {};
    marked[row] = 1;
    std::vector<ScreenRect> parts;
    platform::sdl::ChangedParts(screen->pixels, now->pixels, marked, parts);
    ASSERT_EQ(parts.size(), 1U) << "row " << row;
    EXPECT_EQ((std::vector<int>{parts[0].x, parts[0].y, parts[0].w, parts[0].h}), (std::vector<int>{row, row, 1, 1}));
  }
}

// A frame painted by its changed parts over the one before looks exactly
// like the frame painted whole, at whole and smooth scales alike; outside
// the parts (and their blended edges) nothing is touched.
TEST_P(SdlFrameEachWidth, PaintingTheChangedPartsGivesTheWholeFrame) {
  auto before = std::make_unique<Screen>(*screen);
  for (int y = 101; y < 121; ++y) {
    for (int x = 201; x < 221; ++x) screen->pixels[y][x] = 15;
  }
  screen->pixels[0][639] = 13;
  screen->pixels[479][0] = 10;
  for (const auto& [w, h] : {std::pair{1400, 1000}, std::pair{1366, 768}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    TestWindow updated(w, h);
    TestWindow whole(w, h);
    ASSERT_NE(updated.surface, nullptr);
    ASSERT_NE(whole.surface, nullptr);
    FramePainter painter;
    painter.PaintWhole(updated.surface, before->pixels);
    std::vector<ScreenRect> parts;
    platform::sdl::ChangedParts(before->pixels, screen->pixels, nullptr, parts);
    ASSERT_EQ(parts.size(), 3U);
    SDL_Rect covered{0, 0, 0, 0};
    for (const ScreenRect& part : parts) {
      const SDL_Rect painted = painter.PaintPart(updated.surface, screen->pixels, part);
      EXPECT_GT(painted.w, 0);
      if (part.y == 101) covered = painted;
    }
    FramePainter().PaintWhole(whole.surface, screen->pixels);
    ASSERT_EQ(updated.surface->pitch, whole.surface->pitch);
    EXPECT_EQ(std::memcmp(updated.surface->pixels, whole.surface->pixels,
                          static_cast<size_t>(h) * static_cast<size_t>(updated.surface->pitch)),
              0);
    // The part's area is the white square's, a blended pixel around at most.
    const FrameLayout layout = platform::sdl::LayoutFrame(w, h, false);
    const double f = static_cast<double>(layout.width) / kScreenWidth;
    EXPECT_NEAR(covered.x, layout.left + 201 * f, 1.5);
    EXPECT_NEAR(covered.w, 20 * f, 2.5);
    EXPECT_NEAR(covered.y, layout.top + 101 * f, 1.5);
    EXPECT_NEAR(covered.h, 20 * f, 2.5);
  }
}

// The window's sharp bilinear pixels are the rule's reference pixels, to the
// byte: the table that the page's scaler is held to as well
// (tests/support/sharp_bilinear.json, written by sharp_bilinear.py).
TEST_F(SdlFrame, SmoothScalingGivesTheRulesReferencePixels) {
  std::string error;
  const test_support::SharpBilinearTable table = test_support::ReadSharpBilinearTable(error);
  ASSERT_EQ(error, "");
  // The table's colours are the window's.
  for (unsigned c = 0; c < 16; ++c) EXPECT_EQ(table.palette[c], platform::VgaColour(c)) << "colour " << c;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      screen->pixels[y][x] = static_cast<uint8_t>((x / table.column_step + 2 * (y / table.row_step)) % 16);
    }
  }
  for (const test_support::SharpBilinearCase& c : table.cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const FrameLayout layout = platform::sdl::LayoutFrame(c.width, c.height, false);
    EXPECT_FALSE(layout.whole);
    EXPECT_EQ(layout.scale, c.up);
    TestWindow window(c.width, c.height);
    ASSERT_NE(window.surface, nullptr);
    FramePainter().PaintWhole(window.surface, screen->pixels);
    int wrong = 0;
    for (const test_support::SharpBilinearPixel& p : c.pixels) {
      const uint32_t got = Rgb(window.surface, layout.left + p.x, layout.top + p.y);
      if (got != p.rgb && ++wrong <= 5) {
        ADD_FAILURE() << "at " << p.x << "," << p.y << ": " << std::hex << got << ", the rule gives " << p.rgb;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

// A palette changes the colours painted and nothing else: each colour
// number, in a window twice the screen and a 16-bit one, comes out in the
// palette's colour (16 and above black).
TEST(SdlPalette, PaintsEachColourNumberInThePalettesColour) {
  const platform::Palette* palette = platform::FindPalette("high-contrast");
  ASSERT_NE(palette, nullptr);
  auto screen = std::make_unique<Screen>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) screen->pixels[y][x] = static_cast<uint8_t>(x / 32);  // colours 0..19
  }
  TestWindow window(1280, 960);
  ASSERT_NE(window.surface, nullptr) << SDL_GetError();
  FramePainter painter;
  painter.set_palette(*palette);
  painter.PaintWhole(window.surface, screen->pixels);
  for (int colour = 0; colour < 20; ++colour) {
    const uint32_t expected = colour < 16 ? palette->colours[colour] : 0;
    EXPECT_EQ(Rgb(window.surface, colour * 64 + 10, 480), expected) << "colour " << colour;
  }
  // Colour 8, the open cell's plate, is no longer the VGA's dark grey.
  EXPECT_EQ(Rgb(window.surface, 8 * 64, 0), 0x5A5A5AU);
  painter.set_palette(platform::kPalettes[0]);
  painter.PaintWhole(window.surface, screen->pixels);
  EXPECT_EQ(Rgb(window.surface, 8 * 64, 0), 0x555555U);
}
