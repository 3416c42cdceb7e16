// The host that plays a session back in the window.
#include "hosts/sdl/watch_host.h"

#include <utility>

namespace platform::sdl {

WatchHost::WatchHost(SdlHost& window, Session session, double speed) : window_(window), player_(std::move(session)) {
  player_.PaceByWallClock(speed);
  window_.set_game_keys_ignored(!player_.done());
}

bool WatchHost::WaitForKeys(KeyWait how) {
  if (player_.done()) return window_.WaitForKeys(how);
  // The window's own events (a resize, the close button) go on meanwhile.
  while (const int ms = player_.MillisecondsToLook()) window_.WaitForWindowEvents(ms);
  player_.Look();
  if (player_.done()) window_.set_game_keys_ignored(false);
  // As the window answers: a poll's keys are there for the next test.
  return how == KeyWait::Block && (KeysInBuffer() > 0 || BreakPending());
}

uint32_t WatchHost::ClockHundredths() {
  if (const std::optional<uint32_t> reading = player_.RecordedReading()) return *reading;
  return window_.ClockHundredths();
}

}  // namespace platform::sdl
