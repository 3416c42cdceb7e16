// The graphics screen: lines and rectangles with both end points, clipping at
// and past the edges, text placement, and the never-opened screen.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "pc/font.h"
#include "support/test_support.h"

using test_support::Pixel;
using test_support::RunHeadless;
using test_support::RunWithScreen;

namespace {

using Points = std::set<std::pair<int, int>>;

// Every pixel of colour c on the screen.
Points PixelsOf(uint8_t c) {
  // Reads the whole screen, so a stray pixel anywhere turns up. It works within a run and after
  // one, since the pixels stay readable when the run is over.
  Points points;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (Pixel(x, y) == c) points.insert({x, y});
    }
  }
  return points;
}

// The points from (x1, y1) to (x2, y2) on a row or a column.
Points Span(int x1, int y1, int x2, int y2) {
  // Both ends are included. They must be given in rising order, as a falling pair yields an empty
  // set.
  Points points;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) points.insert({x, y});
  }
  return points;
}

// The ends are signed so that they can lie left of or above the screen. An empty expected set
// means that nothing may be drawn.
struct LineCase {
  const char* name;
  int16_t x1, y1, x2, y2;
  Points expected;
};

class LineTable : public ::testing::TestWithParam<LineCase> {};

// Colour 9 is neither the black of a new screen nor its opening colour 15, so the pixels found are
// those of this line. Comparing sets catches missing and extra pixels alike, but not one drawn
// twice.
TEST_P(LineTable, DrawsExactlyThesePixels) {
  const LineCase& c = GetParam();
  RunWithScreen([&] {
    SetColor(9);
    Line(c.x1, c.y1, c.x2, c.y2);
  });
  EXPECT_EQ(PixelsOf(9), c.expected);
}

