// A terminal's bytes, however they are split, into the keys the window
// gives for the same key presses; its replies into no key at all.
#include "hosts/terminal/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PcKey;
using platform::terminal::InputParser;
using platform::terminal::TerminalEvent;
using Kind = TerminalEvent::Kind;

struct InputCase {
  const char* name;
  std::vector<std::string> reads;  // what each read brought
  std::vector<PcKey> keys;         // what the window gives for the same presses
  bool breaks = false;
  Kind reply = Kind::Other;  // a reply among the events
};

class Input : public ::testing::TestWithParam<InputCase> {};

TEST_P(Input, GivesTheWindowsKeys) {
  const InputCase& c = GetParam();
  InputParser parser;
  std::vector<TerminalEvent> events;
  for (const std::string& bytes : c.reads) parser.Feed(bytes.data(), bytes.size(), events);
  // The Esc timeout: what is held is taken now.
  parser.Flush(events);
  std::vector<PcKey> keys;
  bool breaks = false;
  bool replied = c.reply == Kind::Other;
  for (const TerminalEvent& event : events) {
    if (MeaningOf(event, keys) == platform::KeyMeaning::Break) breaks = true;
    if (event.kind == c.reply) replied = true;
  }
  EXPECT_EQ(keys, c.keys);
  EXPECT_EQ(breaks, c.breaks);
  EXPECT_TRUE(replied);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, Input,
    ::testing::Values(
        InputCase{"Letter", {"x"}, {{'x', 0}}}, InputCase{"Enter", {"\r"}, {{13, 28}}},
        InputCase{"Space", {" "}, {{32, 0}}}, InputCase{"Tab", {"\t"}, {{9, 15}}},
        InputCase{"ShiftTab", {"\x1b[Z"}, {{0, 15}}}, InputCase{"Backspace", {"\x7f"}, {{8, 14}}},
        InputCase{"Arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {{0, 72}, {0, 80}, {0, 77}, {0, 75}}},
        InputCase{"ApplicationArrows", {"\x1bOA\x1bOD"}, {{0, 72}, {0, 75}}},
        InputCase{"CtrlRight", {"\x1b[1;5C"}, {{0, 116}}},
        InputCase{"ArrowSplitAcrossReads", {"\x1b[", "B"}, {{0, 80}}},
        InputCase{"ArrowSplitAfterEsc", {"\x1b", "[A"}, {{0, 72}}}, InputCase{"LoneEsc", {"\x1b"}, {{27, 1}}},
        InputCase{"EscThenLetter", {"\x1bx"}, {{27, 1}, {'x', 0}}},
        InputCase{"TwoEscs", {"\x1b\x1b"}, {{27, 1}, {27, 1}}}, InputCase{"KittyEsc", {"\x1b[27u"}, {{27, 1}}},
        InputCase{"KittyCtrlLetter", {"\x1b[97;5u"}, {{1, 30}}},
        InputCase{"CtrlLetter", {"\x01\x1a"}, {{1, 30}, {26, 44}}},
        InputCase{"FunctionKeys", {"\x1bOP\x1b[15~\x1b[21~"}, {{0, 59}, {0, 63}, {0, 68}}},
        InputCase{"HomeEndAndPages", {"\x1b[H\x1b[F\x1b[5~\x1b[6~"}, {{0, 71}, {0, 79}, {0, 73}, {0, 81}}},
        InputCase{"Cyrillic", {"\xd0\xb9\xd0\x96"}, {{0xA9, 0}, {0x86, 0}}},
        InputCase{"CyrillicSplit", {"\xd0", "\xb9"}, {{0xA9, 0}}},
        InputCase{"KittyCyrillic", {"\x1b[1081u"}, {{0xA9, 0}}},
        InputCase{"NotInTheCodePage",
                  {"\xe2\x82\xac"
                   "a"},
                  {{'a', 0}}},
        InputCase{"CtrlC", {"\x03"}, {}, true}, InputCase{"KittyCtrlC", {"\x1b[99;5u"}, {}, true},
        InputCase{"KeysAroundAReply", {"a\x1b[?62;4;22c", "b"}, {{'a', 0}, {'b', 0}}, false, Kind::Attributes},
        InputCase{"GraphicsReply", {"\x1b_Gi=31;OK\x1b\\"}, {}, false, Kind::GraphicsReply},
        InputCase{"GraphicsReplySplit", {"\x1b_Gi=31;", "OK\x1b", "\\"}, {}, false, Kind::GraphicsReply},
        InputCase{"ModeReport", {"\x1b[?2026;2$y"}, {}, false, Kind::ModeReport},
        InputCase{"KeyboardFlags", {"\x1b[?1u"}, {}, false, Kind::KeyboardFlags},
        InputCase{"CellSize", {"\x1b[6;18;9t"}, {}, false, Kind::CellPixels},
        InputCase{"WindowSize", {"\x1b[4;990;1395t"}, {}, false, Kind::WindowPixels},
        InputCase{"SixelGeometry", {"\x1b[?2;0;1000;1000S"}, {}, false, Kind::SixelGeometry},
        InputCase{"ShiftF4IsAKey", {"\x1b[1;2S"}, {{0, 87}}},
        InputCase{"OscReplyByBell",
                  {"\x1b]11;rgb:0000/0000/0000\a"
                   "q"},
                  {{'q', 0}}},
        InputCase{"FocusAndMouseAreNoKeys", {"\x1b[I\x1b[O\x1b[<0;3;4M"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The replies' numbers as the host reads them.
TEST(TerminalInput, RepliesCarryTheirNumbers) {
  InputParser parser;
  std::vector<TerminalEvent> events;
  const std::string bytes = "\x1b[?64;4;6c\x1b[?2026;1$y\x1b[6;18;9t";
  parser.Feed(bytes.data(), bytes.size(), events);
  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].numbers, (std::vector<int>{64, 4, 6}));
  EXPECT_EQ(events[1].numbers, (std::vector<int>{2026, 1}));
  EXPECT_EQ(events[2].numbers, (std::vector<int>{18, 9}));
  EXPECT_FALSE(parser.holding());
}

// An Esc alone is held until the timeout, not taken as a key at once.
TEST(TerminalInput, ALoneEscWaitsForWhatMayFollow) {
  InputParser parser;
  std::vector<TerminalEvent> events;
  parser.Feed("\x1b", 1, events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(parser.holding());
}

}  // namespace
