// A replay link and the runner's command line read a seed and a clock
// alike, values past the clock's range too, and refuse the same ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/replay/replay.h"
#include "session/replay_link.h"

namespace {

// Each value goes through both parsers twice, once as the seed and once as the clock. No expected
// result is written down: the two parsers are checked only against each other.
TEST(ReplayLink, ReadsEverySeedAndClockAsTheRunnerDoes) {
  // The long numbers sit at the edges of 32 and 64 bits: 4294967295 is 2^32 - 1, 4294967301 is
  // 2^32 + 5, and 18446744073709551616 is 2^64.
  const std::vector<std::string> values = {"0",
                                           "9",
                                           "4294967295",
                                           "4294967296",
                                           "4294967301",
                                           "18446744073709551615",
                                           "18446744073709551616",
                                           "99999999999999999999",
                                           "100000000000000000000",
                                           "5,900000",
                                           "4294967296,4294967297",
                                           "00000000000000000001",
                                           "",
                                           "-1",
                                           "1e3",
                                           " 1",
                                           "1,",
                                           ",1",
                                           "1,,2",
                                           "0x10"};
  for (const std::string& value : values) {
    for (const char* name : {"seed", "clock"}) {
      std::string runner_error;
      const auto runner = replay::ParseArguments({"--" + std::string(name), value, "--keys", "Enter"}, runner_error);
      std::string link_error;
      const auto link = platform::ReadReplayLink(std::string(name) + "=" + value + "&keys=Enter", link_error);
      // Stops the test at the first disagreement, so below this line a runner result means that
      // link holds one too.
      ASSERT_EQ(runner.has_value(), link.has_value()) << name << "=" << value << ": " << runner_error << link_error;
      if (!runner) {
        // Both refusals must carry the same text, the runner's with two dashes in front. The
        // continue then keeps the empty results from being dereferenced.
        EXPECT_EQ(runner_error, "--" + link_error) << name << "=" << value;
        continue;
      }
      // Seed and clock are both compared whichever was given, so the one left out must default
      // alike.
      EXPECT_EQ(runner->seed, link->seed) << name << "=" << value;
      EXPECT_EQ(runner->played.clock, link->session.clock) << name << "=" << value;
      EXPECT_EQ(runner->played.looks.size(), link->session.looks.size()) << name << "=" << value;
    }
  }
}

}  // namespace