// Clipping drops points without moving the rest. The line from (-2, -2) to (1, 1) passes four
// points and keeps (0, 0) and (1, 1); the one from (639, 478) loses (640, 479) because of its
// column, though row 479 is on the screen.
INSTANTIATE_TEST_SUITE_P(
    Screen, LineTable,
    ::testing::Values(LineCase{"SinglePoint", 5, 5, 5, 5, {{5, 5}}},
                      LineCase{"Vertical", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
                      LineCase{"BackwardsHorizontal", 4, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
                      LineCase{"Diagonal", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
                      LineCase{"ClippedPastLeftTop", -2, -2, 1, 1, {{0, 0}, {1, 1}}},
                      LineCase{"ClippedAtBottomRight", 639, 478, 641, 480, {{639, 478}}},
                      LineCase{"WhollyOffScreen", 700, 10, 800, 10, {}},
                      LineCase{"HorizontalPastBothEdges", 645, 7, -3, 7, Span(0, 7, 639, 7)},
                      LineCase{"HorizontalOnTheLastRow", 630, 479, 700, 479, Span(630, 479, 639, 479)},
                      LineCase{"HorizontalAboveTheScreen", 0, -1, 9, -1, {}},
                      LineCase{"HorizontalLeftOfTheScreen", -9, 3, -1, 3, {}},
                      LineCase{"VerticalPastBothEdges", 639, 500, 639, -4, Span(639, 0, 639, 479)},
                      LineCase{"VerticalRightOfTheScreen", 640, 0, 640, 9, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Screen, RectangleIsFourEdgesWithCornersAndUntouchedInside) {
  RunWithScreen([] {
    SetColor(4);
    Rectangle(10, 20, 14, 23);
  });
  Points expected;
  // The corners are inserted by both loops and the set keeps one of each: 5 + 5 + 4 + 4 - 4 = 14
  // points.
  for (int x = 10; x <= 14; ++x) expected.insert({x, 20}), expected.insert({x, 23});
  for (int y = 20; y <= 23; ++y) expected.insert({10, y}), expected.insert({14, y});
  EXPECT_EQ(PixelsOf(4), expected);
}

// Ten pixels of the top edge and ten of the left are visible and share the corner (630, 470),
// hence 19. Were the corners pulled in to the screen's edge instead, (639, 479) would be coloured.
TEST(Screen, RectangleAcrossTheEdgeKeepsItsVisibleEdges) {
  RunWithScreen([] {
    SetColor(4);
    Rectangle(630, 470, 650, 490);
  });
  EXPECT_EQ(Pixel(630, 470), 4);
  EXPECT_EQ(Pixel(639, 470), 4);
  EXPECT_EQ(Pixel(630, 479), 4);
  EXPECT_EQ(Pixel(639, 479), 0);  // the right and bottom edges lie off the screen
  EXPECT_EQ(PixelsOf(4).size(), 19U);
}

TEST(Screen, OpensBlackWithColourFifteenAndClearKeepsColour) {
  RunWithScreen([] {
    EXPECT_EQ(GetColor(), 15);
    PutPixel(1, 1, 3);
    // Colour 16 has to come back as 16, not cut to 4 bits. It also shows that ClearDevice fills
    // with 0 and not with the current colour.
    SetColor(16);
    ClearDevice();
    EXPECT_EQ(GetColor(), 16);
  });
  EXPECT_TRUE(PixelsOf(0).size() == static_cast<size_t>(kScreenWidth * kScreenHeight));
}

// Closed and opened again, the screen is black again, at every opening.
TEST(Screen, ReopenedScreenOpensBlack) {
  // Each count is taken right after the opening, before anything is drawn. A leftover line would
  // make it 640 short. The second pass repeats this on a screen that was itself reopened.
  std::vector<size_t> black_at_opening;
  RunWithScreen([&] {
    for (int opening = 0; opening < 2; ++opening) {
      SetColor(12);
      Line(0, 5, 639, 5);
      CloseGraph();
      platform::InitGraphVga();
      black_at_opening.push_back(PixelsOf(0).size());
    }
  });
  EXPECT_EQ(black_at_opening, (std::vector<size_t>{kScreenWidth * kScreenHeight, kScreenWidth * kScreenHeight}));
}

// A run opens a black screen whatever the one before left: drawn on and
// still open, drawn on and closed, or pixels written while it was closed.
TEST(Screen, EveryRunOpensBlackWhateverTheRunBeforeLeft) {
  // Starts a run of its own and counts inside it, before any drawing. Each call therefore tests
  // what the run or the writes just before it left behind.
  const auto black_at_opening = [] {
    size_t black = 0;
    RunWithScreen([&] { black = PixelsOf(0).size(); });
    return black;
  };
  const size_t all = size_t{kScreenWidth} * kScreenHeight;
  RunWithScreen([] {
    SetColor(12);
    Line(0, 5, 639, 5);
  });
  EXPECT_EQ(black_at_opening(), all) << "after a run that left its screen open";
  RunWithScreen([] {
    SetColor(12);
    Line(0, 5, 639, 5);
    CloseGraph();
  });
  EXPECT_EQ(black_at_opening(), all) << "after a run that closed its screen";
  // This write goes round the drawing services, so the test raises the written flag itself along
  // with the pixel.
  platform::Screen.pixels[7][7] = 9;
  platform::Screen.written = true;
  EXPECT_EQ(black_at_opening(), all) << "after pixels written with the screen closed";
}

// The three outside points lie one step past an edge. If x = 640 ran on into the next row, the
// pixel would show at (0, 1), and the search of the whole screen for colour 5 would find it.
TEST(Screen, PutPixelStoresColourNumbersAsGiven) {
  RunWithScreen([] {
    SetColor(2);
    PutPixel(7, 8, 16);
    PutPixel(-1, 0, 5);
    PutPixel(640, 0, 5);
    PutPixel(0, 480, 5);
    EXPECT_EQ(GetColor(), 2);  // the current colour is not touched
  });
  EXPECT_EQ(Pixel(7, 8), 16);
  EXPECT_TRUE(PixelsOf(5).empty());
}

TEST(Screen, TextIsLeftTopJustifiedAndDrawsGlyphPixelsOnly) {
  RunWithScreen([] {
    // A ground of colour 1 makes the unset pixels of a glyph visible: a text call that filled its
    // background would change them.
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 1);
    }
    SetColor(14);
    OutTextXY(10, 5, "A7");
  });
  for (int ch = 0; ch < 2; ++ch) {
    // The font table begins at the space, character 32, so 'A' (65) is entry 33 and '7' (55) is
    // entry 23.
    const uint8_t* glyph = kFont8x8[(ch == 0 ? 'A' : '7') - 32];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        // The highest bit of a glyph row is its leftmost pixel.
        const bool on = (glyph[row] & (0x80 >> col)) != 0;
        EXPECT_EQ(Pixel(10 + 8 * ch + col, 5 + row), on ? 14 : 1) << ch << " " << row << " " << col;
      }
    }
  }
  // The two glyphs cover columns 10 to 25 and rows 5 to 12. These three points touch that box on
  // the left, on the right and below.
  EXPECT_EQ(Pixel(9, 5), 1);
  EXPECT_EQ(Pixel(26, 5), 1);
  EXPECT_EQ(Pixel(10, 13), 1);
}

TEST(Screen, FontHasGlyphsLikeTheRomFont) {
  // Space is blank, the digits and letters have ink, and "0" differs from "O".
  for (int row = 0; row < 8; ++row) EXPECT_EQ(kFont8x8[0][row], 0);
  // More than 6 set bits over the eight rows rules out a glyph that is empty or nearly so, even
  // for thin ones such as '!'.
  for (char c : std::string("0123456789*!ABCMWYOUa")) {
    int ink = 0;
    for (int row = 0; row < 8; ++row) ink += __builtin_popcount(kFont8x8[c - 32][row]);
    EXPECT_GT(ink, 6) << c;
  }
  // The rows are copied into vectors because comparing the arrays themselves would compare
  // addresses, which always differ.
  EXPECT_NE(std::vector<uint8_t>(kFont8x8['0' - 32], kFont8x8['0' - 32] + 8),
            std::vector<uint8_t>(kFont8x8['O' - 32], kFont8x8['O' - 32] + 8));
}

// Each case gets a run whose host has no graphics. The drawing call must end the program itself,
// leaving its message on the text screen.
TEST(Screen, DrawingWithoutGraphicsReportsAndEndsWithStatusOne) {
  struct Case {
    const char* name;
    std::function<void()> draw;
  };
  const Case cases[] = {{"PutPixel", [] { PutPixel(0, 0, 1); }},
                        {"Line", [] { Line(0, 0, 1, 1); }},
                        {"ClearDevice", [] { ClearDevice(); }},
                        {"OutTextXY", [] { OutTextXY(0, 0, "x"); }}};
  for (const Case& c : cases) {
    bool went_on = false;
    const auto result = RunHeadless(
        [&] {
          platform::InitGraphVga();
          c.draw();
          went_on = true;
        },
        "", 0, /*graphics=*/false);
    EXPECT_EQ(result.end.status, 1) << c.name;
    EXPECT_FALSE(went_on) << c.name;
    // The message is 51 characters long and the text row is wider, so only its start is compared.
    // The cursor row counts from 0, so 1 means that a line break followed the message.
    EXPECT_EQ(test_support::TextRow(0).substr(0, 51), "BGI Error: Graphics not initialized (use InitGraph)") << c.name;
    EXPECT_EQ(platform::Console.cursor_row, 1) << c.name;
  }
}

}  // namespace
