#pragma once
// From SDL's keyboard events to the keys the PC's keyboard buffer holds.
// Pure functions: no display is needed to run them.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

// One key as the PC's buffer holds it: a character code, or 0 with the
// scan code for a key without one.
struct PcKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// The PC's keyboard buffer holds 15 keys; more are dropped.
inline constexpr size_t kKeyBufferSize = 15;

enum class EventMeaning : uint8_t {
  Nothing,           // for the game, nothing happened
  Keys,              // keys for the game (in the list)
  Break,             // Ctrl-Break: Ctrl+Pause, the window's close button
  ToggleFullscreen,  // F11 or Alt+Enter: belongs to the window
};

// What one event means. A key press that produces text gives nothing here:
// its character comes from the text event that SDL sends with it, so that
// each key arrives once.
EventMeaning TranslateEvent(const SDL_Event& event, std::vector<PcKey>& keys);

// The characters of a text event that code page 866 has, in order.
void TranslateText(const char* utf8, std::vector<PcKey>& keys);

// Puts keys into the game's keyboard buffer, dropping those that find it full.
void DeliverKeys(const std::vector<PcKey>& keys);

}  // namespace platform::sdl
