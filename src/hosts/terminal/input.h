#pragma once
// The one reader of what a terminal sends: key presses in the legacy escape
// sequences or the kitty keyboard protocol, typed text (UTF-8), Ctrl+C, the
// mouse's buttons (SGR reports), and the terminal's own replies to the host's questions, which never become
// keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/keymap.h"

namespace platform::terminal {

struct TerminalEvent {
  enum class Kind : uint8_t {
    Key,            // press: a key without text (an arrow, Enter, Esc, Ctrl+letter)
    Text,           // text: typed characters, UTF-8
    Break,          // Ctrl+C
    GraphicsReply,  // text: the kitty graphics reply's message ("OK", "ENOENT:...")
    Attributes,     // numbers: the device attributes (CSI ? ... c)
    ModeReport,     // numbers: a DEC mode and its state (CSI ? mode ; state $ y)
    KeyboardFlags,  // numbers: the kitty keyboard protocol's flags (CSI ? flags u)
    CellPixels,     // numbers: height, width of a cell (CSI 6 ; h ; w t)
    WindowPixels,   // numbers: height, width of the text area (CSI 4 ; h ; w t)
    SixelGeometry,  // numbers: status, width, height of the largest sixel (CSI ? 2 ; status ; w ; h S)
    Pointer,        // numbers: button (0 left, 2 right), column, row (from 1; pixels in mode 1016),
                    // 1 pressed / 0 released (CSI < button ; x ; y M or m); motion and wheel are Other
    Other,          // a reply or a key that means nothing here
  };
  Kind kind = Kind::Other;
  KeyPress press;
  std::string text;
  std::vector<int> numbers;
};

// What an event means for the game, by the key meanings every host with a
// keyboard shares: keys (into keys), a break, or nothing (a reply).
KeyMeaning MeaningOf(const TerminalEvent& event, std::vector<PcKey>& keys);

class InputParser {
 public:
  // Reads bytes as they came, any split; a sequence cut off at the end is
  // held until the next bytes.
  void Feed(const char* bytes, size_t size, std::vector<TerminalEvent>& events);
  // Whether bytes are held: a lone Esc, or a sequence not yet ended.
  bool holding() const { return !held_.empty(); }
  // No more came in time: a lone Esc is the Esc key, a sequence cut off is
  // dropped, a character cut off is dropped.
  void Flush(std::vector<TerminalEvent>& events);

 private:
  // Takes one whole unit from the front of held_ into events; returns the
  // bytes it took, 0 when the unit is not yet whole.
  size_t TakeOne(std::vector<TerminalEvent>& events, bool at_end);
  std::string held_;
};

}  // namespace platform::terminal
