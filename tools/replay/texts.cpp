// The runner's text outputs, apart from the rest so that the web page can
// link them without the PNG writer.
#include <string>

#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/screen.h"
#include "replay.h"

namespace replay {

std::string ConsoleText() {
  std::string text;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) text += platform::Cp866ToUtf8(platform::Console.cells[row][col].ch);
    text += '\n';
  }
  text += "cursor=" + std::to_string(platform::Console.cursor_col + 1) + "," +
          std::to_string(platform::Console.cursor_row + 1) + "\n";
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col)
      text += "0123456789ABCDEF"[platform::Console.cells[row][col].attr & 0x0F];
    text += '\n';
  }
  return text;
}

std::string ReportText(const platform::ProgramEnd& end) {
  std::string text = end.waiting ? "end=waiting\n" : "end=exit\nstatus=" + std::to_string(end.status) + "\n";
  text += platform::Screen.open ? "graphics=open\n" : "graphics=closed\n";
  text += "color=" + std::to_string(platform::Screen.colour) + "\n";
  return text;
}

}  // namespace replay
