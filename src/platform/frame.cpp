// The frame a host is handed, from the screen's and the console's state.
#include "platform/frame.h"

#include "platform/console.h"
#include "platform/screen.h"

namespace platform {

Frame CurrentFrame() { return {Screen.open ? &Screen.pixels : nullptr, &Console}; }

}  // namespace platform
