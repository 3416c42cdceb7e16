// The text screen as a terminal's output.
#include "hosts/text_terminal.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "pc/cp866.h"

namespace platform {

namespace {

// VGA's colour order against the terminal's.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsBlank(const TextCell& cell) { return (cell.ch == ' ' || cell.ch == 0) && (cell.attr & 0x70) == 0; }

// The PC showed the text screen on black: its colours are always set, never
// left to the terminal's own (which may be black on white).
void AppendColours(std::string& out, uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  out += "\x1b[";
  out += std::to_string((fg < 8 ? 30 : 90) + kAnsiOrder[fg & 7]);
  out += ';';
  out += std::to_string(40 + kAnsiOrder[bg]);
  out += 'm';
}

}  // namespace

void WriteAll(int fd, std::string_view text) {
  // A closed pipe fails this write alone: its SIGPIPE, which would end the
  // program by another status, is held back and taken away.
  sigset_t pipe_signal;
  sigset_t before;
  sigset_t pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  sigpending(&pending);
  const bool sent_already = sigismember(&pending, SIGPIPE) == 1;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE && !sent_already) {
      const timespec now{};
      sigtimedwait(&pipe_signal, nullptr, &now);
    }
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::string TextScreenForTerminal(const TextScreen& console, int previous_cursor_row) {
  std::string out;
  if (previous_cursor_row >= 0) {
    out += '\r';
    if (previous_cursor_row > 0) out += "\x1b[" + std::to_string(previous_cursor_row) + "A";
  }
  int rows = console.cursor_row + 1;
  for (int row = rows; row < kTextRows; ++row) {
    for (const TextCell& cell : console.cells[row]) {
      if (!IsBlank(cell)) rows = row + 1;
    }
  }
  for (int row = 0; row < rows; ++row) {
    const TextCell* cells = console.cells[row];
    int end = kTextColumns;
    while (end > 0 && IsBlank(cells[end - 1])) --end;
    int attr = -1;
    for (int col = 0; col < end; ++col) {
      if (cells[col].attr != attr) {
        attr = cells[col].attr;
        AppendColours(out, cells[col].attr);
      }
      out += Cp866ToUtf8(cells[col].ch);
    }
    // The rest of the row black too, then the terminal's colours again.
    out += "\x1b[40m\x1b[K\x1b[0m";
    if (row + 1 < rows) out += "\r\n";
  }
  // Rows shown before below these are gone now.
  if (previous_cursor_row >= 0) out += "\x1b[J";
  const int up = rows - 1 - console.cursor_row;
  if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
  out += '\r';
  if (console.cursor_col > 0) out += "\x1b[" + std::to_string(console.cursor_col) + "C";
  return out;
}

namespace {

// A row as plain text, its trailing blanks dropped.
std::string PlainRow(const TextCell (&cells)[kTextColumns]) {
  int end = kTextColumns;
  while (end > 0 && (cells[end - 1].ch == ' ' || cells[end - 1].ch == 0)) --end;
  std::string text;
  for (int col = 0; col < end; ++col) text += Cp866ToUtf8(cells[col].ch);
  return text;
}

}  // namespace

std::string NewLinesAsPlainText(const TextScreen& console, const TextScreen& shown) {
  // A row shown before may have scrolled up since: it is found anywhere.
  std::vector<std::string> old_rows;
  for (const auto& row : shown.cells) old_rows.push_back(PlainRow(row));
  std::string out;
  for (const auto& row : console.cells) {
    const std::string text = PlainRow(row);
    if (text.empty() || std::find(old_rows.begin(), old_rows.end(), text) != old_rows.end()) continue;
    out += text;
    out += '\n';
  }
  return out;
}

}  // namespace platform
