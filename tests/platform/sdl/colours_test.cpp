// The window and the replay runner show every colour number alike: the
// window's surface against the palette of the runner's screen PNG.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/screen.h"
#include "platform/sdl/frame.h"
#include "replay.h"

namespace {

// The screen's colours as the runner's PNG shows them, 0xRRGGBB a pixel.
std::vector<uint32_t> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  // The format is set between the two libpng calls: the first reads only the header, and the
  // second converts whatever the file stores, palette numbers included, to three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  EXPECT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  std::vector<uint32_t> out;
  // Written as i + 2 < size, the test also holds for an empty buffer, where size - 2 would wrap
  // round to a huge number.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return out;
}

uint32_t SurfaceRgb(SDL_Surface* surface, int x, int y) {
  // Rows are pitch bytes apart, which may be more than width times pixel size.
  const auto* line = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  uint32_t value = 0;
  // Copies just the pixel's own 2, 3 or 4 bytes; reading a whole uint32_t would run on into the
  // next pixel, or past the last one.
  std::memcpy(&value, line + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

TEST(Colours, TheWindowShowsEveryColourNumberAsTheRunnersPictureDoes) {
  // Must come before SDL_Init, which picks the driver; the 0 leaves a driver already set in the
  // environment alone.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Colour c in column c of the top row: 0..15, then 16 and 255, which show
  // black.
  std::memset(platform::Screen.pixels, 0, sizeof platform::Screen.pixels);
  for (int c = 0; c < 16; ++c) platform::Screen.pixels[0][c] = static_cast<uint8_t>(c);
  platform::Screen.pixels[0][16] = 16;
  platform::Screen.pixels[0][17] = 255;

  const std::string png = (std::filesystem::temp_directory_path() / "minefield-colours-test.png").string();
  replay::WriteScreenPng(png);
  const std::vector<uint32_t> runner = ReadPng(png);
  std::filesystem::remove(png);
  // A failed EXPECT in ReadPng doesn't end the test, so this stops it before runner is indexed.
  ASSERT_EQ(runner.size(), size_t{kScreenWidth} * kScreenHeight);

  // Four, three and two bytes a pixel.
  for (const uint32_t format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB565}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 0, format);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    platform::sdl::PaintWholeFrame(surface, platform::Screen.pixels);
    for (int c = 0; c < 18; ++c) {
      // The marked pixels are in row 0, so the column is also the index into the picture.
      uint32_t expected = runner[static_cast<size_t>(c)];
      if (SDL_BITSPERPIXEL(format) == 16) {
        // The surface keeps 5, 6 and 5 bits: the runner's colour as it holds it.
        expected = SDL_MapRGB(surface->format, static_cast<uint8_t>(expected >> 16),
                              static_cast<uint8_t>(expected >> 8), static_cast<uint8_t>(expected));
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        SDL_GetRGB(expected, surface->format, &r, &g, &b);
        expected = static_cast<uint32_t>(r << 16 | g << 8 | b);
      }
      // Column 17 holds number 255, so the message names the number, not the column.
      EXPECT_EQ(SurfaceRgb(surface, c, 0), expected) << "colour number "
                                                     << (c < 16    ? c
                                                         : c == 16 ? 16
                                                                   : 255)
                                                     << " in " << SDL_GetPixelFormatName(format);
    }
    SDL_FreeSurface(surface);
  }
  SDL_Quit();
}

}  // namespace
