// The terminal host: asking the terminal what it can do, the pictures, the
// keys, the signals, and leaving the terminal as it was.
#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "hosts/keymap.h"
#include "hosts/local_clock.h"
#include "hosts/taken_signals.h"
#include "hosts/text_terminal.h"

namespace platform::terminal {

namespace {

// How long the terminal has to answer the questions: a terminal that
// answers none (a dumb one, a pipe's far end) costs this once.
constexpr int kAnswerMilliseconds = 1500;
// An Esc with nothing after it for this long is the Esc key; the bytes of
// one key come together, even over a network, well within it.
constexpr int kEscMilliseconds = 60;
// How long a KeyPressed that finds no key looks for one, as the window.
constexpr int kPollMilliseconds = 16;
// The largest sixel picture of a terminal that doesn't say: xterm's own
// (its maxGraphicSize), which answers no question about it and draws
// nothing of a larger one.
constexpr int kSixelMostByDefault = 1000;

// The terminal's state as found, and what undoes the host's changes to
// it: read by the signal handlers, so plain data set before they can run.
struct termios saved_settings;
volatile sig_atomic_t settings_saved = 0;
volatile sig_atomic_t settings_changed = 0;
char undo_bytes[512];
volatile sig_atomic_t undo_size = 0;

volatile sig_atomic_t signal_break = 0;
volatile sig_atomic_t window_changed = 0;
volatile sig_atomic_t continued = 0;
int wake_pipe[2] = {-1, -1};

TakenSignals taken_signals;
bool signals_taken = false;
// SIGHUP is the terminal lost: the game ends as by Ctrl+Break, so the
// session is kept whole.
constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {
    SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGIO,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void Wake() {
  const char byte = 'w';
  // A full pipe (the only failure of this non-blocking write) wakes the
  // wait already; a signal handler could tell nobody anyway.
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
}

void DrainWake() {
  char bytes[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// The terminal as it was found; safe from a signal handler.
void UndoTerminal() {
  if (undo_size > 0) {
    size_t done = 0;
    const auto size = static_cast<size_t>(undo_size);
    while (done < size) {
      const ssize_t n = write(STDOUT_FILENO, undo_bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    undo_size = 0;
  }
  if (settings_changed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    settings_changed = 0;
  }
}

void OnBreakSignal(int) {
  const int saved_errno = errno;
  signal_break = 1;
  Wake();
  errno = saved_errno;
}

void OnWindowSignal(int) {
  const int saved_errno = errno;
  window_changed = 1;
  Wake();
  errno = saved_errno;
}

void OnFatalSignal(int sig) {
  UndoTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStopSignal(int);

void OnContinueSignal(int) {
  const int saved_errno = errno;
  signal(SIGTSTP, OnStopSignal);
  continued = 1;
  Wake();
  errno = saved_errno;
}

// A stop gives the shell its terminal as it was; the host takes it again
// at the next look after the continue.
void OnStopSignal(int) {
  const int saved_errno = errno;
  UndoTerminal();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  errno = saved_errno;
}

// Why the wake-up pipe couldn't be made, empty when it was.
std::string TakeSignalsOnce() {
  if (signals_taken) return {};
  signals_taken = true;
  std::string failure = MakeWakePipe(wake_pipe);
  for (const int sig : kBreakSignals) taken_signals.Take(sig, OnBreakSignal);
  for (const int sig : kFatalSignals) taken_signals.Take(sig, OnFatalSignal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) taken_signals.Take(sig, OnFatalSignal);
  taken_signals.Take(SIGWINCH, OnWindowSignal);
  taken_signals.Take(SIGTSTP, OnStopSignal);
  taken_signals.Take(SIGCONT, OnContinueSignal);
  return failure;
}

void GiveSignalsBack() {
  if (!signals_taken) return;
  signals_taken = false;
  taken_signals.GiveAllBack();
}

bool NoteSignalBreak() {
  if (signal_break == 0) return false;
  signal_break = 0;
  NoteBreak();
  return true;
}

bool KeyWaiting() {
  NoteSignalBreak();
  return KeysInBuffer() > 0 || BreakPending();
}

// Settings changed with no signal taken in between, so that a handler
// never finds the flag and the terminal apart.
void SetSettings(const struct termios& settings) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0) settings_changed = 1;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Every byte as it is typed, nothing echoed, Ctrl+C a byte (the host's
// break), output still turning newlines into new lines.
void MakeRaw() {
  struct termios raw = saved_settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SetSettings(raw);
}

// The closing screen's settings, as the window's: a key waits unread, and
// Ctrl+C sends the interrupt.
void MakeUnbuffered() {
  struct termios unbuffered = saved_settings;
  unbuffered.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  unbuffered.c_cc[VMIN] = 1;
  unbuffered.c_cc[VTIME] = 0;
  SetSettings(unbuffered);
}

void SetUndo(const std::string& bytes) {
  undo_size = 0;
  const size_t size = std::min(bytes.size(), sizeof undo_bytes);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), undo_bytes);
  undo_size = static_cast<sig_atomic_t>(size);
}

int MillisecondsUntil(std::chrono::steady_clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count() + 1));
}

bool SameText(const TextScreen& a, const TextScreen& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursor_col == b.cursor_col &&
         a.cursor_row == b.cursor_row;
}

}  // namespace

std::string AbilityQuestions() {
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
         "\x1b[?u"
         "\x1b[?2026$p\x1b[?25$p\x1b[?1049$p\x1b[?1000$p\x1b[?1006$p\x1b[?1016$p"
         "\x1b[16t\x1b[14t"
         "\x1b[?2;1S"
         "\x1b[c";
}

// A mode the terminal knows and lets be set: 1 set, 2 reset, 3 set for
// good (0 unknown, 4 reset for good).
bool Settable(int state) { return state >= 1 && state <= 3; }

bool MouseReadable(const Abilities& abilities) {
  return Settable(abilities.mouse_mode) && Settable(abilities.sgr_mouse_mode);
}

bool ScreenPointOfClick(const Layout& layout, bool pixels, int column, int row, int& x, int& y) {
  // A cell's report stands for its centre.
  const int px = pixels ? column - 1 : (column - 1) * layout.cell_width + layout.cell_width / 2;
  const int py = pixels ? row - 1 : (row - 1) * layout.cell_height + layout.cell_height / 2;
  if (px < layout.left || py < layout.top) return false;
  x = (px - layout.left) / layout.scale;
  y = (py - layout.top) / layout.scale;
  return x < kScreenWidth && y < kScreenHeight;
}

bool NoteReply(const TerminalEvent& event, Abilities& abilities) {
  using Kind = TerminalEvent::Kind;
  const std::vector<int>& n = event.numbers;
  switch (event.kind) {
    case Kind::GraphicsReply:
      abilities.kitty_graphics = event.text.rfind("OK", 0) == 0;
      return true;
    case Kind::Attributes:
      abilities.answered = true;
      // The first number is the terminal's class; 4 among the rest is sixel.
      abilities.sixel = n.size() > 1 && std::find(n.begin() + 1, n.end(), 4) != n.end();
      return true;
    case Kind::ModeReport:
      if (n[0] == 2026) abilities.synchronized = n[1] == 1 || n[1] == 2;
      if (n[0] == 25) abilities.cursor_mode = n[1];
      if (n[0] == 1049) abilities.alternate_mode = n[1];
      if (n[0] == 1000) abilities.mouse_mode = n[1];
      if (n[0] == 1006) abilities.sgr_mouse_mode = n[1];
      if (n[0] == 1016) abilities.pixel_mouse_mode = n[1];
      return true;
    case Kind::KeyboardFlags:
      abilities.kitty_keyboard = true;
      return true;
    case Kind::CellPixels:
      abilities.cell_height = n[0];
      abilities.cell_width = n[1];
      return true;
    case Kind::WindowPixels:
      abilities.window_height = n[0];
      abilities.window_width = n[1];
      return true;
    case Kind::SixelGeometry:
      if (n[0] == 0) {
        abilities.sixel_width = n[1];
        abilities.sixel_height = n[2];
      }
      return true;
    default:
      return false;
  }
}

Graphics ChosenGraphics(const Abilities& abilities) {
  if (abilities.kitty_graphics) return Graphics::Kitty;
  if (abilities.sixel) return Graphics::Sixel;
  return Graphics::None;
}

bool TerminalAvailable() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

TerminalHost::TerminalHost(FailureReport report) : report_(std::move(report)) { Report(TakeSignalsOnce()); }

void TerminalHost::Report(const std::string& line) const {
  if (!line.empty() && report_) report_(line);
}

TerminalHost::~TerminalHost() {
  UndoTerminal();
  GiveSignalsBack();
}

void TerminalHost::Send(const std::string& bytes) {
  if (!bytes.empty()) WriteAll(STDOUT_FILENO, bytes);
}

// A picture drawn at once where the terminal has synchronized output.
void TerminalHost::SendFrame(const std::string& picture) {
  if (!abilities_.synchronized) return Send(picture);
  std::string framed = "\x1b[?2026h";
  framed += picture;
  framed += "\x1b[?2026l";
  Send(framed);
}

bool TerminalHost::Probe() {
  if (!TerminalAvailable()) {
    Report("--terminal needs a terminal on standard input and output");
    return false;
  }
  if (settings_saved == 0) {
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
      Report(std::string("cannot read the terminal's settings: ") + std::strerror(errno));
      return false;
    }
    settings_saved = 1;
  }
  MakeRaw();
  Send(AbilityQuestions());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMilliseconds);
  std::vector<TerminalEvent> events;
  while (!abilities_.answered && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, MillisecondsUntil(deadline)) <= 0) continue;
    char bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    events.clear();
    parser_.Feed(bytes, static_cast<size_t>(n), events);
    for (const TerminalEvent& event : events) {
      if (!NoteReply(event, abilities_)) early_.push_back(event);
    }
  }
  held_since_ = std::chrono::steady_clock::now();
  const Graphics graphics = ChosenGraphics(abilities_);
  if (graphics == Graphics::None) {
    UndoTerminal();
    Report(abilities_.answered
               ? "this terminal shows no pictures: play in one with the kitty graphics protocol (kitty, "
                 "WezTerm, Konsole, Ghostty) or sixel (xterm -ti vt340, foot, mlterm), or in a window"
               : "the terminal answered nothing in time: play in one with the kitty graphics protocol or "
                 "sixel (kitty, WezTerm, foot, xterm -ti vt340), or in a window");
    return false;
  }
  painter_ = std::make_unique<Painter>(graphics, CurrentWindow());
  painter_->set_palette(*palette_);
  return true;
}

