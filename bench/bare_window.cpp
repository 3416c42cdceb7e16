// The yardstick for the game's window: a bare SDL2 program that opens a
// window of the size given (the game's own, 640x480 by default), fills it
// through the window surface, shows one new frame for each key pressed, and
// waits for the window to be closed. sdl_bench.py sets the game's start-up,
// memory and processor time per key against this program's.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 640;
  const int height = argc > 2 ? std::atoi(argv[2]) : 480;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x00, 0x00, 0xAA));
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  Uint8 shade = 0;
  while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
    if (event.type == SDL_KEYDOWN) {
      // A key changes a small square: the least a frame for a key can be.
      shade = static_cast<Uint8>(shade + 0x40);
      SDL_Surface* now = SDL_GetWindowSurface(window);
      const SDL_Rect square{0, 0, 20, 20};
      SDL_FillRect(now, &square, SDL_MapRGB(now->format, shade, 0x00, 0xAA));
      SDL_UpdateWindowSurface(window);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_UpdateWindowSurface(window);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
