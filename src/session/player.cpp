// The one player of a session.
#include "session/player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dos/host.h"

namespace platform {

std::chrono::microseconds LookDelay(uint64_t end_ms, double speed) {
  // A session's times may add up to thousands of years, more than the clock's
  // nanoseconds hold: a wait that long is cut to about three years.
  constexpr double kLongestMicroseconds = 1e14;
  const double wanted = static_cast<double>(end_ms) * 1000.0 / speed;
  return std::chrono::microseconds(static_cast<int64_t>(std::llround(std::min(wanted, kLongestMicroseconds))));
}

SessionPlayer::SessionPlayer(Session session, uint32_t clock_start)
    : session_(std::move(session)), clock_start_(clock_start) {}

void SessionPlayer::PaceByWallClock(double speed) {
  speed_ = speed;
  start_ = std::chrono::steady_clock::now();
}

// Within a run of looks that brought nothing only the last one waits, since
// nothing happened in between.
int SessionPlayer::MillisecondsToLook() const {
  if (speed_ <= 0 || done() || BreakPending()) return 0;
  const SessionLook& look = session_.looks[next_look_];
  if (taken_of_run_ + 1 < look.count) return 0;
  const auto left = start_ + LookDelay(look.end_ms, speed_) - std::chrono::steady_clock::now();
  if (left <= left.zero()) return 0;
  // Rounded up, so that the sleep ends at the moment or after it.
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
  return static_cast<int>(std::min<int64_t>(ms, 1000));
}

// The whole burst arrives at once.
bool SessionPlayer::Look() {
  if (done()) return false;
  const SessionLook& look = session_.looks[next_look_];
  ++looks_given_;
  last_look_ = next_look_;
  if (++taken_of_run_ < look.count) return true;
  DeliverScriptKeys(look.keys);
  ++next_look_;
  taken_of_run_ = 0;
  return true;
}

uint32_t SessionPlayer::ClockHundredths() {
  // The count of readings wraps after 2^32 of them, as the clock does: meant.
  const uint32_t n = clock_readings_++;
  const std::vector<uint32_t>& list = session_.clock;
  if (list.empty()) return clock_start_ + n;
  if (n < list.size()) return list[n];
  return list.back() + static_cast<uint32_t>(n - list.size() + 1);
}

std::optional<uint32_t> SessionPlayer::RecordedReading() {
  if (clock_readings_ >= session_.clock.size()) return std::nullopt;
  return session_.clock[clock_readings_++];
}

uint64_t SessionPlayer::looks_in_all() const {
  uint64_t all = 0;
  for (const SessionLook& look : session_.looks) all += look.count;
  return all;
}

}  // namespace platform
