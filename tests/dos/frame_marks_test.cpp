// What a frame says was drawn since the frame before: the rows each drawing
// service marks, the text screen's changes, and the question the keyboard
// asks whether anything was drawn since the last frame.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "dos/frame.h"
#include "dos/keyboard.h"
#include "dos/run.h"
#include "pc/font.h"
#include "support/test_support.h"

namespace {

using Rows = std::set<int>;

// A headless host that keeps the frames it is handed.
class FrameKeeper : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  struct Kept {
    bool graphics;
    Rows drawn;
    bool text_changed;
  };
  std::vector<Kept> frames;

  void ShowFrame(const platform::Frame& frame) override {
    Kept kept{frame.pixels != nullptr, {}, frame.text_changed};
    for (int y = 0; y < kScreenHeight; ++y) {
      if (frame.drawn_rows[y] != 0) kept.drawn.insert(y);
    }
    frames.push_back(kept);
    HeadlessHost::ShowFrame(frame);
  }
};

platform::Session Bursts(const char* script) {
  std::string error;
  return *platform::ParseKeyScript(script, error);
}

Rows Span(int from, int to) {
  Rows rows;
  for (int y = from; y <= to; ++y) rows.insert(y);
  return rows;
}

// The screen rows where a character drawn at top has ink.
Rows InkRows(char ch, int top) {
  Rows rows;
  for (int row = 0; row < 8; ++row) {
    if (kFont8x8[ch - 32][row] != 0) rows.insert(top + row);
  }
  return rows;
}

struct DrawCase {
  const char* name;
  std::function<void()> draw;
  Rows drawn;
  bool text_changed;
};

// The graphics screen is open and one frame shown; draw runs, and the next
// frame must say exactly what it drew.
TEST(FrameMarks, EachServiceMarksTheRowsItDrewAndNothingElse) {
  const DrawCase cases[] = {
      {"Nothing", [] {}, {}, false},
      {"PutPixel", [] { PutPixel(5, 7, 3); }, {7}, false},
      {"PutPixelOffTheScreen",
       [] {
         PutPixel(-1, 3, 3);
         PutPixel(3, 480, 3);
         PutPixel(640, 9, 3);
       },
       {},
       false},
      {"Line", [] { Line(10, 20, 12, 24); }, Span(20, 24), false},
      {"LinePartlyOffTheScreen", [] { Line(5, -5, 5, 2); }, Span(0, 2), false},
      {"Rectangle", [] { Rectangle(0, 470, 3, 479); }, Span(470, 479), false},
      {"OutTextXY", [] { OutTextXY(0, 100, "_"); }, InkRows('_', 100), false},
      {"OutTextXYWithoutGlyphs", [] { OutTextXY(0, 100, "  \x01"); }, {}, false},
      {"ClearDevice", [] { ClearDevice(); }, Span(0, 479), false},
      {"SetColorAlone", [] { SetColor(4); }, {}, false},
      {"WriteString", [] { WriteString("x"); }, {}, true},
      {"GotoXY", [] { GotoXY(3, 4); }, {}, true},
      {"ClrScr", [] { ClrScr(); }, {}, true},
      {"Window", [] { Window(2, 2, 9, 9); }, {}, true},
      {"TextColorAlone", [] { TextColor(12); }, {}, false},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameKeeper host(Bursts("a | b"));
    bool drawn_before_frame = true;
    platform::RunProgram(host, [&] {
      platform::InitGraphVga();
      (void)ReadKey();
      EXPECT_FALSE(platform::DrawnSinceLastFrame()) << "right after a frame";
      c.draw();
      drawn_before_frame = platform::DrawnSinceLastFrame();
      (void)ReadKey();
      (void)ReadKey();
    });
    ASSERT_EQ(host.frames.size(), 3U);
    EXPECT_EQ(host.frames[0].drawn, Span(0, 479)) << "the first frame after InitGraph";
    EXPECT_EQ(host.frames[1].drawn, c.drawn);
    EXPECT_EQ(host.frames[1].text_changed, c.text_changed);
    EXPECT_EQ(drawn_before_frame, !c.drawn.empty() || c.text_changed);
    EXPECT_TRUE(host.frames[2].drawn.empty()) << "nothing drawn after the second frame";
    EXPECT_FALSE(host.frames[2].text_changed);
  }
}

// Closing and reopening the graphics screen: the text frame between says
// the text changed, and the screen opens whole again.
TEST(FrameMarks, ReopenedScreenIsWholeAndTheTextScreenShowsItsChanges) {
  FrameKeeper host(Bursts("a | b | c"));
  platform::RunProgram(host, [] {
    platform::InitGraphVga();
    (void)ReadKey();
    CloseGraph();
    WriteString("closed");
    (void)ReadKey();
    platform::InitGraphVga();
    (void)ReadKey();
  });
  ASSERT_EQ(host.frames.size(), 3U);
  EXPECT_FALSE(host.frames[1].graphics);
  EXPECT_TRUE(host.frames[1].text_changed);
  EXPECT_TRUE(host.frames[2].graphics);
  EXPECT_EQ(host.frames[2].drawn, Span(0, 479));
}

// A polling loop that draws nothing between its polls is a program that
// waits: the keyboard can tell.
TEST(FrameMarks, APollingLoopKnowsWhetherItDrewSinceTheFrame) {
  std::vector<bool> drawn;
  FrameKeeper host(Bursts(""));
  platform::RunProgram(host, [&] {
    platform::InitGraphVga();
    (void)KeyPressed();
    drawn.push_back(platform::DrawnSinceLastFrame());
    PutPixel(1, 1, 1);
    drawn.push_back(platform::DrawnSinceLastFrame());
  });
  EXPECT_EQ(drawn, (std::vector<bool>{false, true}));
}

}  // namespace
