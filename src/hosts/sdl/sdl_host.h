#pragma once
// The host of the real game: an SDL2 window for the graphics screen and the
// keyboard, the terminal for the text screen, and the process's signals.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "dos/host.h"
#include "hosts/sdl/pointer_input.h"
#include "hosts/sdl/signals.h"
#include "hosts/sdl/terminal.h"
#include "hosts/sdl/window.h"

namespace platform::sdl {

class SdlHost : public Host {
 public:
  // report is told each failure as it happens (no window, a damaged
  // picture at the end); the host prints nothing itself.
  explicit SdlHost(FailureReport report = {});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool OpenScreen() override;
  void CloseScreen() override;
  void ShowFrame(const Frame& frame) override;
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override;
  void Finish(const ProgramEnd& end, const Frame& last) override;
  // The last file opened: the one a run-time error at the end is about.
  void FileOpened(std::string_view name, std::string_view path, const uint8_t* bytes, size_t size) override;

  // Only whole multiples of the screen in the window (--whole-pixels).
  void set_whole_pixels(bool on) { window_.set_whole_pixels(on); }
  // The colours the window shows the screen's colour numbers in.
  void set_palette(const Palette& palette) { window_.set_palette(palette); }
  // While set, the keys the player types for the game are dropped; the
  // window's own (full screen, Ctrl+Break, the close button) still act. For
  // a host that gives the game keys from elsewhere (a session watched).
  void set_game_keys_ignored(bool ignored) {
    game_keys_ignored_ = ignored;
    input_.set_presses_dropped(ignored);
  }
  // Handles the window's events for up to timeout_ms, less when a break is
  // noted; with the window closed, waits for a signal as long.
  void WaitForWindowEvents(int timeout_ms);

 private:
  void HandleEvent(const SDL_Event& event);
  // Handles every event SDL has now.
  void DrainEvents();
  // The three ways of waiting: on the display's connection and the wake-up
  // pipe; in SDL's own wait, woken by the waker thread; on the terminal.
  // until_key: on until a key or a break is in; else back after the first
  // events or the timeout (-1: none).
  void WaitOnDisplayConnection(int timeout_ms, bool until_key);
  void WaitInSdl(int timeout_ms);
  // A wait's timeout, shortened while a game controller is open: its
  // events reach SDL only when it is asked, and a held direction repeats.
  int PadTimeout(int timeout_ms) const;
  bool WaitOnTerminal(KeyWait how);
  void StartWaker();
  void StopWaker();
  void CloseWindow();
  void Report(const std::string& line) const;

  Signals signals_;
  GameWindow window_;
  // Where the display's connection can't be waited on directly, a thread
  // turns a signal's byte into an SDL event, which wakes SDL_WaitEvent.
  std::thread waker_;
  Terminal terminal_;
  // The mouse and the game controllers, as keys.
  PointerInput input_;
  bool game_keys_ignored_ = false;
  std::string last_file_;
  FailureReport report_;
  // The reason told when the window couldn't be opened: a program that
  // asks again hears it once.
  std::string told_;
};

}  // namespace platform::sdl
