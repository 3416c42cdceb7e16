#pragma once
// The narrow interface between the platform services and the machine they
// run on. A host shows frames, delivers keys, reads the clock and carries the
// standard output; the services above it (screen, console, keyboard,
// run-time) are the same whichever host runs. The executable chooses the
// host by the one it links and hands to RunProgram.
#include <cstdint>
#include <string_view>

namespace platform {

enum class KeyWait : uint8_t {
  Block,      // ReadKey found nothing: return once a key or a break is in
  Poll,       // KeyPressed found nothing: a brief look for keys
  PollAgain,  // as Poll, and the keyboard call before was a Poll that found nothing
};

class Host {
 public:
  virtual ~Host() = default;

  // InitGraph: open the 640x480 screen. False when none can be had.
  virtual bool OpenScreen() = 0;
  // CloseGraph: the screen goes away; the text screen is what shows now.
  virtual void CloseScreen() = 0;
  // The program starts to wait for a key: show what the screen (or, with
  // graphics closed, the text screen) holds now.
  virtual void ShowFrame() = 0;
  // Deliver keys into the keyboard (PushKey, NoteBreak). Returns whether a
  // key is waiting now; a host may answer true without pushing one when the
  // key lies elsewhere (a terminal) and must be left unread.
  virtual bool WaitForKeys(KeyWait how) = 0;
  // The clock in hundredths of a second since midnight.
  virtual uint32_t ClockHundredths() = 0;
  // The process's standard output (the run-time's error line).
  virtual void WriteStandardOutput(std::string_view text) = 0;
  // The program has ended with this status (-1: it was waiting for a key, or
  // the run failed outside the program); restore whatever the host set up.
  virtual void Finish(int status) = 0;
};

// The host that the services run on; set by RunProgram.
Host& CurrentHost();

}  // namespace platform
