// The host that plays a session back in the window.
#include "hosts/sdl/watch_host.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

std::chrono::microseconds WatchDelay(uint64_t end_ms, double speed) {
  // A session's times may add up to thousands of years, more than the clock's
  // nanoseconds hold: a wait that long is cut to about three years.
  constexpr double kLongestMicroseconds = 1e14;
  const double wanted = static_cast<double>(end_ms) * 1000.0 / speed;
  return std::chrono::microseconds(static_cast<int64_t>(std::llround(std::min(wanted, kLongestMicroseconds))));
}

WatchHost::WatchHost(SdlHost& window, Session session, double speed)
    : window_(window), session_(std::move(session)), speed_(speed), start_(std::chrono::steady_clock::now()) {
  window_.set_game_keys_ignored(!session_.looks.empty());
}

// Each look waits for its moment; within a run of looks that brought
// nothing only the last one does, since nothing happened in between.
bool WatchHost::WaitForKeys(KeyWait how) {
  if (next_look_ >= session_.looks.size()) return window_.WaitForKeys(how);
  const SessionLook& look = session_.looks[next_look_];
  if (++taken_of_run_ == look.count) {
    const auto due = start_ + WatchDelay(look.end_ms, speed_);
    for (auto now = std::chrono::steady_clock::now(); now < due && !BreakPending();
         now = std::chrono::steady_clock::now()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
      window_.WaitForWindowEvents(static_cast<int>(std::min<int64_t>(left, 1000)));
    }
    DeliverScriptKeys(look.keys);
    ++next_look_;
    taken_of_run_ = 0;
    if (next_look_ == session_.looks.size()) window_.set_game_keys_ignored(false);
  }
  // As the window answers: a poll's keys are there for the next test.
  return how == KeyWait::Block && (KeysInBuffer() > 0 || BreakPending());
}

uint32_t WatchHost::ClockHundredths() {
  if (next_clock_ < session_.clock.size()) return session_.clock[next_clock_++];
  return window_.ClockHundredths();
}

}  // namespace platform::sdl
