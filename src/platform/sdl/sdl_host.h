#pragma once
// The host of the real game: an SDL2 window for the graphics screen and the
// keyboard, the terminal for the text screen, and the process's signals.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/host.h"
#include "platform/sdl/frame.h"
#include "platform/sdl/terminal.h"

namespace platform::sdl {

class SdlHost : public Host {
 public:
  // Takes SIGINT and SIGTERM as Ctrl-Break, and keeps the terminal's
  // settings safe from the fatal signals.
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool OpenScreen() override;
  void CloseScreen() override;
  void ShowFrame() override;
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override;
  void Finish(int status) override;

 private:
  void HandleEvent(const SDL_Event& event);
  // Handles every event SDL has now.
  void DrainEvents();
  void Repaint();
  void ToggleFullscreen();
  bool KeyWaiting() const;
  void StopWaker();
  // The window and SDL go; from the destructor too.
  void CloseWindow();

  SDL_Window* window_ = nullptr;
  bool shown_once_ = false;
  // The X display's connection, for cheap polls; -1 on other drivers.
  int display_fd_ = -1;
  // No event waits inside SDL or the display library since the last drain.
  bool events_drained_ = false;
  // The frame on the window, for repainting it whole without showing a
  // half-drawn screen.
  struct ShownFrame {
    ScreenPixels pixels;
  };
  std::unique_ptr<ShownFrame> shown_;
  std::thread waker_;
  Terminal terminal_;
};

}  // namespace platform::sdl
