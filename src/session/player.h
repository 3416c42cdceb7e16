#pragma once
// The one player of a session. Every host that plays one gives the program
// its looks and its clock readings through a SessionPlayer: the headless host
// (the runner, the tests, the summary), the window's --watch and the page's
// replay links and watched sessions.
//
//   key script ---+                 +--> Look(): the next look's keys into
//   session file -+--> Session ---> |    the keyboard, at once or at its
//   replay link --+   (looks,       |    moment by the wall clock
//                      clock)       +--> ClockHundredths(), RecordedReading():
//                                   |    the recorded readings, then on
//                                   +--> last_look(), looks_given(): what a
//                                        watcher of the run sees
//
// A host calls Look() at each of the program's looks for keys, whatever its
// kind (a run of N looks that brought nothing is N calls); a host that
// paces first sleeps while MillisecondsToLook() says, in its own way (the
// window waits for its events, the page yields to the browser).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "session/key_script.h"

namespace platform {

// How long after the start a look that ended at end_ms is given, at this
// speed; never so long that the clock's time can't hold it.
std::chrono::microseconds LookDelay(uint64_t end_ms, double speed);

class SessionPlayer {
 public:
  // With no clock readings of its own the session's clock reads clock_start
  // first (a runner's --seed).
  explicit SessionPlayer(Session session, uint32_t clock_start = 0);

  // Paces the looks by the wall clock from now on: each is due at its
  // recorded moment since now, speed times sooner. Without this every look
  // is due at once.
  void PaceByWallClock(double speed);
  // How long the host sleeps before the next look is due, in milliseconds
  // (at most a second; the host asks again); 0 once it is due, when a break
  // is pending, or when the next look is one of a run but its last.
  int MillisecondsToLook() const;

  // The program looks for keys: the keys that came during the recorded look
  // go into the keyboard (a Break is noted), due or not. False, with nothing
  // given, once every look is given.
  bool Look();
  // Every look is given.
  bool done() const { return next_look_ >= session_.looks.size(); }

  // The clock read on the headless host's rules: the session's readings in
  // order, then on from the last a hundredth a reading (from clock_start
  // with none).
  uint32_t ClockHundredths();
  // The session's next reading while there is one left, else nothing: a
  // watch reads the host's own clock after them.
  std::optional<uint32_t> RecordedReading();

  // The look given last (the whole run for one of a run), or null before the
  // first; and how many looks were given, each of a run counted.
  const SessionLook* last_look() const { return looks_given_ == 0 ? nullptr : &session_.looks[last_look_]; }
  uint64_t looks_given() const { return looks_given_; }
  // All the looks of the session, each of a run counted.
  uint64_t looks_in_all() const;

 private:
  Session session_;
  uint32_t clock_start_;
  size_t next_look_ = 0;
  uint32_t taken_of_run_ = 0;  // looks of the next entry's run already given
  uint64_t looks_given_ = 0;
  size_t last_look_ = 0;         // the entry of the look given last, once one is
  uint32_t clock_readings_ = 0;  // readings made
  // Pacing by the wall clock: the speed (0: at once), from when.
  double speed_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace platform
