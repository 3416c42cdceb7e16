// The screen scaled into window surfaces: whole scales, centring, cropping, the changed part.
#include "platform/sdl/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using platform::sdl::ScreenPixels;

// SDL is started once for the whole suite, while the screen is made and marked anew for each test,
// so a test may change it freely.
class SdlFrame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    // Light blue everywhere, so the black around the picture shows; a few
    // marked pixels.
    std::memset(pixels->pixels, 9, sizeof(ScreenPixels));
    pixels->pixels[0][0] = 4;        // red, the top-left corner
    pixels->pixels[0][1] = 2;        // green, right of it
    pixels->pixels[479][639] = 14;   // yellow, the bottom-right corner
    pixels->pixels[240][320] = 16;   // shows black
    pixels->pixels[240][321] = 200;  // so does anything above 15
  }

  // Being a struct, it lets a test copy a whole screen in one go, as AChangedPartIsPaintedAlone
  // does.
  struct Frame {
    ScreenPixels pixels;
  };
  std::unique_ptr<Frame> pixels = std::make_unique<Frame>();
};

// x and y aren't checked against the surface, so callers must keep them inside it.
uint32_t Rgb(SDL_Surface* surface, int x, int y) {
  const auto* line = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  uint32_t value = 0;
  std::memcpy(&value, line + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

struct SizeCase {
  int w, h;
  int scale, left, top;  // where the picture must land
};

// Checks what a player sees in a surface: each screen pixel a crisp
// scale-by-scale block at its place, black around.
void ExpectFrame(SDL_Surface* surface, const SizeCase& c) {
  // The surface pixel at offset (dx, dy) in the block of screen pixel (sx, sy). With scale 2, left
  // 60 and top 20, at(1, 0, 1, 1) reads (60 + 2 + 1, 20 + 0 + 1) = (63, 21).
  auto at = [&](int sx, int sy, int dx, int dy) {
    return Rgb(surface, c.left + sx * c.scale + dx, c.top + sy * c.scale + dy);
  };
  const int last = c.scale - 1;
  // In a cropped picture the corners lie outside the surface, and reading them would leave its
  // memory.
  if (c.left >= 0 && c.top >= 0) {
    // The first and last pixel of a block show that it is filled to its full scale; at scale 1
    // they are the same pixel.
    for (const int d : {0, last}) {
      EXPECT_EQ(at(0, 0, d, d), 0xAA0000U) << "top-left block";
      EXPECT_EQ(at(1, 0, d, d), 0x00AA00U) << "the pixel right of it";
      EXPECT_EQ(at(639, 479, d, d), 0xFFFF55U) << "bottom-right block";
    }
  }
  EXPECT_EQ(at(320, 240, last, 0), 0x000000U) << "colour 16";
  EXPECT_EQ(at(321, 240, 0, last), 0x000000U) << "colour 200";
  EXPECT_EQ(at(322, 240, 0, 0), 0x5555FFU);
  // Still visible in the cropped 600x400 case, at (30 - 20, 50 - 40) = (10, 10).
  EXPECT_EQ(at(30, 50, 0, 0), 0x5555FFU);
  // Checks the columns that touch the picture on either side, where an error of one pixel would
  // show.
  if (c.left > 0) {
    EXPECT_EQ(Rgb(surface, c.left - 1, surface->h / 2), 0U) << "black left of the picture";
    EXPECT_EQ(Rgb(surface, c.left + 640 * c.scale, surface->h / 2), 0U) << "black right of it";
    EXPECT_EQ(Rgb(surface, 0, 0), 0U);
  }
  if (c.top > 0) {
    EXPECT_EQ(Rgb(surface, surface->w / 2, c.top - 1), 0U) << "black above";
    EXPECT_EQ(Rgb(surface, surface->w / 2, c.top + 480 * c.scale), 0U) << "black below";
  }
}

// The scale is the largest whole one that fits both ways, but at least 1: 2000x1000 has room for 3
// across but only 2 down, so left is (2000 - 1280) / 2 = 360. 1279x959 just misses 2 and halves
// its odd margin downwards, 639 / 2 = 319. 600x400 is too small even for 1, and half of what is
// missing, 20 and 40, is cut off at the left and top.
const SizeCase kSizes[] = {
    {640, 480, 1, 0, 0},     {800, 600, 1, 80, 60},    {1279, 959, 1, 319, 239}, {1280, 960, 2, 0, 0},
    {1400, 1000, 2, 60, 20}, {2000, 1000, 2, 360, 20}, {1920, 1440, 3, 0, 0},    {600, 400, 1, -20, -40},
};

TEST_F(SdlFrame, WindowSurfacesOfEverySizeShowThePictureScaledAndCentred) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const platform::sdl::FrameLayout layout = platform::sdl::LayoutFrame(c.w, c.h);
    EXPECT_EQ(layout.scale, c.scale);
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.top, c.top);
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, c.w, c.h, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // The surface belongs to the window and goes with it, so it isn't freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    ASSERT_EQ(surface->w, c.w);
    // White first, so that black around the picture can only come from the painting.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    platform::sdl::PaintWholeFrame(surface, pixels->pixels);
    ExpectFrame(surface, c);
    SDL_DestroyWindow(window);
  }
}