void TerminalHost::EnterGraphics() {
  std::string enter;
  std::string undo;
  // The picture goes first, with the modes it was shown in.
  undo += painter_->Clear();
  if (abilities_.synchronized) undo += "\x1b[?2026l";
  if (abilities_.kitty_keyboard) {
    enter += "\x1b[>1u";
    undo += "\x1b[<u";
  }
  if (abilities_.alternate_mode != 1) {
    enter += "\x1b[?1049h";
    undo += "\x1b[?1049l";
  }
  // The mouse's clicks, where the terminal reports them as SGR; each mode
  // left as it was found.
  mouse_on_ = MouseReadable(abilities_);
  if (mouse_on_) {
    const bool pixels = Settable(abilities_.pixel_mouse_mode);
    enter += pixels ? "\x1b[?1000h\x1b[?1006h\x1b[?1016h" : "\x1b[?1000h\x1b[?1006h";
    if (pixels) undo += abilities_.pixel_mouse_mode == 1 ? "\x1b[?1016h" : "\x1b[?1016l";
    undo += abilities_.sgr_mouse_mode == 1 ? "\x1b[?1006h" : "\x1b[?1006l";
    undo += abilities_.mouse_mode == 1 ? "\x1b[?1000h" : "\x1b[?1000l";
  }
  enter += "\x1b[?25l\x1b[H\x1b[2J";
  // A cursor that was hidden stays hidden.
  if (abilities_.cursor_mode != 2) undo += "\x1b[?25h";
  SetUndo(undo);
  Send(enter);
  graphics_on_ = true;
}

