// The runner's text outputs, apart from the rest so that the web page can
// link them without the PNG writer.
#include "session/texts.h"

#include "pc/cp866.h"

namespace platform {

std::string ConsoleText(const TextScreen& screen) {
  std::string text;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) text += Cp866ToUtf8(screen.cells[row][col].ch);
    text += '\n';
  }
  text += "cursor=" + std::to_string(screen.cursor_col + 1) + "," + std::to_string(screen.cursor_row + 1) + "\n";
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) text += "0123456789ABCDEF"[screen.cells[row][col].attr & 0x0F];
    text += '\n';
  }
  return text;
}

std::string ReportText(const ProgramEnd& end, bool graphics_open, int colour) {
  std::string text = end.waiting ? "end=waiting\n" : "end=exit\nstatus=" + std::to_string(end.status) + "\n";
  text += graphics_open ? "graphics=open\n" : "graphics=closed\n";
  text += "color=" + std::to_string(colour) + "\n";
  return text;
}

}  // namespace platform
