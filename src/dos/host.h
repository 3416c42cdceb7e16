#pragma once
// The narrow interface between the platform services and the machine they
// run on. A host shows the frames it is handed, delivers keys, reads the
// clock and carries the standard output; the services above it (screen,
// console, keyboard, run-time) are the same whichever host runs. A host is
// written against this header alone. The executable chooses the host by the
// one it links and hands to RunProgram.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

namespace platform {

// One character cell of the text screen: a code-page-866 byte and the PC's
// attribute (low 4 bits foreground, bits 4..6 background, bit 7 blink).
struct TextCell {
  uint8_t ch;
  uint8_t attr;
};

// The 80x25 text screen and its cursor (0-based column and row).
struct TextScreen {
  TextCell cells[kTextRows][kTextColumns];
  int cursor_col, cursor_row;
};

// What the machine is to show.
struct Frame {
  // The graphics screen's colour numbers, row by row, exactly as drawn (16
  // and above show black); null while the graphics screen is closed, when
  // the text screen is what shows.
  const uint8_t (*pixels)[kScreenHeight][kScreenWidth] = nullptr;
  const TextScreen* text = nullptr;
  // The graphics rows drawn on since the frame handed before, 1 for each
  // (drawn, not necessarily changed): every other row is as it was then.
  // Null when unknown: any row may have changed.
  const uint8_t* drawn_rows = nullptr;
  // Whether the text screen (a cell or the cursor) changed since the frame
  // handed before.
  bool text_changed = true;
  // Not shown, but named by a replay's outputs: the graphics screen's
  // memory, kept while it is closed, and the current drawing colour.
  const uint8_t (*screen_memory)[kScreenHeight][kScreenWidth] = nullptr;
  uint8_t colour = 0;
};

// How a host (or a session's file) tells of a failure as it happens: a
// line of its own without the program's name, which the entry point that
// hands it over prints. Nothing below the entry points prints.
using FailureReport = std::function<void(const std::string& line)>;

// How a run of the program ended.
struct ProgramEnd {
  int status = 0;
  bool waiting = false;  // the host ran out of keys while the program waited
};

enum class KeyWait : uint8_t {
  Block,      // ReadKey found nothing: return once a key or a break is in
  Poll,       // KeyPressed found nothing: a brief look for keys
  PollAgain,  // as Poll, and the keyboard call before was a Poll that found nothing
  // As PollAgain, and nothing was drawn since the frame shown: the program
  // waits for a key, so the host may sleep until a key, a break or an event
  // of its own (a window's) comes.
  Idle,
};

class Host {
 public:
  virtual ~Host() = default;

  // InitGraph: open the 640x480 screen. False when none can be had.
  virtual bool OpenScreen() = 0;
  // CloseGraph: the screen goes away; the text screen is what shows now.
  virtual void CloseScreen() = 0;
  // The program starts to wait for a key: show this frame.
  virtual void ShowFrame(const Frame& frame) = 0;
  // Deliver keys into the keyboard (PushKey, NoteBreak). Returns whether a
  // key is waiting now; a host may answer true without pushing one when the
  // key lies elsewhere (a terminal) and must be left unread. A poll answers
  // false for the keys that came during it: they are for the next test, so
  // every host gives the program the same looks for the same keys (what a
  // session records). A host that ran out of keys ends the program
  // (EndProgram) with waiting set.
  virtual bool WaitForKeys(KeyWait how) = 0;
  // The clock in hundredths of a second since midnight.
  virtual uint32_t ClockHundredths() = 0;
  // The process's standard output (the run-time's error line).
  virtual void WriteStandardOutput(std::string_view text) = 0;
  // The program has ended (or the run failed outside the program, ended
  // with status -1): restore whatever the host set up; last is what the
  // screens hold at the end.
  virtual void Finish(const ProgramEnd& end, const Frame& last) = 0;
  // The program opened a file by this name (as it asked for it; found at
  // path) holding these bytes (null when they are not in memory), for a
  // host that notes what a run read. Nothing by default.
  virtual void FileOpened(std::string_view /*name*/, std::string_view /*path*/, const uint8_t* /*bytes*/,
                          size_t /*size*/) {}
};

// The host that the services run on; set by RunProgram.
Host& CurrentHost();
void SetCurrentHost(Host* host);
// The host of the run under way; null outside RunProgram.
Host* CurrentHostIfAny();

// Host side: a key arrives. ch 0 marks an extended key with its scan code.
void PushKey(uint8_t ch, uint8_t scan);
// Host side: one byte alone, even a 0, with no scan code after it.
void PushByte(uint8_t byte);
// Keys in the buffer, a kept scan code not counted.
size_t KeysInBuffer();
// One key of the buffer as a host put it: by PushKey, or a byte alone.
struct BufferedKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool lone_byte = false;  // PushByte's
};
// Host side: the key at place i of the buffer, i < KeysInBuffer(), the
// oldest first; for a host that records what came in.
BufferedKey KeyInBuffer(size_t i);
// Host side: Ctrl-Break, noted at once; safe to call from a signal handler.
void NoteBreak();
bool BreakPending();

// Where the game's marks are now, for a host that turns a pointer or a pad
// into the game's keys: read-only, as the game holds them while it reads
// keys, and neither shown nor recorded.
struct Marks {
  enum class Screen : uint8_t {
    Other,  // nothing to point at: a key only ends a wait
    Menu,   // a menu reads keys: entry frames as the menus draw them
    Board,  // a game is under way on the board
  };
  Screen screen = Screen::Other;
  int16_t menu_choice = 0;  // the marked entry, 1..3
  // The board's size, the corner of its first cell (the game's BoardLeft
  // and BoardTop) and the cursor's cell, 1-based.
  int16_t cols = 0, rows = 0, left = 0, top = 0;
  int16_t cursor_col = 0, cursor_row = 0;
};
// Host side: the marks as they stand now.
Marks CurrentMarks();

// How the program ended, handed to RunProgram.
struct ProgramEnded {
  ProgramEnd end;
  bool by_break = false;  // a noted Ctrl-Break took effect
};

// Ends the program at once, from any depth of it: RunProgram takes over
// with `ended` (every ending goes this way: Halt, a run-time error, a host
// out of keys, with waiting set).
[[noreturn]] void EndProgram(const ProgramEnded& ended);

}  // namespace platform