void TerminalHost::LeaveGraphics() {
  if (!graphics_on_) return;
  graphics_on_ = false;
  presses_.Clear();
  const auto size = static_cast<size_t>(undo_size);
  const std::string undo(undo_bytes, size);
  undo_size = 0;
  Send(undo);
  MakeUnbuffered();
  Send(held_output_);
  held_output_.clear();
}

bool TerminalHost::OpenScreen() {
  if (painter_ == nullptr && !Probe()) return false;
  EnterGraphics();
  return true;
}

void TerminalHost::CloseScreen() { LeaveGraphics(); }

WindowSize TerminalHost::CurrentWindow() const {
  WindowSize window;
  const bool said = abilities_.sixel_width > 0 && abilities_.sixel_height > 0;
  window.sixel_width = said ? abilities_.sixel_width : kSixelMostByDefault;
  window.sixel_height = said ? abilities_.sixel_height : kSixelMostByDefault;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    window.columns = size.ws_col;
    window.rows = size.ws_row;
  }
  // The terminal's own cell size first; its window's pixels over its
  // cells otherwise.
  if (abilities_.cell_width > 0 && abilities_.cell_height > 0) {
    window.cell_width = abilities_.cell_width;
    window.cell_height = abilities_.cell_height;
  } else if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    window.cell_width = size.ws_xpixel / window.columns;
    window.cell_height = size.ws_ypixel / window.rows;
  } else if (abilities_.window_width > 0 && abilities_.window_height > 0) {
    window.cell_width = abilities_.window_width / window.columns;
    window.cell_height = abilities_.window_height / window.rows;
  }
  return window;
}

