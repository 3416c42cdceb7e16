#pragma once
// The frame a host is handed: the screens as the services hold them now.
#include "platform/host.h"

namespace platform {
// The graphics screen while it is open, and the text screen.
Frame CurrentFrame();
}  // namespace platform
