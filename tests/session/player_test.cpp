// The session player: when its looks give their keys, the clock it reads,
// and when a paced look is due.
#include "session/player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dos/ending.h"
#include "dos/keyboard.h"
#include "support/test_support.h"

namespace {

platform::Session Looks(const char* script) {
  std::string error;
  auto session = platform::ParseKeyScript(script, error);
  if (!session) throw std::invalid_argument(error);
  return *session;
}

// What each Look() brings into the keyboard, as the program's ReadKey
// would see it: "" for a look that brought nothing, "x" once done.
std::vector<std::string> LookByLook(platform::SessionPlayer& player, int looks) {
  std::vector<std::string> seen;
  test_support::RunHeadless([&] {
    for (int i = 0; i < looks; ++i) {
      if (!player.Look()) {
        seen.emplace_back("x");
        continue;
      }
      std::string keys;
      while (platform::KeysInBuffer() > 0) keys += static_cast<char>(ReadKey());
      seen.push_back(keys);
    }
  });
  return seen;
}

TEST(SessionPlayer, GivesEachLookOfARunThenItsKeys) {
  platform::SessionPlayer player(Looks("a b | Idle*3 c | Idle d"));
  EXPECT_EQ(player.looks_in_all(), 7U);
  EXPECT_EQ(LookByLook(player, 8), (std::vector<std::string>{"ab", "", "", "", "c", "", "d", "x"}));
  EXPECT_TRUE(player.done());
  EXPECT_EQ(player.looks_given(), 7U);
  ASSERT_NE(player.last_look(), nullptr);
  EXPECT_EQ(player.last_look()->keys.size(), 1U);
}

TEST(SessionPlayer, LastLookIsTheRunsWhileItsLooksAreGiven) {
  platform::Session session = Looks("Idle*2 Enter");
  session.looks[0].end_ms = 40;
  session.looks[1].end_ms = 90;
  platform::SessionPlayer player(session);
  std::vector<uint64_t> ends;
  test_support::RunHeadless([&] {
    while (player.Look()) ends.push_back(player.last_look()->end_ms);
  });
  EXPECT_EQ(ends, (std::vector<uint64_t>{40, 40, 90}));
}

struct ClockCase {
  const char* name;
  std::vector<uint32_t> readings;
  uint32_t clock_start;
  std::vector<uint32_t> read;  // the first readings made
};

TEST(SessionPlayer, ReadsTheClockInOrderThenOnFromTheLast) {
  const ClockCase cases[] = {
      {"none: from the start", {}, 118, {118, 119, 120}},
      {"readings, then on from the last", {50, 7}, 118, {50, 7, 8, 9}},
      // The clock counts modulo 2^32.
      {"round past 2^32 from the start", {}, 4294967295U, {4294967295U, 0, 1}},
      {"round past 2^32 from the last", {4294967294U}, 0, {4294967294U, 4294967295U, 0}},
  };
  for (const ClockCase& c : cases) {
    platform::Session session;
    session.clock = c.readings;
    platform::SessionPlayer player(session, c.clock_start);
    std::vector<uint32_t> read;
    for (size_t i = 0; i < c.read.size(); ++i) read.push_back(player.ClockHundredths());
    EXPECT_EQ(read, c.read) << c.name;
  }
  // A watch reads the session's readings, then the host's clock.
  platform::Session session;
  session.clock = {50, 7};
  platform::SessionPlayer watch(session);
  EXPECT_EQ(watch.RecordedReading(), std::optional<uint32_t>(50));
  EXPECT_EQ(watch.RecordedReading(), std::optional<uint32_t>(7));
  EXPECT_EQ(watch.RecordedReading(), std::nullopt);
}

struct DelayCase {
  const char* name;
  uint64_t end_ms;
  double speed;
  int64_t microseconds;
};

// A look's moment: sooner by the speed, and never one the clock can't
// hold, however long the session says it waited.
TEST(LookDelay, IsTheRecordedMomentWithinTheClocksRange) {
  const DelayCase cases[] = {
      {"at once", 0, 1, 0},
      {"one second", 1000, 1, 1000000},
      {"twice as fast", 1000, 2, 500000},
      {"slowest of the largest time", 1000000000000ULL, 0.01, 100000000000000LL},
      {"longer than the clock holds", 4000000000000000000ULL, 0.01, 100000000000000LL},
  };
  for (const DelayCase& c : cases) {
    const auto delay = platform::LookDelay(c.end_ms, c.speed);
    EXPECT_EQ(delay.count(), c.microseconds) << c.name;
    const auto now = std::chrono::steady_clock::now();
    EXPECT_GT(now + delay, now - std::chrono::seconds(1)) << c.name;
  }
}

// A paced look far ahead asks for a second's sleep at a time; the looks of
// a run before its last, a pending break and an unpaced player none.
TEST(SessionPlayer, PacedLookTellsTheHostHowLongToSleep) {
  platform::Session session = Looks("Idle*2 Enter");
  session.looks[0].end_ms = 3600000;
  session.looks[1].end_ms = 7200000;
  platform::SessionPlayer unpaced(session);
  EXPECT_EQ(unpaced.MillisecondsToLook(), 0);
  platform::SessionPlayer paced(session);
  paced.PaceByWallClock(1);
  std::vector<int> sleeps;
  test_support::RunHeadless([&] {
    sleeps.push_back(paced.MillisecondsToLook());  // the run's first look
    paced.Look();
    sleeps.push_back(paced.MillisecondsToLook());  // its last, an hour ahead
    platform::NoteBreak();
    sleeps.push_back(paced.MillisecondsToLook());
  });
  EXPECT_EQ(sleeps, (std::vector<int>{0, 1000, 0}));
  // So much sooner that the hour is no time at all.
  platform::SessionPlayer fast(session);
  fast.PaceByWallClock(1e12);
  fast.Look();
  EXPECT_EQ(fast.MillisecondsToLook(), 0);
}

}  // namespace
