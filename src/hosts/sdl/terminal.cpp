// The terminal: the text screen as its output, and waiting for its keys.
#include "hosts/sdl/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::sdl {

namespace {

// The terminal's own settings while the closing screen has it unbuffered;
// read by signal handlers, so plain flags.
struct termios saved_settings;
volatile sig_atomic_t settings_saved = 0;
volatile sig_atomic_t raw_now = 0;

bool SameScreen(const TextScreen& a, const TextScreen& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursor_col == b.cursor_col &&
         a.cursor_row == b.cursor_row;
}

}  // namespace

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
