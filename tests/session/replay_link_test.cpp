// Replay links: a query read as the browser hands it over, with the
// runner's own readers of each value, and the link made of a session.
#include "session/replay_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"

namespace {

// The looks as one line of words, "|" between them, a run's count after "*".
std::string Words(const platform::Session& session) {
  std::string words;
  for (const platform::SessionLook& look : session.looks) {
    if (!words.empty()) words += " | ";
    for (const platform::ScriptKey& key : look.keys) words += platform::KeyScriptWord(key) + " ";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
    // put before a string in an optimised build.
    if (look.count > 1) words.append("*").append(std::to_string(look.count));
  }
  return words;
}

struct LinkCase {
  const char* name;
  std::string query;
  std::string played;
  std::vector<uint32_t> clock;
  std::string words;
  bool replay = true;
  bool dump = false;
  bool no_graphics = false;
};

TEST(ReplayLink, ReadsTheQueryAsTheBrowserAndTheRunnerDo) {
  const LinkCase cases[] = {
      {"a seed and keys", "?seed=9&keys=Enter%20%7C%20Down", "Seed 9", {}, "Enter  | Down "},
      {"a seed counted round 2^32", "?seed=4294967305", "Seed 9", {}, ""},
      {"a clock counted round 2^32", "?clock=4294967296,4294967301", "Clock 0,5", {0, 5}, ""},
      {"no question mark", "clock=5&keys=x", "Clock 5", {5}, "x "},
      {"a plus is a space", "?seed=1&keys=Enter+Down", "Seed 1", {}, "Enter Down "},
      {"a percent that escapes nothing stands", "?seed=1&keys=%", "Seed 1", {}, "% "},
      {"the first of a name repeated", "?seed=1&seed=2", "Seed 1", {}, ""},
      // A byte as the runner's --keys takes it, UTF-8 or not.
      {"a byte of its own", "?seed=1&keys=%FF", "Seed 1", {}, "#255 "},
      {"a NUL splits words", "?seed=1&keys=Enter%00Down", "Seed 1", {}, "Enter Down "},
      {"dump and nographics", "?keys=Idle*3&dump=1&nographics=1", "Seed 0", {}, "*3", true, true, true},
      {"no run: a game of the page's", "?dump=1&nographics=0", "Seed 0", {}, "", false, true, false},
      {"empty", "", "Seed 0", {}, "", false},
  };
  for (const LinkCase& c : cases) {
    std::string error;
    const auto link = platform::ReadReplayLink(c.query, error);
    ASSERT_TRUE(link.has_value()) << c.name << ": " << error;
    EXPECT_EQ(link->played, c.played) << c.name;
    EXPECT_EQ(link->session.clock, c.clock) << c.name;
    EXPECT_EQ(Words(link->session), c.words) << c.name;
    EXPECT_EQ(link->replay, c.replay) << c.name;
    EXPECT_EQ(link->dump, c.dump) << c.name;
    EXPECT_EQ(link->no_graphics, c.no_graphics) << c.name;
  }
}

struct RefusedCase {
  const char* name;
  std::string query;
  std::string error;
};

// Each as the runner words it, after the parameter's name.
TEST(ReplayLink, RefusesWhatTheRunnerRefuses) {
  const RefusedCase cases[] = {
      {"bytes of no key", "?seed=1&keys=%E2%82x", "keys: unknown key '\\xe2\\x82x'"},
      {"a negative seed", "?seed=-3", "seed takes a whole number, not '-3'"},
      {"an empty seed", "?seed=", "seed takes a whole number, not ''"},
      {"a seed of 21 digits", "?seed=100000000000000000000", "seed takes a whole number, not '100000000000000000000'"},
      {"an empty clock", "?clock=", "clock takes whole numbers joined by commas, not ''"},
      {"a clock with a gap", "?clock=1,,2", "clock takes whole numbers joined by commas, not '1,,2'"},
      {"a clock ending in a comma", "?clock=1,", "clock takes whole numbers joined by commas, not '1,'"},
      {"a seed and a clock", "?seed=1&clock=2", "seed or clock, not both"},
      {"an unknown key", "?keys=Sideways", "keys: unknown key 'Sideways'"},
  };
  for (const RefusedCase& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::ReadReplayLink(c.query, error).has_value()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// A kept game's link plays its looks and clock; every byte of its script
// that a query would take otherwise is escaped.
TEST(ReplayLink, MadeOfASessionReadsBackAsIt) {
  std::string error;
  const auto session = platform::ReadSession(
      "minefield session 1.0.0\nclock 5\nclock 900000\n3 Enter\n4 Idle*2\n1 #124 #0 #59 %\n5 Break\n", error);
  ASSERT_TRUE(session.has_value()) << error;
  const std::string query = platform::ReplayLinkQuery(*session);
  EXPECT_EQ(query, "?clock=5,900000&keys=Enter%20Idle*2%20%23124%20%230%20%2359%20%25%20%7C%20Break");
  const auto link = platform::ReadReplayLink(query, error);
  ASSERT_TRUE(link.has_value()) << error;
  EXPECT_EQ(link->session.clock, session->clock);
  EXPECT_EQ(Words(link->session), Words(*session));
  EXPECT_FALSE(link->no_graphics);
  platform::Session unclocked;
  EXPECT_EQ(platform::ReplayLinkQuery(unclocked), "?seed=0&keys=");
}

// A game played with no screen (a nographics=1 link's) ends at once with
// status 1; its link asks for no screen too, or it would play on.
TEST(ReplayLink, OfAGameWithNoScreenAsksForNone) {
  std::string error;
  const auto session = platform::ReadSession("minefield session 1.0.0\nclock 7\n1 Enter\n", error);
  ASSERT_TRUE(session.has_value()) << error;
  const std::string query = platform::ReplayLinkQuery(*session, true);
  EXPECT_EQ(query, "?clock=7&keys=Enter&nographics=1");
  const auto link = platform::ReadReplayLink(query, error);
  ASSERT_TRUE(link.has_value()) << error;
  EXPECT_TRUE(link->no_graphics);
  EXPECT_EQ(link->session.clock, session->clock);
  EXPECT_EQ(Words(link->session), Words(*session));
}

TEST(ReplayLink, AWatchKeepsOnlyTheDumpOfTheQuery) {
  EXPECT_EQ(platform::WatchQuery("?seed=3&dump=1&keys=x"), "?dump=1");
  EXPECT_EQ(platform::WatchQuery("?seed=3&dump=0"), "");
  EXPECT_EQ(platform::WatchQuery(""), "");
}

}  // namespace
