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

#include "app/replay/replay.h"
#include "dos/screen.h"
#include "hosts/sdl/frame.h"

namespace {

// The screen's colours as the runner's PNG shows them, 0xRRGGBB a pixel.
std::vector<uint32_t> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  EXPECT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return out;
}

// The colour a player sees at (x, 0) of the surface, through SDL's own
// conversion to 8 bits a channel.
uint32_t RgbAt(SDL_Surface* surface, int x) {
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (rgb == nullptr) {
    ADD_FAILURE() << SDL_GetError();
    return 0;
  }
  const auto* at = static_cast<const uint8_t*>(rgb->pixels) + 3 * x;
  const uint32_t value = uint32_t{at[0]} << 16 | uint32_t{at[1]} << 8 | at[2];
  SDL_FreeSurface(rgb);
  return value;
}

TEST(Colours, TheWindowShowsEveryColourNumberAsTheRunnersPictureDoes) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Colour c in column c of the top row: 0..15, then 16 and 255, which show
  // black.
  std::memset(platform::Screen.pixels, 0, sizeof platform::Screen.pixels);
  for (int c = 0; c < 16; ++c) platform::Screen.pixels[0][c] = static_cast<uint8_t>(c);
  platform::Screen.pixels[0][16] = 16;
  platform::Screen.pixels[0][17] = 255;
  platform::Screen.written = true;  // for the next run's reset to clear

  const std::string png = (std::filesystem::temp_directory_path() / "minefield-colours-test.png").string();
  ASSERT_TRUE(replay::WriteScreenPng(png));
  const std::vector<uint32_t> runner = ReadPng(png);
  std::filesystem::remove(png);
  ASSERT_EQ(runner.size(), size_t{kScreenWidth} * kScreenHeight);

  for (const uint32_t format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB565}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 0, format);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    platform::sdl::FramePainter().PaintWhole(surface, platform::Screen.pixels);
    // The runner's colours in a surface of the same format, for what the
    // format itself keeps of them (5, 6 and 5 bits in RGB565).
    SDL_Surface* wanted = SDL_CreateRGBSurfaceWithFormat(0, 18, 1, 0, format);
    ASSERT_NE(wanted, nullptr) << SDL_GetError();
    for (int c = 0; c < 18; ++c) {
      const uint32_t rgb = runner[static_cast<size_t>(c)];
      SDL_Rect pixel{c, 0, 1, 1};
      SDL_FillRect(wanted, &pixel,
                   SDL_MapRGB(wanted->format, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                              static_cast<uint8_t>(rgb)));
    }
    for (int c = 0; c < 18; ++c) {
      EXPECT_EQ(RgbAt(surface, c), RgbAt(wanted, c)) << "colour number "
                                                     << (c < 16    ? c
                                                         : c == 16 ? 16
                                                                   : 255)
                                                     << " in " << SDL_GetPixelFormatName(format);
    }
    SDL_FreeSurface(wanted);
    SDL_FreeSurface(surface);
  }
  SDL_Quit();
}

}  // namespace
