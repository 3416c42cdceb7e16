// What page.js calls for a tap or a click on the canvas, a gamepad's
// buttons and stick, and where the game's marks are.
#include "hosts/web/pointing_api.h"

#include <emscripten.h>

#include "hosts/pointing.h"

namespace platform::web {

namespace {

// The presses of the look under way; none between looks, when the program
// runs and no event reaches it.
PointerPresses presses;
PadRepeat repeat;
bool end_message = false;

}  // namespace

bool BeginPointerLook(KeyWait how) { return presses.BeginLook(how); }

void EndPointerLook() { presses.EndLook(); }

void NoteEndMessage(bool shown) { end_message = shown; }

}  // namespace platform::web

extern "C" {

// A press at (x, y) of the 640x480 screen, button 0 (a tap, the left
// button) or 1 (a long press, the right button). 1 when keys went in.
EMSCRIPTEN_KEEPALIVE int minefield_pointer(int x, int y, int button) {
  using namespace platform;
  return web::presses.Click(x, y, button == 1 ? PointerButton::Secondary : PointerButton::Primary) ? 1 : 0;
}

// A gamepad's button pressed: a PadAction's number. 1 when keys went in.
EMSCRIPTEN_KEEPALIVE int minefield_pad(int action) {
  using namespace platform;
  if (action < 0 || action > static_cast<int>(PadAction::Back)) return 0;
  return web::presses.Pad(static_cast<PadAction>(action)) ? 1 : 0;
}

// The direction held now on the gamepads (a PadAction's number, -1 for
// none) at the page's clock: what the held repeat fires. 1 when keys went in.
EMSCRIPTEN_KEEPALIVE int minefield_pad_held(int direction, double now_ms) {
  using namespace platform;
  const bool held = direction >= 0 && direction <= static_cast<int>(PadAction::Right);
  int fired = web::repeat.Update(held, held ? static_cast<PadAction>(direction) : PadAction::Up,
                                 static_cast<uint32_t>(static_cast<uint64_t>(now_ms)));  // wraps, as meant
  int in = 0;
  for (; fired > 0; --fired) in |= minefield_pad(direction);
  return in;
}

// Where the game's marks are now, for the page's zoom and its screen
// reader: screen (0 other, 1 menu, 2 board), the marked entry, the board's
// columns, rows, left, top, the cursor's column and row; 1 when the end's
// message shows.
EMSCRIPTEN_KEEPALIVE const int* minefield_marks() {
  static int out[9];
  const platform::Marks m = platform::CurrentMarks();
  out[0] = static_cast<int>(m.screen);
  out[1] = m.menu_choice;
  out[2] = m.cols;
  out[3] = m.rows;
  out[4] = m.left;
  out[5] = m.top;
  out[6] = m.cursor_col;
  out[7] = m.cursor_row;
  out[8] = platform::web::end_message ? 1 : 0;
  return out;
}

}  // extern "C"
