#pragma once
// The frame a host is handed: the screens as the services hold them now.
#include "dos/host.h"

namespace platform {
// The frame to hand to the host now: the graphics screen while it is open,
// the text screen, and what was drawn since the frame handed before. Each
// call starts the marks afresh, so call it once for each frame handed over.
Frame CurrentFrame();
// Whether anything was drawn on either screen since the last frame was
// handed over: when not, the host shows what it showed then.
bool DrawnSinceLastFrame();
}  // namespace platform
