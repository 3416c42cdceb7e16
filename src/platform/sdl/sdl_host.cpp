#include "platform/sdl/sdl_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/sdl/display.h"
#include "platform/sdl/icon.h"
#include "platform/sdl/keymap.h"

namespace platform::sdl {

namespace {

// How long a KeyPressed that finds no key waits for one before answering.
// A key or a break ends the wait at once, so this only sets how often the
// game's polling loops turn: once a 60 Hz display frame, which costs them
// next to no processor time.
constexpr int kPollMilliseconds = 16;

// A signal handler's way to wake a wait: one byte, 'b' for a break, 'x' to
// end the thread that turns the bytes into SDL events.
int wake_pipe[2] = {-1, -1};

struct sigaction old_actions[NSIG];
constexpr int kBreakSignals[] = {SIGINT, SIGTERM};
constexpr int kFatalSignals[] = {SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void Wake(char why) {
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &why, 1);
}

// SIGINT and SIGTERM act as Ctrl-Break: noted at once, and a blocked wait
// ends.
void OnBreakSignal(int) {
  const int saved_errno = errno;
  NoteBreak();
  Wake('b');
  errno = saved_errno;
}

// Whatever ends the process leaves the terminal as it was.
void OnFatalSignal(int sig) {
  Terminal::Restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStopSignal(int);

void OnContinueSignal(int) { signal(SIGTSTP, OnStopSignal); }

// Ctrl+Z at the closing screen: the shell gets its terminal back as it was;
// the next wait makes it unbuffered again.
void OnStopSignal(int) {
  const int saved_errno = errno;
  Terminal::Restore();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  errno = saved_errno;
}

// A signal ignored from the start stays ignored: a game started in the
// background by a shell is not interrupted by the terminal's Ctrl+C.
void Catch(int sig, void (*handler)(int)) {
  sigaction(sig, nullptr, &old_actions[sig]);
  if (old_actions[sig].sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

void ReportSdlError(const char* what) { std::fprintf(stderr, "minefield: %s: %s\n", what, SDL_GetError()); }

// SDL falls back to its offscreen driver when there is no display; a
// window nobody sees is no screen, unless that driver was asked for.
bool ShowsOnAScreen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

// The window starts at the largest whole multiple of the screen that fits
// the desktop's usable area.
SDL_Window* CreateGameWindow() {
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
  }
  SDL_Window* window =
      SDL_CreateWindow("Minefield", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    ReportSdlError("cannot open a window");
    return nullptr;
  }
  // Smaller, whole-number scaling would crop the picture.
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  if (SDL_Surface* icon = GameIcon(); icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  if (SDL_GetWindowSurface(window) == nullptr) {
    ReportSdlError("no window surface");
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

}  // namespace

SdlHost::SdlHost() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("minefield: pipe");
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  for (const int sig : kBreakSignals) Catch(sig, OnBreakSignal);
  for (const int sig : kFatalSignals) Catch(sig, OnFatalSignal);
  Catch(SIGTSTP, OnStopSignal);
  Catch(SIGCONT, OnContinueSignal);
}

SdlHost::~SdlHost() {
  CloseWindow();
  Terminal::Restore();
  for (const int sig : kBreakSignals) sigaction(sig, &old_actions[sig], nullptr);
  for (const int sig : kFatalSignals) sigaction(sig, &old_actions[sig], nullptr);
  sigaction(SIGTSTP, &old_actions[SIGTSTP], nullptr);
  sigaction(SIGCONT, &old_actions[SIGCONT], nullptr);
}

bool SdlHost::OpenScreen() {
  if (window_ != nullptr) return true;
  // The game's own handlers take the signals; SDL's would only queue a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Through the plain window surface, not a renderer: no graphics stack is
  // loaded for a picture that is scaled by whole numbers anyway.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  for (int attempt = 0; attempt < 2 && window_ == nullptr; ++attempt) {
    if (attempt == 1) {
      // A video driver without a plain framebuffer (Wayland's, in SDL2) has
      // its window surface only through SDL's own texture.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      ReportSdlError("no display");
      return false;
    }
    if (!ShowsOnAScreen()) {
      std::fprintf(stderr, "minefield: no display to open a window on\n");
      SDL_Quit();
      return false;
    }
    window_ = CreateGameWindow();
    if (window_ == nullptr) SDL_Quit();
  }
  if (window_ == nullptr) return false;
  SDL_StartTextInput();
  display_fd_ = DisplayConnection(window_);
  events_drained_ = false;
  shown_ = std::make_unique<ShownFrame>();
  shown_once_ = false;
  // Where the display's connection can't be waited on directly, a thread
  // turns a signal's byte into an SDL event, which wakes SDL_WaitEvent.
  if (wake_pipe[0] >= 0 && display_fd_ < 0) {
    DrainWakePipe();
    waker_ = std::thread([] {
      for (;;) {
        pollfd ready{wake_pipe[0], POLLIN, 0};
        if (poll(&ready, 1, -1) < 0 && errno != EINTR) return;
        char bytes[64];
        const ssize_t n = read(wake_pipe[0], bytes, sizeof bytes);
        if (n <= 0) continue;
        // Stopping pushes nothing: SDL wakes a wait through a second display
        // connection, and a wake-up that reached the display after the
        // window was destroyed would end the game with an X error.
        if (std::memchr(bytes, 'x', static_cast<size_t>(n)) != nullptr) return;
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
      }
    });
  }
  return true;
}

void SdlHost::StopWaker() {
  if (!waker_.joinable()) return;
  Wake('x');
  waker_.join();
}

void SdlHost::CloseScreen() { CloseWindow(); }

void SdlHost::CloseWindow() {
  if (window_ == nullptr) return;
  StopWaker();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_.reset();
  SDL_Quit();
}

void SdlHost::Repaint() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  PaintWholeFrame(surface, shown_->pixels);
  SDL_UpdateWindowSurface(window_);
  events_drained_ = false;
}

void SdlHost::ShowFrame() {
  if (window_ == nullptr) {
    if (!Screen.open) terminal_.Show(Console);
    return;
  }
  if (!shown_once_) {
    // The window appears with its first whole frame.
    std::memcpy(shown_->pixels, Screen.pixels, sizeof(ScreenPixels));
    SDL_ShowWindow(window_);
    shown_once_ = true;
    Repaint();
    return;
  }
  const ScreenRect part = ChangedPart(shown_->pixels, Screen.pixels);
  if (part.w == 0) return;
  std::memcpy(shown_->pixels[part.y], Screen.pixels[part.y], static_cast<size_t>(part.h) * kScreenWidth);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const SDL_Rect painted = PaintFramePart(surface, shown_->pixels, part);
  if (painted.w > 0) SDL_UpdateWindowSurfaceRects(window_, &painted, 1);
  // Talking to the display may have queued events that its connection no
  // longer shows.
  events_drained_ = false;
}

void SdlHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (shown_once_) Repaint();
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  std::vector<PcKey> keys;
  switch (TranslateEvent(event, keys)) {
    case EventMeaning::Keys:
      DeliverKeys(keys);
      break;
    case EventMeaning::Break:
      NoteBreak();
      break;
    case EventMeaning::ToggleFullscreen:
      ToggleFullscreen();
      break;
    case EventMeaning::Nothing:
      break;
  }
  if (event.type == SDL_WINDOWEVENT && shown_once_ &&
      (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    Repaint();
  }
}

bool SdlHost::KeyWaiting() const { return KeysInBuffer() > 0 || BreakPending(); }

// Handling an event may talk to the display (a repaint), which can queue
// events that its connection no longer shows: then look again.
void SdlHost::DrainEvents() {
  do {
    events_drained_ = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  } while (!events_drained_);
}

bool SdlHost::WaitForKeys(KeyWait how) {
  if (window_ != nullptr) {
    if (display_fd_ >= 0) {
      // Sleeps on the display's connection and the wake-up pipe itself once
      // SDL holds no event. SDL's own wait sends itself a wake-up through a
      // second connection at every event it queues: system calls for
      // nothing, and one that reaches the display after the window is gone
      // ends the game with an X error.
      if (!events_drained_) DrainEvents();
      const int timeout = how == KeyWait::Block ? -1 : kPollMilliseconds;
      while (!KeyWaiting()) {
        pollfd ready[2] = {{display_fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        const int found = poll(ready, wake_pipe[0] >= 0 ? 2 : 1, timeout);
        if (wake_pipe[0] >= 0 && ready[1].revents != 0) DrainWakePipe();
        if (found > 0 && ready[0].revents != 0) DrainEvents();
        if (how != KeyWait::Block) break;
      }
    } else if (how == KeyWait::Block) {
      SDL_Event event;
      if (SDL_WaitEvent(&event) != 0) HandleEvent(event);
      DrainEvents();
    } else {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, kPollMilliseconds) != 0) HandleEvent(event);
      DrainEvents();
    }
    return KeyWaiting();
  }
  // The text screen: keys come from the terminal, if there is one.
  if (KeyWaiting()) return true;
  if (!terminal_.has_input()) {
    // Nobody can type: a poll finds a key at once, so the closing screen
    // doesn't wait; a read waits for a signal.
    if (how != KeyWait::Block) return true;
    pollfd ready{wake_pipe[0], POLLIN, 0};
    if (wake_pipe[0] >= 0) poll(&ready, 1, -1);
    DrainWakePipe();
    return KeyWaiting();
  }
  const bool key = terminal_.WaitForKey(how == KeyWait::Block ? -1 : kPollMilliseconds, wake_pipe[0]);
  DrainWakePipe();
  if (key && how == KeyWait::Block) {
    const int byte = terminal_.ReadByte();
    if (byte < 0) {
      NoteBreak();  // the terminal is gone: nothing more can be typed
    } else {
      DeliverKeys({{static_cast<uint8_t>(byte), 0}});
    }
  }
  return key || KeyWaiting();
}

uint32_t SdlHost::ClockHundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return static_cast<uint32_t>(seconds * 100 + now.tv_nsec / 10000000);
}

void SdlHost::WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

// The window goes; what the text screen holds last (a "^C", the graphics
// error line, the closing screen) stays in the terminal.
void SdlHost::Finish(int status) {
  (void)status;
  CloseWindow();
  terminal_.Show(Console);
  Terminal::Restore();
}

}  // namespace platform::sdl
