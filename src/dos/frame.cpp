// The frame a host is handed, from the screen's and the console's state.
#include "dos/frame.h"

#include <cstring>

#include "dos/console.h"
#include "dos/screen.h"

namespace platform {

// The marks of the frame last handed over, kept while the host reads them.
static uint8_t HandedRows[kScreenHeight];

Frame CurrentFrame() {
  std::memcpy(HandedRows, Screen.drawn_rows, sizeof HandedRows);
  std::memset(Screen.drawn_rows, 0, sizeof Screen.drawn_rows);
  Frame frame{
      Screen.open ? &Screen.pixels : nullptr, &Console, HandedRows, Console.changed, &Screen.pixels, Screen.colour};
  Console.changed = false;
  return frame;
}

bool DrawnSinceLastFrame() {
  return Console.changed || std::memchr(Screen.drawn_rows, 1, sizeof Screen.drawn_rows) != nullptr;
}

}  // namespace platform
