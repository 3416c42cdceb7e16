// The yardstick for the game's window: a bare SDL2 program that does what
// the game's window does and nothing more. Like the game it skips the
// compose table (XCOMPOSEFILE=/dev/null unless set), leaves the signals
// alone, opens a resizable window of the size given (the game's own,
// 640x480 by default) hidden, fills it through the window surface and
// shows it with that first frame, takes text input, and presents only the
// part that changed: a small square for each key pressed. It repaints the
// whole surface when the desktop exposes or resizes the window (once for a
// run of such events waiting together, as the game does), and F11
// toggles full screen as in the game. It waits for the window to be closed.
// sdl_bench.py sets the game's start-up, memory and processor time against
// this program's.
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Fill(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x00, 0x00, 0xAA));
  SDL_UpdateWindowSurface(window);
}

// An expose or a new size waiting in the queue repaints anyway.
bool RepaintQueued() {
  SDL_Event queued[32];
  const int n = SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    if (queued[i].window.event == SDL_WINDOWEVENT_EXPOSED || queued[i].window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 640;
  const int height = argc > 2 ? std::atoi(argv[2]) : 480;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_StartTextInput();
  SDL_ShowWindow(window);
  Fill(window);
  SDL_Event event;
  Uint8 shade = 0;
  while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11) {
      const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      if (!RepaintQueued()) Fill(window);
    } else if (event.type == SDL_KEYDOWN) {
      // A key changes a small square, the least a frame for a key can be,
      // and only that square is presented.
      shade = static_cast<Uint8>(shade + 0x40);
      SDL_Surface* now = SDL_GetWindowSurface(window);
      const SDL_Rect square{0, 0, 20, 20};
      SDL_FillRect(now, &square, SDL_MapRGB(now->format, shade, 0x00, 0xAA));
      SDL_UpdateWindowSurfaceRects(window, &square, 1);
    } else if (event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
               !RepaintQueued()) {
      Fill(window);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
