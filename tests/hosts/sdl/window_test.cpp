// The window's frames as the player sees them: each frame presented by
// the part that changed leaves the window's surface exactly as the frame
// painted whole would, whatever changed before.
#include "hosts/sdl/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::sdl::FramePainter;
using platform::sdl::ScreenPixels;

struct Frame {
  ScreenPixels pixels;
};

// The surface's rows, each as many bytes as the surface is wide.
std::vector<uint8_t> Rows(const SDL_Surface* surface) {
  std::vector<uint8_t> out;
  const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y) {
    out.insert(out.end(), bytes + y * surface->pitch, bytes + y * surface->pitch + surface->w * 4);
  }
  return out;
}

// The frame painted whole, into a surface of the window's size and format.
std::vector<uint8_t> PaintedWhole(const SDL_Surface* like, const ScreenPixels& pixels) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, like->w, like->h, 32, like->format->format);
  if (surface == nullptr) {
    ADD_FAILURE() << SDL_GetError();
    return {};
  }
  FramePainter().PaintWhole(surface, pixels);
  std::vector<uint8_t> rows = Rows(surface);
  SDL_FreeSurface(surface);
  return rows;
}

// Frames in turn, each with the rows drawn since the one before marked:
// a square drawn, then the square taken away again (and a pixel below it,
// in the same part, and one at each end of a row, in a part of its own),
// then drawn once more. A part whose change the window didn't keep would
// leave the square on the screen, or fail to show it again.
TEST(GameWindow, ShowsEveryFrameAsDrawnWhenChangesAreUndone) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::sdl::GameWindow window;
  std::string reason;
  ASSERT_TRUE(window.Open(reason)) << reason;
  auto plain = std::make_unique<Frame>();
  std::memset(plain->pixels, 1, sizeof plain->pixels);
  auto square = std::make_unique<Frame>(*plain);
  for (int y = 100; y < 120; ++y) {
    for (int x = 200; x < 220; ++x) square->pixels[y][x] = 15;
  }
  square->pixels[122][205] = 12;
  square->pixels[300][0] = 4;
  square->pixels[300][639] = 4;
  uint8_t all_rows[kScreenHeight];
  std::memset(all_rows, 1, sizeof all_rows);
  uint8_t some_rows[kScreenHeight] = {};
  for (int y = 90; y < 310; ++y) some_rows[y] = 1;

  struct Step {
    const char* what;
    const Frame* frame;
    const uint8_t* rows;
  };
  const Step steps[] = {
      {"the first frame", plain.get(), nullptr},   {"the square drawn", square.get(), some_rows},
      {"the square gone", plain.get(), some_rows}, {"the square again", square.get(), all_rows},
      {"gone, every row", plain.get(), nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    window.Show(step.frame->pixels, step.rows);
    SDL_Surface* surface = SDL_GetWindowSurface(window.sdl_window());
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_TRUE(Rows(surface) == PaintedWhole(surface, step.frame->pixels));
  }
  window.Close();
}

}  // namespace