TEST_F(SdlFrame, SixteenBitSurfacesGetTheSameColours) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 960, 16, SDL_PIXELFORMAT_RGB565);
  ASSERT_NE(surface, nullptr);
  platform::sdl::PaintWholeFrame(surface, pixels->pixels);
  // RGB565 keeps the top 5 or 6 bits of each VGA level.
  auto back = [&](int x, int y) {
    const uint32_t rgb = Rgb(surface, x, y);
    // Drops the low 3, 2 and 3 bits, which the surface can't hold and SDL fills in when it reads a
    // pixel back; 0xAA compares as 0xA8.
    return rgb & 0xF8FCF8U;
  };
  EXPECT_EQ(back(0, 0), 0xAA0000U & 0xF8FCF8U);
  EXPECT_EQ(back(1279, 959), 0xFFFF55U & 0xF8FCF8U);
  // At scale 2 this is screen pixel (320, 240), which holds colour 16.
  EXPECT_EQ(back(640, 480), 0U);
  SDL_FreeSurface(surface);
}

// A frame after the first paints only what changed, and the rest of the
// window stays as it was.
TEST_F(SdlFrame, AChangedPartIsPaintedAlone) {
  auto before = std::make_unique<Frame>(*pixels);
  for (int y = 100; y < 120; ++y) {
    for (int x = 200; x < 220; ++x) pixels->pixels[y][x] = 15;
  }
  // A lone pixel below the square: the part must reach down to it, rows 100 to 130, so 31 high,
  // while its column already lies within 200 to 219.
  pixels->pixels[130][205] = 12;
  const platform::sdl::ScreenRect part = platform::sdl::ChangedPart(before->pixels, pixels->pixels);
  EXPECT_EQ(part.x, 200);
  EXPECT_EQ(part.y, 100);
  EXPECT_EQ(part.w, 20);
  EXPECT_EQ(part.h, 31);
  // A width of 0 is how ChangedPart says that nothing changed.
  EXPECT_EQ(platform::sdl::ChangedPart(pixels->pixels, pixels->pixels).w, 0);

  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 1400, 1000, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  platform::sdl::PaintWholeFrame(surface, before->pixels);
  // The part is given in screen pixels, but the result is in surface pixels: at scale 2, x is 60 +
  // 200 * 2 = 460 and the height 31 * 2 = 62.
  const SDL_Rect painted = platform::sdl::PaintFramePart(surface, pixels->pixels, part);
  EXPECT_EQ(painted.x, 60 + 400);
  EXPECT_EQ(painted.y, 20 + 200);
  EXPECT_EQ(painted.w, 40);
  EXPECT_EQ(painted.h, 62);
  EXPECT_EQ(Rgb(surface, 60 + 400, 20 + 200), 0xFFFFFFU);
  // The last pixel of the lone pixel's block, (205 * 2 + 1, 130 * 2 + 1), in the bottom row of the
  // painted part.
  EXPECT_EQ(Rgb(surface, 60 + 411, 20 + 261), 0xFF5555U);
  EXPECT_EQ(Rgb(surface, 60 + 0, 20 + 0), 0xAA0000U) << "outside the part, as before";
  SDL_DestroyWindow(window);
}

}  // namespace