void TerminalHost::ShowFrame(const Frame& frame) {
  if (graphics_on_ && frame.pixels != nullptr) {
    const std::string picture = painter_->Show(*frame.pixels, frame.drawn_rows);
    if (picture.empty()) return;
    SendFrame(picture);
  } else if (!graphics_on_ && frame.pixels == nullptr) {
    ShowText(*frame.text);
  }
}

void TerminalHost::ShowText(const TextScreen& text) {
  if (text_shown_ && SameText(text, last_text_)) return;
  Send(TextScreenForTerminal(text, text_shown_ ? last_text_.cursor_row : -1));
  text_shown_ = true;
  last_text_ = text;
}

void TerminalHost::Handle(const TerminalEvent& event) {
  if (NoteReply(event, abilities_)) return;
  if (event.kind == TerminalEvent::Kind::Pointer) {
    const std::vector<int>& n = event.numbers;
    // A press of the left or the right button; its release does nothing.
    if (!mouse_on_ || !graphics_on_ || game_keys_ignored_ || n[3] != 1 || n[0] == 1) return;
    int x = 0;
    int y = 0;
    if (!ScreenPointOfClick(painter_->layout(), Settable(abilities_.pixel_mouse_mode), n[1], n[2], x, y)) return;
    presses_.Click(x, y, n[0] == 2 ? PointerButton::Secondary : PointerButton::Primary);
    return;
  }
  std::vector<PcKey> keys;
  const KeyMeaning meaning = MeaningOf(event, keys);
  if (meaning == KeyMeaning::Break) NoteBreak();
  if (meaning == KeyMeaning::Keys && !game_keys_ignored_) DeliverKeys(keys);
}

