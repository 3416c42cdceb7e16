#pragma once
// The page's taps, clicks and gamepads as the game's keys, through the
// shared translation (hosts/pointing): what page.js calls, and what the
// web host calls at each look.
#include "dos/host.h"

namespace platform::web {

// A look of this kind begins, one on the player's keys (not a link's or a
// watched session's): the keys queued for it go in, as many as the buffer
// takes. Whether any went in.
bool BeginPointerLook(KeyWait how);
// The look under way is over.
void EndPointerLook();

// Whether the frame shown holds the end's message (the page's zoom shows it).
void NoteEndMessage(bool shown);

}  // namespace platform::web
