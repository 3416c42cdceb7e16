// When --watch gives a session's looks: at the recorded moment, sooner by the
// speed, and never at a moment the clock can't hold, however long the
// session says it waited.
#include <gtest/gtest.h>

#include <chrono>

#include "hosts/sdl/watch_host.h"

namespace {

struct DelayCase {
  const char* name;
  uint64_t end_ms;
  double speed;
  int64_t microseconds;
};

class WatchDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(WatchDelay, IsTheRecordedMomentWithinTheClocksRange) {
  const DelayCase& c = GetParam();
  const auto delay = platform::sdl::WatchDelay(c.end_ms, c.speed);
  EXPECT_EQ(delay.count(), c.microseconds);
  // The moment itself, as the host waits for it, must not pass the clock's range.
  const auto now = std::chrono::steady_clock::now();
  EXPECT_GT(now + delay, now - std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(
    Delays, WatchDelay,
    ::testing::Values(DelayCase{"at_once", 0, 1, 0}, DelayCase{"one_second", 1000, 1, 1000000},
                      DelayCase{"twice_as_fast", 1000, 2, 500000},
                      DelayCase{"slowest_of_the_largest_time", 1000000000000ULL, 0.01, 100000000000000LL},
                      DelayCase{"longer_than_the_clock_holds", 4000000000000000000ULL, 0.01, 100000000000000LL}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
