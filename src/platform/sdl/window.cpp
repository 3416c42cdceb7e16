// The game's window on SDL's video.
#include "platform/sdl/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sdl/display.h"
#include "platform/sdl/icon.h"

namespace platform::sdl {

namespace {

void ReportSdlError(const char* what) { std::fprintf(stderr, "minefield: %s: %s\n", what, SDL_GetError()); }

// SDL falls back to its offscreen driver when there is no display; a
// window nobody sees is no screen, unless that driver was asked for.
bool ShowsOnAScreen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

// The window starts at the largest whole multiple of the screen that fits
// the desktop's usable area.
SDL_Window* CreateGameWindow() {
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
  }
  SDL_Window* window =
      SDL_CreateWindow("Minefield", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    ReportSdlError("cannot open a window");
    return nullptr;
  }
  // Smaller, whole-number scaling would crop the picture.
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  if (SDL_Surface* icon = GameIcon(); icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  if (SDL_GetWindowSurface(window) == nullptr) {
    ReportSdlError("no window surface");
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

}  // namespace

bool GameWindow::Open() {
  if (window_ != nullptr) return true;
  // The game's own handlers take the signals; SDL's would only queue a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Through the plain window surface, not a renderer: no graphics stack is
  // loaded for a picture that is scaled by whole numbers anyway.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  for (int attempt = 0; attempt < 2 && window_ == nullptr; ++attempt) {
    if (attempt == 1) {
      // A video driver without a plain framebuffer (Wayland's, in SDL2) has
      // its window surface only through SDL's own texture.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      ReportSdlError("no display");
      return false;
    }
    if (!ShowsOnAScreen()) {
      std::fprintf(stderr, "minefield: no display to open a window on\n");
      SDL_Quit();
      return false;
    }
    window_ = CreateGameWindow();
    if (window_ == nullptr) SDL_Quit();
  }
  if (window_ == nullptr) return false;
  SDL_StartTextInput();
  display_fd_ = DisplayConnection(window_);
  touched_display = true;
  shown_ = std::make_unique<ShownFrame>();
  shown_once_ = false;
  return true;
}

void GameWindow::Close() {
  if (window_ == nullptr) return;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  display_fd_ = -1;
  shown_.reset();
  SDL_Quit();
}

void GameWindow::Repaint() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  PaintWholeFrame(surface, shown_->pixels);
  SDL_UpdateWindowSurface(window_);
  touched_display = true;
}

void GameWindow::Show(const ScreenPixels& pixels, const uint8_t* drawn_rows) {
  if (!shown_once_) {
    // The window appears with its first whole frame.
    std::memcpy(shown_->pixels, pixels, sizeof(ScreenPixels));
    SDL_ShowWindow(window_);
    shown_once_ = true;
    Repaint();
    return;
  }
  const ScreenRect part = ChangedPart(shown_->pixels, pixels, drawn_rows);
  if (part.w == 0) return;
  std::memcpy(shown_->pixels[part.y], pixels[part.y], static_cast<size_t>(part.h) * kScreenWidth);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const SDL_Rect painted = PaintFramePart(surface, shown_->pixels, part);
  if (painted.w > 0) SDL_UpdateWindowSurfaceRects(window_, &painted, 1);
  touched_display = true;
}

void GameWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (shown_once_) Repaint();
}

void GameWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  if (shown_once_ && (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    Repaint();
  }
}

}  // namespace platform::sdl
