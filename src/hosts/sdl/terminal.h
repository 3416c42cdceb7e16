#pragma once
// The terminal that started the game: it shows the text screen while the
// graphics screen is closed, and the closing screen waits on it.
#include <termios.h>

#include <string>
#include <string_view>

#include "dos/host.h"
#include "hosts/text_terminal.h"

namespace platform::sdl {

class Terminal {
 public:
  // Standard input being a terminal makes the closing screen wait; standard
  // output being one shows the text screen there, else that terminal does.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // A terminal the game is not in the foreground of is not the game's to
  // wait on: changing its settings would stop the game (SIGTTOU).
  bool has_input() const;
  // Whether standard input is a terminal the game can use, in the
  // foreground or not: a key may come from it some day.
  bool may_have_input() const { return input_; }

  // Shows the text screen when it differs from what was shown last (at
  // first, from a blank one).
  void Show(const TextScreen& console);
  // The text screen at the end: shown as by Show; without a terminal on
  // standard output, its new lines are written there as plain text.
  void ShowAtEnd(const TextScreen& console);
  // Waits up to timeout_ms (-1: no limit) for a key in the terminal without
  // taking it, the terminal unbuffered and silent meanwhile; wake_fd
  // becoming readable ends the wait too. True when a key waits.
  bool WaitForKey(int timeout_ms, int wake_fd);
  // Takes one byte that WaitForKey found; -1 at the end of input.
  int ReadByte();
  // Back to the settings the terminal had; safe from a signal handler.
  static void Restore();
  // Raw again after the process was stopped and continued.
  static void Resume();

 private:
  bool input_;
  bool output_;
  // Where the text screen is shown: standard output when it is a terminal,
  // else the terminal the keys come from; -1 for none.
  int screen_fd_ = -1;
  bool shown_ = false;
  TextScreen last_{};
};

}  // namespace platform::sdl
