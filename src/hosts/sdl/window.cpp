// The game's window on SDL's video.
#include "hosts/sdl/window.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "hosts/sdl/display.h"
#include "hosts/sdl/icon.h"
#include "hosts/sdl/terminal.h"

namespace platform::sdl {

namespace {

std::string SdlReason(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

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
SDL_Window* CreateGameWindow(std::string& reason) {
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
  }
  SDL_Window* window =
      SDL_CreateWindow("Minefield", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    reason = SdlReason("cannot open a window");
    return nullptr;
  }
  // Smaller, whole-number scaling would crop the picture. Both before the
  // window is shown: SDL moves and resizes a shown window given new size
  // hints, and an icon set after the map made the first frame 2 ms later
  // under openbox.
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  if (SDL_Surface* icon = GameIcon(); icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  if (SDL_GetWindowSurface(window) == nullptr) {
    reason = SdlReason("no window surface");
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

}  // namespace

bool GameWindow::Open(std::string& reason) {
  if (window_ != nullptr) return true;
  // The game's own handlers take the signals; SDL's would only queue a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Through the plain window surface, not a renderer: no graphics stack is
  // loaded for a picture that is scaled by whole numbers or smoothly on
  // the processor anyway.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL's video opens the input method, which parses the locale's whole
  // compose table (half a megabyte for UTF-8, most of SDL_Init's time).
  // No key the game takes is composed, so an empty table serves, unless
  // the player named a table of their own.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  // With no Wayland display to be had (neither its name nor the runtime
  // folder its socket is in), SDL isn't sent to look for one: the Wayland
  // library would print a line of its own.
  const bool no_wayland = std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
                          std::getenv("XDG_RUNTIME_DIR") == nullptr;
  if (no_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  // Only the last attempt's reason is told.
  reason.clear();
  for (int attempt = 0; attempt < 2 && window_ == nullptr; ++attempt) {
    if (attempt == 1) {
      // A video driver without a plain framebuffer (Wayland's, in SDL2) has
      // its window surface only through SDL's own texture.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      reason = no_wayland ? "no display to open a window on" : SdlReason("no display");
      break;
    }
    if (!ShowsOnAScreen()) {
      reason = "no display to open a window on";
      SDL_Quit();
      break;
    }
    window_ = CreateGameWindow(reason);
    if (window_ == nullptr) SDL_Quit();
  }
  if (window_ == nullptr) return false;
  SDL_StartTextInput();
  display_fd_ = DisplayConnection(window_);
  touched_display = true;
  shown_ = std::make_unique_for_overwrite<ShownFrame>();  // the first frame fills it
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

void GameWindow::Repaint(bool surface_changed, const ScreenPixels* pixels) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const Painted now{surface, surface->pixels, surface->w, surface->h};
  if (surface_changed || !(now == painted_whole_)) {
    painter_.PaintWhole(surface, pixels != nullptr ? *pixels : shown_->pixels);
    painted_whole_ = now;
  }
  SDL_UpdateWindowSurface(window_);
  touched_display = true;
}

void GameWindow::Show(const ScreenPixels& pixels, const uint8_t* drawn_rows) {
  if (!shown_once_) {
    // The window appears with its first whole frame, painted from the
    // screen itself; the window's copy is made once it is on its way to the
    // display, which draws it meanwhile.
    SDL_ShowWindow(window_);
    shown_once_ = true;
    Repaint(true, &pixels);
    std::memcpy(shown_->pixels, pixels, sizeof(ScreenPixels));
    return;
  }
  ChangedParts(shown_->pixels, pixels, drawn_rows, parts_);
  if (parts_.empty()) return;
  // Only the part's columns: outside them its rows are the same in both.
  for (const ScreenRect& part : parts_) {
    for (int y = part.y; y < part.y + part.h; ++y) {
      std::memcpy(shown_->pixels[y] + part.x, pixels[y] + part.x, static_cast<size_t>(part.w));
    }
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  painted_.clear();
  for (const ScreenRect& part : parts_) {
    const SDL_Rect painted = painter_.PaintPart(surface, shown_->pixels, part);
    if (painted.w > 0) painted_.push_back(painted);
  }
  if (!painted_.empty()) SDL_UpdateWindowSurfaceRects(window_, painted_.data(), static_cast<int>(painted_.size()));
  touched_display = true;
}

// Whether an expose or a new size of this window waits in SDL's queue:
// its repaint will paint the whole window anyway, so one now would be
// painted over at once (a resize brings a new size and an expose).
static bool RepaintQueued(SDL_Window* window) {
  SDL_Event queued[32];
  const int n = SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    const SDL_WindowEvent& event = queued[i].window;
    if (event.windowID == SDL_GetWindowID(window) &&
        (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      return true;
    }
  }
  return false;
}

void GameWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The request talked to the display, which may have read the new size's
  // events off the connection already: the next wait looks at them before
  // it sleeps on the connection (a window manager grants the full screen a
  // moment later; nothing else would wake the game until a key).
  touched_display = true;
  painted_whole_ = {};
  if (shown_once_ && !RepaintQueued(window_)) Repaint(true);
}

bool GameWindow::ScreenPoint(int window_x, int window_y, int& x, int& y) const {
  if (window_ == nullptr) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  int window_width = 0;
  int window_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  if (surface == nullptr || window_width <= 0 || window_height <= 0) return false;
  // The surface may have more pixels than the window has points (a
  // high-density display); the picture is laid out in the surface's.
  const FrameLayout layout = LayoutFrame(surface->w, surface->h, painter_.whole_pixels());
  const int64_t sx = int64_t{window_x} * surface->w / window_width - layout.left;
  const int64_t sy = int64_t{window_y} * surface->h / window_height - layout.top;
  if (sx < 0 || sy < 0 || sx >= layout.width || sy >= layout.height) return false;
  x = static_cast<int>(sx * kScreenWidth / layout.width);
  y = static_cast<int>(sy * kScreenHeight / layout.height);
  return true;
}

void GameWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  // A new size is a new surface to paint whole, whichever event repaints.
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) painted_whole_ = {};
  if (shown_once_ && (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
      !RepaintQueued(window_)) {
    Repaint(false);
  }
}

}  // namespace platform::sdl
