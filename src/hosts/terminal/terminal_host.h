#pragma once
// The terminal host: the graphics screen as pictures in the terminal the
// game runs in (the kitty graphics protocol, or sixel), its keys from that
// terminal, the closing screen there as text; the terminal left as it was
// found on every ending.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"
#include "hosts/pointing.h"
#include "hosts/terminal/input.h"
#include "hosts/terminal/pictures.h"

namespace platform::terminal {

// What the terminal answered to the host's questions.
struct Abilities {
  bool answered = false;  // the device attributes came: every earlier reply is in
  bool kitty_graphics = false;
  bool sixel = false;
  bool kitty_keyboard = false;
  bool synchronized = false;  // mode 2026
  int cursor_mode = 0;        // DECRQM's state of mode 25 (0: not known)
  int alternate_mode = 0;     // of mode 1049
  // The mouse: its button reports (1000), as SGR (1006), in pixels (1016).
  int mouse_mode = 0, sgr_mouse_mode = 0, pixel_mouse_mode = 0;
  int cell_width = 0, cell_height = 0;
  int window_width = 0, window_height = 0;
  int sixel_width = 0, sixel_height = 0;  // the largest sixel picture
};

// The questions, in one write: kitty graphics, the kitty keyboard, the
// modes (the mouse's among them), the sizes, the largest sixel picture, and the device attributes last, which every
// terminal answers, so its reply ends the wait.
std::string AbilityQuestions();
// Notes a reply; false for an event that is no reply.
bool NoteReply(const TerminalEvent& event, Abilities& abilities);
// The graphics the answers allow: kitty's where offered, else sixel.
Graphics ChosenGraphics(const Abilities& abilities);

// Whether the mouse's clicks can be read: SGR reports of the buttons, both
// modes known to the terminal.
bool MouseReadable(const Abilities& abilities);

// The point of the 640x480 screen that a click at a report's column and row
// (from 1; pixels in pixel mode) falls on, by where the picture is; false
// off the picture.
bool ScreenPointOfClick(const Layout& layout, bool pixels, int column, int row, int& x, int& y);

// Whether the game can be played in this process's terminal: standard
// input and output both a terminal.
bool TerminalAvailable();

class TerminalHost : public Host {
 public:
  // report is told each failure as it happens (no terminal, one that
  // shows no pictures); the host prints nothing itself.
  explicit TerminalHost(FailureReport report = {});
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  bool OpenScreen() override;
  void CloseScreen() override;
  void ShowFrame(const Frame& frame) override;
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override;
  void Finish(const ProgramEnd& end, const Frame& last) override;

  // The colours the screen is shown in (--palette), before it opens.
  void set_palette(const Palette& palette) { palette_ = &palette; }
  // While set, the keys typed for the game are dropped; Ctrl+C still
  // breaks. For a host that gives the game keys from elsewhere (a watch).
  void set_game_keys_ignored(bool ignored) { game_keys_ignored_ = ignored; }
  // Reads the terminal for up to timeout_ms, less when a break is noted.
  void WaitForTerminalEvents(int timeout_ms);

 private:
  bool Probe();
  void EnterGraphics();
  void LeaveGraphics();
  // Reads what the terminal sent within timeout_ms (-1: until something
  // comes), an Esc held past its time taken as the key. False when the
  // terminal is gone.
  bool ReadTerminal(int timeout_ms);
  void Handle(const TerminalEvent& event);
  // A new size, a continue after a stop: what the signals asked for.
  void TakeSignals();
  WindowSize CurrentWindow() const;
  void Send(const std::string& bytes);
  void SendFrame(const std::string& picture);
  bool WaitOnText(KeyWait how);
  void Report(const std::string& line) const;
  void ShowText(const TextScreen& text);

  InputParser parser_;
  Abilities abilities_;
  std::unique_ptr<Painter> painter_;
  const Palette* palette_ = &kPalettes[0];
  PointerPresses presses_;  // the mouse's clicks as keys
  bool mouse_on_ = false;
  bool graphics_on_ = false;
  bool game_keys_ignored_ = false;
  std::vector<TerminalEvent> early_;  // keys typed while the questions were out
  std::chrono::steady_clock::time_point held_since_;
  bool text_shown_ = false;
  TextScreen last_text_{};
  // The run-time's line written while the picture shows: it goes out once
  // the terminal's own screen is back.
  std::string held_output_;
  FailureReport report_;
};

}  // namespace platform::terminal
