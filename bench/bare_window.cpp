// The yardstick for the game's window: a bare SDL2 program that does what
// the game's window does and nothing more. Like the game it skips the
// compose table (XCOMPOSEFILE=/dev/null unless set), leaves the signals
// alone, opens a resizable window of the size given (the game's own,
// 640x480 by default) hidden, fills it through the window surface and
// shows it with that first frame, takes text input, and presents only the
// part that changed: a small square for each key pressed. It repaints the
// whole surface when the desktop exposes or resizes the window (once for a
// run of such events waiting together, as the game does), and F11
// toggles full screen as in the game. It waits as the game waits: on the
// display's connection itself, once SDL's queue is empty and nothing it
// drew is left to look at (SDL_WaitEvent would wake once more an event),
// until the window is closed.
//
//   bare_window [WIDTH HEIGHT [--playback KEYS EVERY_MS AFTER_MS]]
//
// --playback: KEYS keys played as --watch plays a session, the first
// AFTER_MS after the first frame, then one every EVERY_MS, each drawing and
// presenting its square as a typed key does.
// sdl_bench.py sets the game's start-up, memory and processor time against
// this program's.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool touched = false;  // drawn since the queue was last looked at

void Fill(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x00, 0x00, 0xAA));
  SDL_UpdateWindowSurface(window);
  touched = true;
}

// A key changes a small square, the least a frame for a key can be, and
// only that square is presented.
void Key(SDL_Window* window) {
  static Uint8 shade = 0;
  shade = static_cast<Uint8>(shade + 0x40);
  SDL_Surface* now = SDL_GetWindowSurface(window);
  const SDL_Rect square{0, 0, 20, 20};
  SDL_FillRect(now, &square, SDL_MapRGB(now->format, shade, 0x00, 0xAA));
  SDL_UpdateWindowSurfaceRects(window, &square, 1);
  touched = true;
}

int DisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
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
  const bool playback = argc > 6 && std::strcmp(argv[3], "--playback") == 0;
  int keys_left = playback ? std::atoi(argv[4]) : 0;
  const Uint32 every_ms = playback ? static_cast<Uint32>(std::atoi(argv[5])) : 0;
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
  const int fd = DisplayConnection(window);
  if (fd < 0) {
    std::fprintf(stderr, "bare_window: no X11 display connection\n");
    return 1;
  }
  SDL_StartTextInput();
  SDL_ShowWindow(window);
  Fill(window);
  Uint32 due = SDL_GetTicks() + (playback ? static_cast<Uint32>(std::atoi(argv[6])) : 0);
  for (bool quit = false; !quit;) {
    // Drawing may queue events that the connection no longer shows.
    while (touched && !quit) {
      touched = false;
      SDL_Event event;
      while (!quit && SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
          quit = true;
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11) {
          const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
          SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          touched = true;
          if (!RepaintQueued()) Fill(window);
        } else if (event.type == SDL_KEYDOWN) {
          Key(window);
        } else if (event.type == SDL_WINDOWEVENT &&
                   (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
                   !RepaintQueued()) {
          Fill(window);
        }
      }
    }
    if (quit) break;
    int timeout = -1;
    if (keys_left > 0) {
      const Uint32 now = SDL_GetTicks();
      if (static_cast<Sint32>(due - now) <= 0) {
        Key(window);
        --keys_left;
        due += every_ms;
        continue;
      }
      timeout = static_cast<int>(due - now);
    }
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeout) > 0) touched = true;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
