// The keyboard on the headless host: two-byte keys, bursts that arrive when
// the program finds the queue empty, the end of the script, and Ctrl-Break.
#include "dos/keyboard.h"

#include <gtest/gtest.h>

#include "dos/ending.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "support/test_support.h"

using test_support::RunHeadless;
using test_support::TextRow;

namespace {

// "#0" is the byte 0 alone: no scan code follows it.
TEST(Keyboard, ExtendedKeyIsZeroThenScanCodeAndCapitalsMatchArrows) {
  std::vector<int> got;
  const auto result = RunHeadless(
      [&] {
        for (;;) got.push_back(ReadKey());  // until the script runs dry
      },
      "Up Down Left Right H P K M #0 #3");
  EXPECT_TRUE(result.end.waiting);
  EXPECT_EQ(got, (std::vector<int>{0, 72, 0, 80, 0, 75, 0, 77, 72, 80, 75, 77, 0, 3}));
}

TEST(Keyboard, KeyPressedSeesKeptScanCodeAndTakesNothing) {
  std::vector<int> seen;
  RunHeadless(
      [&] {
        seen.push_back(ReadKey());     // 0 of the arrow
        seen.push_back(KeyPressed());  // its scan code is kept
        seen.push_back(KeyPressed());
        seen.push_back(ReadKey());
      },
      "Left");
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 75}));
}

TEST(Keyboard, BurstArrivesAfterAPollThatReportsNoKey) {
  std::vector<int> seen;
  const auto result = RunHeadless(
      [&] {
        seen.push_back(KeyPressed());  // the first burst arrives just after this test
        seen.push_back(KeyPressed());
        seen.push_back(ReadKey());
        seen.push_back(ReadKey());
        seen.push_back(KeyPressed());  // empty: the second burst comes
        seen.push_back(ReadKey());
        seen.push_back(KeyPressed());  // empty, script dry: reports no key
        KeyPressed();                  // empty again: the run ends here
        seen.push_back(99);
      },
      "a b | c");
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 'a', 'b', 0, 'c', 0}));
  EXPECT_TRUE(result.end.waiting);
}

TEST(Keyboard, ReadKeyOnDryScriptEndsWaiting) {
  int reads = 0;
  const auto result = RunHeadless(
      [&] {
        ReadKey();
        ++reads;
        ReadKey();
        ++reads;
      },
      "x");
  EXPECT_TRUE(result.end.waiting);
  EXPECT_EQ(reads, 1);
}

TEST(Keyboard, CtrlBreakEndsWithCaretCAndStatus255) {
  struct Case {
    const char* name;
    const char* keys;
    std::function<void()> body;
    bool keypressed_sees_it;
  };
  const Case cases[] = {
      {"AtReadKey", "a Break", [] { ReadKey(); }, false},
      {"AtConsoleOutput", "Break",
       [] {
         KeyPressed();
         WriteString("never");
       },
       false},
      {"AtProgramEnd", "Break", [] { KeyPressed(); }, false},
      {"AtRunTimeError", "Break",
       [] {
         KeyPressed();
         RunError(100, FileStep::Read, 0);
       },
       false},
      {"KeyPressedReportsIt", "Break",
       [] {
         KeyPressed();
         EXPECT_TRUE(KeyPressed());
       },
       true},
  };
  for (const Case& c : cases) {
    const auto result = RunHeadless([&] { c.body(); }, c.keys);
    EXPECT_FALSE(result.end.waiting) << c.name;
    EXPECT_EQ(result.end.status, 255) << c.name;
    EXPECT_EQ(TextRow(0).substr(0, 3), "^C ") << c.name;
    EXPECT_EQ(platform::Console.cursor_row, 1) << c.name;
    EXPECT_EQ(platform::KeysInBuffer(), 0U) << c.name;
  }
}

TEST(Keyboard, CtrlCIsAnOrdinaryKey) {
  int got = -1;
  const auto result = RunHeadless([&] { got = ReadKey(); }, "#3");
  EXPECT_EQ(got, 3);
  EXPECT_EQ(result.end.status, 0);
}

TEST(KeyScript, ParsesWordsAndRejectsUnknownOnes) {
  std::string error;
  const auto session = platform::ParseKeyScript("Enter | | F10 #255 q\n Break |", error);
  ASSERT_TRUE(session.has_value());
  const auto& looks = session->looks;
  ASSERT_EQ(looks.size(), 2U);  // the empty burst is dropped
  EXPECT_EQ(looks[0].keys[0].ch, 13);
  EXPECT_EQ(looks[1].keys[0].scan, 68);
  EXPECT_EQ(looks[1].keys[1].ch, 255);
  EXPECT_EQ(looks[1].keys[2].ch, 'q');
  EXPECT_TRUE(looks[1].keys[3].is_break);
  for (const char* bad : {"Enterr", "#256", "#x", "F11"}) {
    EXPECT_FALSE(platform::ParseKeyScript(bad, error).has_value()) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace

namespace {

// Notes how each look was asked for.
class LookHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::vector<platform::KeyWait> looks;
  bool WaitForKeys(platform::KeyWait how) override {
    looks.push_back(how);
    return HeadlessHost::WaitForKeys(how);
  }
};

// A poll that finds nothing again with nothing drawn since the frame shown
// is a program waiting; one after a drawing is not.
TEST(Keyboard, ASecondEmptyPollWithNothingDrawnIsIdle) {
  using platform::KeyWait;
  std::string error;
  LookHost host(*platform::ParseKeyScript("Idle*3 x", error));
  platform::RunProgram(host, [] {
    platform::InitGraphVga();
    (void)KeyPressed();  // the frame is shown: a first look
    (void)KeyPressed();  // nothing drawn since
    PutPixel(3, 3, 4);
    (void)KeyPressed();  // drawn since the frame
    (void)KeyPressed();  // the key of this look waits for the next test
    (void)ReadKey();
    (void)ReadKey();
  });
  EXPECT_EQ(host.looks, (std::vector<KeyWait>{KeyWait::Poll, KeyWait::Idle, KeyWait::PollAgain, KeyWait::PollAgain,
                                              KeyWait::Block}));
}

}  // namespace
