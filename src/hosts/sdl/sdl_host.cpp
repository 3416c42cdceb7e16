// The window host: opening the screen, showing frames, the three ways of
// waiting for keys, the clock and the end of the program.
#include "hosts/sdl/sdl_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "hosts/local_clock.h"
#include "hosts/sdl/keymap.h"
#include "session/key_script.h"

namespace platform::sdl {

namespace {

// How long a KeyPressed that finds no key looks for one. Keys that come
// during the look are there for the next test, and a key or a break ends the
// look at once, so this only sets how often a polling loop that draws turns.
constexpr int kPollMilliseconds = 16;

// How often a read in the background of a terminal looks whether the game
// is in the foreground now.
constexpr int kBackgroundLookMilliseconds = 200;

// A signal's break is noted here, in a look.
bool KeyWaiting() {
  NoteSignalBreak();
  return KeysInBuffer() > 0 || BreakPending();
}

}  // namespace

SdlHost::SdlHost(FailureReport report) : report_(std::move(report)) { Report(signals_.failure()); }

SdlHost::~SdlHost() {
  CloseWindow();
  Terminal::Restore();
}

// A screen that can't be had, for want of memory or a thread as much as of
// a display, is no screen: the program goes on without graphics.
bool SdlHost::OpenScreen() {
  try {
    std::string reason;
    if (!window_.Open(reason)) {
      if (reason != told_) Report(reason);
      told_ = reason;
      return false;
    }
    if (window_.display_fd() < 0) StartWaker();
    return true;
  } catch (const std::exception& failure) {
    CloseWindow();
    Report(std::string("cannot open the screen: ") + failure.what());
    return false;
  }
}

void SdlHost::StartWaker() {
  if (WakeFd() < 0) return;
  DrainWakePipe();
  waker_ = std::thread([] {
    for (;;) {
      pollfd ready{WakeFd(), POLLIN, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return;
      // Stopping pushes nothing: SDL wakes a wait through a second display
      // connection, and a wake-up that reached the display after the
      // window was destroyed would end the game with an X error.
      if (DrainWakePipe()) return;
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    }
  });
}

void SdlHost::StopWaker() {
  if (!waker_.joinable()) return;
  Wake('x');
  waker_.join();
}

void SdlHost::CloseScreen() { CloseWindow(); }

void SdlHost::CloseWindow() {
  StopWaker();
  input_.Close();
  window_.Close();
}

void SdlHost::ShowFrame(const Frame& frame) {
  if (window_.is_open()) {
    if (frame.pixels != nullptr) window_.Show(*frame.pixels, frame.drawn_rows);
  } else if (frame.pixels == nullptr) {
    terminal_.Show(*frame.text);
  }
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  std::vector<PcKey> keys;
  switch (TranslateEvent(event, keys)) {
    case KeyMeaning::Keys:
      if (!game_keys_ignored_) DeliverKeys(keys);
      break;
    case KeyMeaning::Break:
      NoteBreak();
      break;
    case KeyMeaning::ToggleFullscreen:
      window_.ToggleFullscreen();
      break;
    case KeyMeaning::Nothing:
      break;
  }
  if (event.type == SDL_WINDOWEVENT) window_.HandleWindowEvent(event.window);
  input_.HandleEvent(event, window_);
}

// Handling an event may talk to the display (a repaint), which can queue
// events that its connection no longer shows: then look again.
void SdlHost::DrainEvents() {
  do {
    window_.touched_display = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  } while (window_.touched_display);
}

// Sleeps on the display's connection and the wake-up pipe itself once SDL
// holds no event. SDL's own wait sends itself a wake-up through a second
// connection at every event it queues: system calls for nothing, and one
// that reaches the display after the window is gone ends the game with an
// X error.
void SdlHost::WaitOnDisplayConnection(int timeout_ms, bool until_key) {
  if (window_.touched_display) DrainEvents();
  while (!KeyWaiting()) {
    int wait = PadTimeout(timeout_ms);
    if (const int open_in = input_.MsToOpen(); open_in >= 0) wait = wait < 0 ? open_in : std::min(wait, open_in);
    pollfd ready[2] = {{window_.display_fd(), POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    const int found = poll(ready, WakeFd() >= 0 ? 2 : 1, wait);
    if (WakeFd() >= 0 && ready[1].revents != 0) DrainWakePipe();
    const bool pads_start = input_.MsToOpen() == 0;
    // The controllers plugged in come as events in SDL's queue alone.
    if (pads_start) input_.OpenWhenDue(false);
    if ((found > 0 && ready[0].revents != 0) || input_.has_pads() || pads_start) DrainEvents();
    input_.Repeat();
    if (!until_key) break;
  }
}

int SdlHost::PadTimeout(int timeout_ms) const {
  if (!input_.has_pads() || input_.presses_dropped()) return timeout_ms;
  constexpr int kPadLookMilliseconds = 16;
  int most = kPadLookMilliseconds;
  if (const int repeat = input_.MsToNextRepeat(); repeat >= 0) most = std::min(most, repeat);
  return timeout_ms < 0 ? most : std::min(timeout_ms, most);
}

void SdlHost::WaitInSdl(int timeout_ms) {
  SDL_Event event;
  const int timeout = PadTimeout(timeout_ms);
  const int got = timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout);
  if (got != 0) HandleEvent(event);
  DrainEvents();
  input_.Repeat();
}

void SdlHost::WaitForWindowEvents(int timeout_ms) {
  NoteSignalBreak();
  if (BreakPending()) return;
  if (window_.is_open()) {
    // A session watched: the controllers start when they would in a game
    // played, ready for the player when the session ends, instead of in
    // the middle of its last keys.
    input_.OpenWhenDue(window_.display_fd() < 0);
  }
  if (!window_.is_open()) {
    pollfd ready{WakeFd(), POLLIN, 0};
    poll(&ready, WakeFd() >= 0 ? 1 : 0, timeout_ms);
    DrainWakePipe();
  } else if (window_.display_fd() >= 0) {
    WaitOnDisplayConnection(timeout_ms, false);
  } else {
    WaitInSdl(timeout_ms);
  }
  NoteSignalBreak();
}

// The text screen: keys come from the terminal, if there is one.
bool SdlHost::WaitOnTerminal(KeyWait how) {
  if (KeyWaiting()) return true;
  if (!terminal_.has_input()) {
    // Nobody can type: a poll finds a key at once, so the closing screen
    // doesn't wait; a read that no keyboard, window or terminal can ever
    // answer ends the program.
    if (how != KeyWait::Block) return true;
    if (!terminal_.may_have_input()) {
      Report("the game waits for a key, but there is no window or terminal to type it in");
      EndProgram({{1, false}});
    }
    // In the background of a terminal: a key may come once the game is in
    // the foreground, so look again now and then.
    pollfd ready{WakeFd(), POLLIN, 0};
    poll(&ready, WakeFd() >= 0 ? 1 : 0, kBackgroundLookMilliseconds);
    DrainWakePipe();
    return KeyWaiting();
  }
  const bool waits = how == KeyWait::Block || how == KeyWait::Idle;
  const bool key = terminal_.WaitForKey(waits ? -1 : kPollMilliseconds, WakeFd());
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

// A KeyPressed that finds no key answers "no key" even when keys came during
// its look: they are there for the next test, as in the replay runner, so a
// session records every look the program made and what it brought.
bool SdlHost::WaitForKeys(KeyWait how) {
  if (!window_.is_open()) return WaitOnTerminal(how);
  const bool block = how == KeyWait::Block;
  if (NoteSignalBreak()) return block;
  // SDL's own wait can't be woken for them later: there they start now.
  input_.OpenWhenDue(window_.display_fd() < 0);
  input_.BeginLook(how);
  if (KeyWaiting()) return block;  // the keys of a press made before
  // An idle look waits as a read does: a window event that brings no key
  // (motion, focus, a repaint) changes nothing the program sees, so it
  // doesn't end the look, and the session holds no look for it.
  const bool until_key = block || how == KeyWait::Idle;
  const int timeout = until_key ? -1 : kPollMilliseconds;
  if (window_.display_fd() >= 0) {
    WaitOnDisplayConnection(timeout, until_key);
  } else {
    // SDL's wait ends at any event: a read waits on until a key.
    do {
      WaitInSdl(timeout);
    } while (until_key && !KeyWaiting());
  }
  return block && KeyWaiting();
}

uint32_t SdlHost::ClockHundredths() { return LocalClockHundredths(); }

void SdlHost::WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

// The window goes; what the text screen holds last (a "^C", the graphics
// error line, the closing screen) stays in the terminal, or, with output
// that is no terminal, its lines not shown before go there as plain text.
void SdlHost::Finish(const ProgramEnd& end, const Frame& last) {
  CloseWindow();
  terminal_.ShowAtEnd(*last.text);
  Terminal::Restore();
  // A run-time error (any status but QUIT's, no graphics' and a break's) is
  // about the picture read last: the DOS line stands, the file is named.
  if (!end.waiting && end.status != 0 && end.status != 1 && end.status != 255 && !last_file_.empty()) {
    Report("the picture " + Shown(last_file_) + " could not be read (run-time error " + std::to_string(end.status) +
           ")");
  }
}

void SdlHost::Report(const std::string& line) const {
  if (!line.empty() && report_) report_(line);
}

void SdlHost::FileOpened(std::string_view, std::string_view path, const uint8_t*, size_t) { last_file_ = path; }

}  // namespace platform::sdl
