#pragma once
// The window's mouse and game controllers as the game's keys, through the
// shared translation (hosts/pointing): a click or a button press becomes
// keys from where the game's marks are, queued and handed to the game as
// it reads them; a held direction repeats.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "dos/host.h"
#include "hosts/pointing.h"
#include "hosts/sdl/window.h"

namespace platform::sdl {

class PointerInput {
 public:
  PointerInput() = default;
  ~PointerInput() { Close(); }
  PointerInput(const PointerInput&) = delete;
  PointerInput& operator=(const PointerInput&) = delete;

  // Starts SDL's game controllers, once, a moment after the first look
  // (the window has shown its first frame by then): the subsystem's start
  // loads a library, scans the devices and reads the controllers' table,
  // which would compete with the display drawing that frame, and nobody
  // presses a pad in the first quarter second. at_once: at this look. The
  // controllers plugged in come as events.
  void OpenWhenDue(bool at_once);
  // Milliseconds until OpenWhenDue starts them, 0 when due, -1 when they
  // are started or the first look is still to come.
  int MsToOpen() const;
  void Close();
  // Whether a controller is open: its events don't wake a wait on the
  // display's connection, so a look polls SDL now and then.
  bool has_pads() const { return !pads_.empty(); }

  // A look of this kind begins: what the queue held for it goes in.
  void BeginLook(KeyWait how);
  // An event of the look under way; keys for the game go in at once, as
  // many as the buffer takes.
  void HandleEvent(const SDL_Event& event, const GameWindow& window);
  // The repeats of a held direction that are due by now go in.
  void Repeat();
  // While set, clicks and pad presses are dropped (a session watched);
  // controllers plugged in are still opened, for the player after it.
  void set_presses_dropped(bool dropped) { presses_dropped_ = dropped; }
  bool presses_dropped() const { return presses_dropped_; }
  // Milliseconds until a held direction repeats, -1 when none is held.
  int MsToNextRepeat() const;

 private:
  void Open();
  void UpdateHeld();

  PointerPresses presses_;
  std::vector<SDL_GameController*> pads_;
  PadRepeat repeat_;
  bool opened_ = false;
  bool presses_dropped_ = false;
  bool asked_ = false;    // Open has tried: a failed start is not tried again each look
  bool due_set_ = false;  // the first look has come, and set due_
  uint32_t due_ = 0;      // SDL's ticks when the controllers start
};

}  // namespace platform::sdl