bool TerminalHost::ReadTerminal(int timeout_ms) {
  pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  const int found = poll(ready, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  if (found > 0 && wake_pipe[0] >= 0 && ready[1].revents != 0) DrainWake();
  std::vector<TerminalEvent> events;
  if (found > 0 && ready[0].revents != 0) {
    char bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (n > 0) {
      parser_.Feed(bytes, static_cast<size_t>(n), events);
      held_since_ = std::chrono::steady_clock::now();
    }
  }
  if (parser_.holding() && MillisecondsUntil(held_since_ + std::chrono::milliseconds(kEscMilliseconds)) <= 1) {
    parser_.Flush(events);
  }
  for (const TerminalEvent& event : events) Handle(event);
  return true;
}

void TerminalHost::TakeSignals() {
  if (continued != 0) {
    continued = 0;
    if (graphics_on_) {
      MakeRaw();
      graphics_on_ = false;
      EnterGraphics();
      window_changed = 1;
    } else if (settings_saved != 0) {
      MakeUnbuffered();
    }
  }
  if (window_changed != 0) {
    window_changed = 0;
    if (graphics_on_) {
      const std::string picture = painter_->Resize(CurrentWindow());
      SendFrame(picture);
    }
  }
}

// The keys typed in one look are for the next test when it polls, as the
// window's are: a session records the same looks for the same keys.
bool TerminalHost::WaitForKeys(KeyWait how) {
  if (!graphics_on_) return WaitOnText(how);
  const bool block = how == KeyWait::Block;
  TakeSignals();
  if (NoteSignalBreak()) return block;
  presses_.BeginLook(how);
  // Clicks between looks find no look: the program is running then.
  struct LookEnds {
    PointerPresses& presses;
    ~LookEnds() { presses.EndLook(); }
  } look_ends{presses_};
  for (const TerminalEvent& event : early_) Handle(event);
  early_.clear();
  const bool until_key = block || how == KeyWait::Idle;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPollMilliseconds);
  while (!KeyWaiting()) {
    int wait = until_key ? -1 : MillisecondsUntil(deadline);
    if (parser_.holding()) {
      const int esc = MillisecondsUntil(held_since_ + std::chrono::milliseconds(kEscMilliseconds));
      wait = wait < 0 ? esc : std::min(wait, esc);
    }
    if (!ReadTerminal(wait)) {
      NoteBreak();  // the terminal is gone: nothing more can be typed
      break;
    }
    TakeSignals();
    if (!until_key && std::chrono::steady_clock::now() >= deadline) break;
  }
  return block && KeyWaiting();
}

void TerminalHost::WaitForTerminalEvents(int timeout_ms) {
  TakeSignals();
  if (KeyWaiting()) return;
  if (graphics_on_) {
    if (!ReadTerminal(timeout_ms)) NoteBreak();
  } else {
    pollfd ready{wake_pipe[0], POLLIN, 0};
    poll(&ready, wake_pipe[0] >= 0 ? 1 : 0, timeout_ms);
    DrainWake();
  }
  TakeSignals();
  NoteSignalBreak();
}

// The closing screen, as the window's host waits on its terminal: a key
// ends a poll unread, left for the shell; a read takes one byte.
bool TerminalHost::WaitOnText(KeyWait how) {
  TakeSignals();
  if (KeyWaiting()) return true;
  if (!TerminalAvailable() || settings_saved == 0) {
    // Nobody can type: a poll finds a key at once, so the closing screen
    // doesn't wait; a read that nothing can answer ends the program.
    if (how != KeyWait::Block) return true;
    Report("the game waits for a key, but there is no terminal to type it in");
    EndProgram({{1, false}});
  }
  if (settings_changed == 0) MakeUnbuffered();
  const bool waits = how == KeyWait::Block || how == KeyWait::Idle;
  pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  const int found = poll(ready, wake_pipe[0] >= 0 ? 2 : 1, waits ? -1 : kPollMilliseconds);
  DrainWake();
  const bool key = found > 0 && ready[0].revents != 0;
  if (key && how == KeyWait::Block) {
    unsigned char byte = 0;
    ssize_t n = 0;
    while ((n = read(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) {
      DeliverKeys({{byte, 0}});
    } else {
      NoteBreak();
    }
  }
  return key || KeyWaiting();
}

uint32_t TerminalHost::ClockHundredths() { return LocalClockHundredths(); }

void TerminalHost::WriteStandardOutput(std::string_view text) {
  if (graphics_on_) {
    held_output_ += text;
  } else {
    WriteAll(STDOUT_FILENO, text);
  }
}

// The picture goes and the terminal's modes come back; what the text
// screen holds last (a "^C", the closing screen) stays in the terminal.
void TerminalHost::Finish(const ProgramEnd&, const Frame& last) {
  LeaveGraphics();
  if (last.text != nullptr && TerminalAvailable()) ShowText(*last.text);
  UndoTerminal();
}

}  // namespace platform::terminal
