#pragma once
// The page's taps, clicks and gamepads as the game's keys, through the
// shared translation (hosts/pointing): what page.js calls, and what the
// web host calls at each look.
#include "dos/host.h"
#include "hosts/palettes.h"

namespace platform::web {

// A look of this kind begins: the keys queued for it go in, as many as the
// buffer takes. Whether any went in.
bool BeginPointerLook(KeyWait how);
// The look under way is over.
void EndPointerLook();

// The canvas's colours (web_host.cpp): the frame on it is painted again.
void SetCanvasPalette(const Palette& palette);

}  // namespace platform::web
