// The terminal: the text screen as its output, and waiting for its keys.
#include "hosts/sdl/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "pc/cp866.h"

namespace platform::sdl {

namespace {

// The terminal's own settings while the closing screen has it unbuffered;
// read by signal handlers, so plain flags.
struct termios saved_settings;
volatile sig_atomic_t settings_saved = 0;
volatile sig_atomic_t raw_now = 0;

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

bool SameScreen(const TextScreen& a, const TextScreen& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursor_col == b.cursor_col &&
         a.cursor_row == b.cursor_row;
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

void ReportError(std::string_view reason) {
  std::string line = "minefield: ";
  line += reason;
  line += '\n';
  WriteAll(STDERR_FILENO, line);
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

Terminal::Terminal() : input_(isatty(STDIN_FILENO) == 1), output_(isatty(STDOUT_FILENO) == 1) {
  for (auto& row : last_.cells) {
    for (TextCell& cell : row) cell = {' ', 0x07};
  }
  // Standard output elsewhere (a pipe to tee, a file) while the keys come
  // from the terminal: the text screen (the closing screen, which waits for
  // a key there) is shown on that terminal, not left unseen.
  if (output_) {
    screen_fd_ = STDOUT_FILENO;
  } else if (input_) {
    screen_fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
}

Terminal::~Terminal() {
  Restore();
  if (screen_fd_ >= 0 && screen_fd_ != STDOUT_FILENO) close(screen_fd_);
}

bool Terminal::has_input() const { return input_ && tcgetpgrp(STDIN_FILENO) == getpgrp(); }

void Terminal::Show(const TextScreen& console) {
  if (SameScreen(console, last_)) return;
  if (screen_fd_ >= 0) WriteAll(screen_fd_, TextScreenForTerminal(console, shown_ ? last_.cursor_row : -1));
  shown_ = true;
  last_ = console;
}

void Terminal::ShowAtEnd(const TextScreen& console) {
  if (output_) {
    Show(console);
    return;
  }
  const std::string lines = NewLinesAsPlainText(console, last_);
  Show(console);
  WriteAll(STDOUT_FILENO, lines);
  last_ = console;
}

bool Terminal::WaitForKey(int timeout_ms, int wake_fd) {
  if (!has_input()) return false;
  if (!settings_saved) {
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
      input_ = false;
      return false;
    }
    settings_saved = 1;
  }
  Resume();
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int ready = poll(fds, wake_fd >= 0 ? 2 : 1, timeout_ms);
  // The end of input or a hang-up counts as a key: nothing else can come.
  return ready > 0 && fds[0].revents != 0;
}

int Terminal::ReadByte() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// Unbuffered and without echo, so a key waits unread; Ctrl+C still sends
// the interrupt, which the game takes as Ctrl-Break.
void Terminal::Resume() {
  if (!settings_saved || raw_now) return;
  struct termios raw = saved_settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // A signal between the change and the flag would find the flag clear and
  // leave the terminal raw: none is taken in between.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  // TCSANOW: what the player typed stays in the terminal's queue.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) raw_now = 1;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void Terminal::Restore() {
  if (!raw_now) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
  raw_now = 0;
}

}  // namespace platform::sdl
