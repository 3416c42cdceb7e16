#pragma once
// From SDL's events to key presses of the shared key table. Pure functions:
// no display is needed to run them.
#include <SDL.h>

#include <vector>

#include "hosts/keymap.h"

namespace platform::sdl {

// What one event means. A key press that produces text gives nothing here:
// its character comes from the text event that SDL sends with it, so that
// each key arrives once. The window's close button is a Ctrl-Break.
KeyMeaning TranslateEvent(const SDL_Event& event, std::vector<PcKey>& keys);

}  // namespace platform::sdl
