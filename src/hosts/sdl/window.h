#pragma once
// The game's window: opening it (and SDL's video with it), showing frames
// scaled to fill it, full screen, repainting after the desktop asks.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/host.h"
#include "hosts/sdl/frame.h"

namespace platform::sdl {

class GameWindow {
 public:
  GameWindow() = default;
  ~GameWindow() { Close(); }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Starts SDL's video and makes the window, hidden until its first frame.
  // False, with the reason in reason, when no window can be had.
  bool Open(std::string& reason);
  // The window and SDL's video go.
  void Close();
  bool is_open() const { return window_ != nullptr; }
  // SDL's window, null while closed: its surface is what the player sees.
  SDL_Window* sdl_window() const { return window_; }

  // Shows the screen: the first frame whole (the window appears with it),
  // later ones by the part that changed, looking only at the rows marked
  // in drawn_rows (every row when null).
  void Show(const ScreenPixels& pixels, const uint8_t* drawn_rows);
  void ToggleFullscreen();
  // Only whole multiples of the screen, never the smooth scale that fills
  // a full screen or a larger window.
  void set_whole_pixels(bool on) { painter_.set_whole_pixels(on); }
  void set_palette(const Palette& palette) { painter_.set_palette(palette); }
  // The screen's point (0..639, 0..479) under a point of the window, as the
  // picture is scaled and centred in it now; false outside the picture.
  bool ScreenPoint(int window_x, int window_y, int& x, int& y) const;
  // A window event: repaints when the desktop exposed or resized it.
  void HandleWindowEvent(const SDL_WindowEvent& event);

  // The X display's connection, for cheap polls; -1 on other drivers.
  int display_fd() const { return display_fd_; }
  // Whether talking to the display may have queued events that its
  // connection no longer shows, since the caller last cleared it.
  bool touched_display = false;

 private:
  // The window shown whole: the frame painted into the surface again only
  // when the surface may not hold it (a new size, a new surface); an expose
  // alone presents what the surface holds. pixels: the frame, when the
  // window's copy doesn't hold it yet.
  void Repaint(bool surface_changed, const ScreenPixels* pixels = nullptr);

  SDL_Window* window_ = nullptr;
  int display_fd_ = -1;
  bool shown_once_ = false;
  // The frame on the window, for repainting it whole without showing a
  // half-drawn screen.
  struct ShownFrame {
    ScreenPixels pixels;
  };
  std::unique_ptr<ShownFrame> shown_;
  FramePainter painter_;
  // The surface the shown frame was last painted into whole, and its size:
  // while SDL hands over the same one, it still holds the frame.
  struct Painted {
    const SDL_Surface* surface = nullptr;
    const void* pixels = nullptr;
    int w = 0, h = 0;
    bool operator==(const Painted&) const = default;
  } painted_whole_;
  std::vector<ScreenRect> parts_;
  std::vector<SDL_Rect> painted_;
};

}  // namespace platform::sdl
