// A terminal's bytes, however they are split, into the keys the window
// gives for the same key presses; its replies into no key at all.
#include "hosts/terminal/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/terminal_host.h"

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

// The mouse's SGR reports: a press and a release of the left and the
// right button with where they were; Ctrl held changes nothing; motion,
// the wheel and the middle button's extra bits give no event; a report
// split across reads is whole.
TEST(TerminalInput, MouseReportsAreButtonsWithTheirPlace) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::vector<int>> pointers;  // button, column, row, pressed
  };
  const Case cases[] = {
      {{"\x1b[<0;12;7M"}, {{0, 12, 7, 1}}},           {{"\x1b[<0;12;7m"}, {{0, 12, 7, 0}}},
      {{"\x1b[<2;640;480M"}, {{2, 640, 480, 1}}},     {{"\x1b[<16;3;4M"}, {{0, 3, 4, 1}}},  // Ctrl+click
      {{"\x1b[<32;3;4M\x1b[<35;5;5M"}, {}},  // motion with a button held, and without
      {{"\x1b[<64;3;4M\x1b[<65;3;4M"}, {}},  // the wheel
      {{"\x1b[<", "2;10", ";20M"}, {{2, 10, 20, 1}}},
  };
  for (const Case& c : cases) {
    InputParser parser;
    std::vector<TerminalEvent> events;
    for (const std::string& bytes : c.reads) parser.Feed(bytes.data(), bytes.size(), events);
    std::vector<std::vector<int>> pointers;
    for (const TerminalEvent& event : events) {
      if (event.kind == Kind::Pointer) pointers.push_back(event.numbers);
      std::vector<PcKey> keys;
      EXPECT_EQ(MeaningOf(event, keys), platform::KeyMeaning::Nothing) << c.reads[0];
    }
    EXPECT_EQ(pointers, c.pointers) << c.reads[0];
    EXPECT_FALSE(parser.holding()) << c.reads[0];
  }
}

// A click's place on the screen: a cell's report is its centre, a pixel
// report the pixel, through the picture's scale and corner; off the picture
// nothing. The sixel window of 100x40 cells of 7x13 at 1x: the picture at
// (30, 13); kitty's of 9x18 at 2x at (67, 55).
TEST(TerminalInput, AClickFallsOnTheScreensPoint) {
  struct Case {
    platform::terminal::Layout layout;
    bool pixels;
    int column, row;
    bool on;
    int x, y;
  };
  const platform::terminal::Layout sixel{1, 30, 13, 7, 13};
  const platform::terminal::Layout kitty{2, 67, 55, 9, 18};
  const Case cases[] = {
      {sixel, false, 5, 2, true, 1, 6},        // (31, 19)
      {sixel, false, 95, 38, true, 631, 474},  // (661, 487)
      {sixel, false, 4, 2, false, 0, 0},       // x 24: left of it
      {sixel, false, 5, 1, false, 0, 0},       // y 6: above it
      {sixel, false, 97, 10, false, 0, 0},     // x 675: right of it
      {kitty, true, 68, 56, true, 0, 0},       // the corner pixel
      {kitty, true, 1347, 1015, true, 639, 479}, {kitty, true, 1348, 500, false, 0, 0},
      {kitty, false, 10, 5, true, 9, 13},  // (85, 81)
  };
  for (const Case& c : cases) {
    int x = -1;
    int y = -1;
    EXPECT_EQ(platform::terminal::ScreenPointOfClick(c.layout, c.pixels, c.column, c.row, x, y), c.on)
        << c.column << "," << c.row;
    if (c.on) {
      EXPECT_EQ(x, c.x) << c.column << "," << c.row;
      EXPECT_EQ(y, c.y) << c.column << "," << c.row;
    }
  }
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
