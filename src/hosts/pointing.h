#pragma once
// From a pointer, a finger or a pad to the game's own keys: the one
// translation every host shares. A press is turned into the keys a player
// would type for it, from where the game's marks are (CurrentMarks); the
// keys wait in a host-side queue and go into the game's buffer only as the
// game reads, never more than the buffer holds, so a session holds keys
// alone and replays exactly.
#include <cstdint>
#include <vector>

#include "dos/host.h"
#include "hosts/keymap.h"

namespace platform {

enum class PointerButton : uint8_t {
  Primary,    // the left button, a tap
  Secondary,  // the right button, a long press
};

// The keys a press at (x, y) on the 640x480 screen means, with the marks as
// they stand once every key queued before has been read. A look that isn't
// a read (the game waits for any key: the splash, the help page, the end of
// a game, the closing screen) takes a Space. In a menu an entry's frame
// gives the arrows to mark it and Enter; on the board a cell gives the
// arrows to move the cursor there, then Space when it was the cursor's cell
// already, or Enter for the secondary button. Anywhere else, nothing.
std::vector<PcKey> PointerKeys(const Marks& marks, KeyWait how, int x, int y, PointerButton button);

// What a pad's buttons and directions do.
enum class PadAction : uint8_t { Up, Down, Left, Right, Open, Flag, DealAgain, Back };

// The keys of one pad action: a direction is its arrow; Open is Space on the
// board and Enter in a menu (choose); Flag is Enter on the board and nothing
// elsewhere; DealAgain is Tab; Back is Esc. A look that isn't a read takes a
// Space for any action.
std::vector<PcKey> PadKeys(const Marks& marks, KeyWait how, PadAction action);

// The pad's map, for the lists of keys (--help, the manual, the page): one
// line a control.
struct PadControl {
  const char* control;  // the pad's control, by the standard layout's names
  const char* does;
};
extern const PadControl kPadControls[6];

// A direction held on a pad or a stick repeats, as a held key does: once at
// the press, then after kPadRepeatDelayMs every kPadRepeatEveryMs.
inline constexpr uint32_t kPadRepeatDelayMs = 400;
inline constexpr uint32_t kPadRepeatEveryMs = 120;
// How far a stick's axis (-32768..32767) goes before it counts as held.
inline constexpr int kStickThreshold = 16000;

class PadRepeat {
 public:
  // The direction held now (or none, when no direction is held) at now_ms;
  // returns how many times it fires since the last call (0 or more).
  int Update(bool held, PadAction direction, uint32_t now_ms);
  // Milliseconds until the held direction fires next; -1 when none is held.
  int MsToNext(uint32_t now_ms) const;

 private:
  bool held_ = false;
  PadAction direction_ = PadAction::Up;
  uint32_t next_ms_ = 0;
};

// The direction a stick's two axes point to, when either passes the
// threshold: the one that goes further.
bool StickDirection(int x_axis, int y_axis, PadAction& direction);

// The keys a host made from presses, waiting for the game to read them.
class PacedKeys {
 public:
  // The marks as they will stand once the queued keys are read: what a new
  // press is turned into keys from.
  Marks Projected(const Marks& now) const;
  // Queues the keys of a press made in a look of this kind while the
  // game's marks were these.
  void Add(const std::vector<PcKey>& keys, const Marks& made_for, KeyWait how);
  // At a look: the queue is dropped when the game no longer reads the
  // screen it was made for (a game ended, a menu closed); otherwise the
  // buffer is topped up from it, to the buffer's size.
  void Feed(const Marks& now, KeyWait how);
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<PcKey> keys_;
  // What the queued keys were made for: the screen, and whether the game
  // was reading keys then or only waiting for one.
  Marks::Screen screen_ = Marks::Screen::Other;
  bool for_read_ = false;
};

// A host's presses on their way to the game: the look under way, and the
// keys of each press queued and fed as the game reads. Every host with a
// pointer or a pad goes through one.
class PointerPresses {
 public:
  // A look of this kind begins: what the queue holds for it goes in. True
  // when keys went in.
  bool BeginLook(KeyWait how);
  // The look is over: presses until the next one are dropped (nothing
  // reads them while the program runs).
  void EndLook() { in_look_ = false; }
  // A press at (x, y) of the 640x480 screen; a pad's action. True when
  // keys went in.
  bool Click(int x, int y, PointerButton button);
  bool Pad(PadAction action);
  // Everything queued dropped (the screen closed).
  void Clear() { *this = PointerPresses{}; }

 private:
  bool Press(const std::vector<PcKey>& keys);

  bool in_look_ = false;
  KeyWait look_ = KeyWait::Block;
  PacedKeys paced_;
};

}  // namespace platform
