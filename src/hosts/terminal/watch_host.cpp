// The host that plays a session back in the terminal.
#include "hosts/terminal/watch_host.h"

#include <optional>
#include <utility>

namespace platform::terminal {

WatchHost::WatchHost(TerminalHost& terminal, Session session, double speed)
    : terminal_(terminal), player_(std::move(session)) {
  player_.PaceByWallClock(speed);
  terminal_.set_game_keys_ignored(!player_.done());
}

bool WatchHost::WaitForKeys(KeyWait how) {
  if (player_.done()) return terminal_.WaitForKeys(how);
  // The terminal is read meanwhile: a new size, Ctrl+C, its replies.
  while (const int ms = player_.MillisecondsToLook()) terminal_.WaitForTerminalEvents(ms);
  player_.Look();
  if (player_.done()) terminal_.set_game_keys_ignored(false);
  // As the terminal answers: a poll's keys are there for the next test.
  return how == KeyWait::Block && (KeysInBuffer() > 0 || BreakPending());
}

uint32_t WatchHost::ClockHundredths() {
  if (const std::optional<uint32_t> reading = player_.RecordedReading()) return *reading;
  return terminal_.ClockHundredths();
}

}  // namespace platform::terminal
