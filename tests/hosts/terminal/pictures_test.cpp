// What the terminal host sends for the screen, read back as a terminal
// shows it: every frame of whole games, in kitty images and in sixel, at
// the centre of every scaled pixel the runner's colour number.
#include "hosts/terminal/pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "picture_decoder.h"
#include "session/key_script.h"
#include "session/session.h"
#include "shell/program.h"
#include "support/sessions.h"

namespace {

using platform::terminal::FitPicture;
using platform::terminal::Graphics;
using platform::terminal::Layout;
using platform::terminal::Painter;
using platform::terminal::WindowSize;
using terminal_test::PictureDecoder;

std::string ArtDir() {
  const char* art = std::getenv("MINEFIELD_ART_DIR");
  return art != nullptr ? art : "";
}

// Where the screen's pixel (x, y) shows in the window: the centre of its
// scaled square.
std::string Mismatch(const PictureDecoder& shown, const Layout& layout,
                     const platform::terminal::ScreenPixels& pixels) {
  const int k = layout.scale;
  for (int y = 0; y < kScreenHeight; ++y) {
    const int wy = layout.top + y * k + k / 2;
    for (int x = 0; x < kScreenWidth; ++x) {
      const int want = pixels[y][x] < 16 ? pixels[y][x] : 0;
      const int got = shown.At(layout.left + x * k + k / 2, wy);
      if (got != want) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " shows " + std::to_string(got) +
               ", the screen has " + std::to_string(want);
      }
    }
  }
  return "";
}

// A terminal: its window, the host's painter for it, and what it shows.
struct Terminal {
  Terminal(Graphics graphics, WindowSize size, const platform::Palette& palette = platform::kPalettes[0])
      : window(size),
        painter(graphics, size),
        shown(size.columns * size.cell_width, size.rows * size.cell_height, size.cell_width, size.cell_height,
              palette.colours) {
    painter.set_palette(palette);
  }
  WindowSize window;
  Painter painter;
  PictureDecoder shown;
  std::vector<size_t> bytes;  // sent a frame
};

// The headless host of the runner, each of whose frames is also sent to
// the terminals and read back there.
class ShowingHost : public platform::HeadlessHost {
 public:
  ShowingHost(platform::Session session, uint32_t seed, std::vector<Terminal*> terminals)
      : HeadlessHost(std::move(session), seed), terminals_(std::move(terminals)) {}

  void ShowFrame(const platform::Frame& frame) override {
    HeadlessHost::ShowFrame(frame);
    if (frame.pixels == nullptr) return;
    ++frames;
    for (Terminal* terminal : terminals_) {
      const std::string sent = terminal->painter.Show(*frame.pixels, frame.drawn_rows);
      terminal->bytes.push_back(sent.size());
      terminal->shown.Feed(sent);
      if (!terminal->shown.error().empty() && failure.empty()) failure = terminal->shown.error();
      const std::string wrong = Mismatch(terminal->shown, terminal->painter.layout(), *frame.pixels);
      if (!wrong.empty() && failure.empty()) failure = "frame " + std::to_string(frames) + ": " + wrong;
    }
  }

  int frames = 0;
  std::string failure;

 private:
  std::vector<Terminal*> terminals_;
};

// kitty at twice the size, off the cells' corners; sixel once, its top in
// the middle of a cell.
constexpr WindowSize kKittyWindow{155, 55, 9, 18};
constexpr WindowSize kSixelWindow{100, 41, 7, 13};

struct Shown {
  int frames = 0;
  std::string failure;
};

// kitty once, off the cells' corners too.
constexpr WindowSize kKittyOnceWindow{111, 38, 9, 18};

Shown ShowGame(platform::Session session, uint32_t seed, const WindowSize& kitty_window = kKittyWindow,
               const platform::Palette& palette = platform::kPalettes[0]) {
  Terminal kitty(Graphics::Kitty, kitty_window, palette);
  Terminal sixel(Graphics::Sixel, kSixelWindow, palette);
  ShowingHost host(std::move(session), seed, {&kitty, &sixel});
  platform::SetFileFolders({ArtDir()});
  platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  return {host.frames, host.failure};
}

TEST(TerminalPictures, TheLayoutIsTheLargestWholeMultipleCentred) {
  struct Case {
    WindowSize window;
    bool sixel;
    int scale, left, top;
  };
  const Case cases[] = {
      {{192, 54, 10, 20}, false, 2, 320, 60},  // 1920x1080: twice, 3 times the width not the height
      {{192, 54, 10, 20}, true, 2, 320, 50},   // sixel: the last row left free, 1060 high
      {{200, 60, 7, 15}, false, 1, 380, 210},  // 1400x900
      {{80, 24, 10, 20}, false, 1, 80, 0},     // 800x480: just the height
      {{60, 20, 8, 16}, false, 1, 0, 0},       // too small: from the top left
      // The terminal's largest sixel picture: 1000x1000 holds one screen
      // and its cell before it, not two; 1290x970 two.
      {{192, 54, 10, 20, 1000, 1000}, true, 1, 640, 290},
      {{192, 54, 10, 20, 1290, 980}, true, 2, 320, 50},
      {{192, 54, 10, 20, 1289, 980}, true, 1, 640, 290},
      {{192, 54, 10, 20, 1000, 1000}, false, 2, 320, 60},  // kitty: no such limit
  };
  for (const Case& c : cases) {
    const Layout layout = FitPicture(c.window, c.sixel);
    EXPECT_EQ(layout.scale, c.scale) << c.window.columns << "x" << c.window.rows;
    EXPECT_EQ(layout.left, c.left) << c.window.columns << "x" << c.window.rows;
    EXPECT_EQ(layout.top, c.top) << c.window.columns << "x" << c.window.rows;
  }
}

// Percent of 255, to the nearest: 0x55 is 33.3, 0xAA 66.7.
TEST(TerminalPictures, SixelRegistersAreTheNearestPercent) {
  EXPECT_EQ(platform::terminal::SixelPercent(0), 0);
  EXPECT_EQ(platform::terminal::SixelPercent(0x55), 33);
  EXPECT_EQ(platform::terminal::SixelPercent(0xAA), 67);
  EXPECT_EQ(platform::terminal::SixelPercent(0xFF), 100);
}

// The hand-written games: each kind of screen, a lost game, a break, the
// closing screen; the games the tests share (won, lost, broken off, quit,
// dealt anew), and the recorded sessions of the first format.
TEST(TerminalPictures, HandWrittenGamesShowFrameByFrame) {
  ASSERT_FALSE(ArtDir().empty());
  const char* const scripts[] = {
      "x y z | Enter | Down Down Up | Enter | Down Enter",
      "Enter | Enter | Enter | Space | Tab | Right Right Space Tab | Space",
      "Enter | Enter | Down Down Enter | Idle*3 Space Space | Tab Tab | Left",
      "Enter | Enter | Enter | Space Down Space Right Space Right Space Down Space Down Space | Idle Enter | Esc",
      "Enter | Enter | Enter | Right Down | Enter Break",
      "Enter | Down Down Enter | q",
  };
  for (const char* script : scripts) {
    std::string error;
    const Shown run = ShowGame(*platform::ParseKeyScript(script, error), 7);
    EXPECT_EQ(run.failure, "") << script;
    EXPECT_GE(run.frames, 2) << script;
  }
  const std::pair<std::string, uint32_t> shared[] = {{test_support::WonGame(), 0},
                                                     {test_support::LostGame(), 39595},
                                                     {test_support::BreakGame(), 0},
                                                     {test_support::QuitGame(), 0},
                                                     {test_support::TabEscGame(), 0}};
  for (const auto& [keys, seed] : shared) {
    std::string error;
    const Shown run = ShowGame(*platform::ParseKeyScript(keys, error), seed);
    EXPECT_EQ(run.failure, "") << keys;
    EXPECT_GE(run.frames, 2) << keys;
  }
  for (const char* name : {"idle-quit", "lost-esc-break", "won-quit"}) {
    std::string error;
    const auto session = platform::ReadSessionFile(
        std::string(MINEFIELD_TEST_SOURCE_DIR) + "/session/format-1.0.0/" + name + ".session", error);
    ASSERT_TRUE(session.has_value()) << error;
    const Shown run = ShowGame(*session, 0);
    EXPECT_EQ(run.failure, "") << name;
    EXPECT_GE(run.frames, 2) << name;
  }
}

// --palette: the terminal shows each colour number in the palette's colour
// (the decoder knows only that palette's colours, so a VGA colour fails).
TEST(TerminalPictures, EveryPaletteShowsItsOwnColours) {
  ASSERT_FALSE(ArtDir().empty());
  for (const platform::Palette& palette : platform::kPalettes) {
    std::string error;
    const Shown run =
        ShowGame(*platform::ParseKeyScript(test_support::LostGame(), error), 39595, kKittyWindow, palette);
    EXPECT_EQ(run.failure, "") << palette.name;
    EXPECT_GE(run.frames, 2) << palette.name;
  }
}

// Random games as the replay comparison makes them: menus, levels, games.
std::string RandomScript(std::mt19937& rng) {
  static const std::vector<std::string> kWords = {
      "Up",    "Down",  "Left",  "Right", "Up",    "Down", "Left", "Right", "Up", "Down", "Left", "Right", "Space",
      "Space", "Space", "Space", "Enter", "Enter", "Esc",  "Tab",  "x",     "H",  "P",    "#0",   "F1",    "Backspace"};
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string script = "x |";
  const int menus = 1 + pick(8);
  for (int m = 0; m < menus; ++m) {
    static const char* const kMenu[] = {"Enter", "Down", "Up", "Esc"};
    static const char* const kLevel[] = {"Enter", "Enter", "Down Enter", "Down Down Enter"};
    script += std::string(" ") + kMenu[pick(4)] + " |";
    if (pick(10) < 7) script += std::string(" ") + kLevel[pick(4)] + " |";
    const int bursts = pick(30);
    for (int b = 0; b < bursts; ++b) {
      const int keys = pick(4) == 0 ? 1 + pick(5) : 1;
      for (int k = 0; k < keys; ++k) script += " " + kWords[static_cast<size_t>(pick(static_cast<int>(kWords.size())))];
      script += " |";
    }
  }
  if (pick(20) == 0) script += " Break |";
  if (pick(10) < 3) script += " Esc | Down Down Enter | x |";
  return script;
}

// A hundred games in four parts that run side by side.
class RandomGames : public ::testing::TestWithParam<int> {};

TEST_P(RandomGames, ShowFrameByFrame) {
  ASSERT_FALSE(ArtDir().empty());
  std::mt19937 rng(static_cast<unsigned>(2027 + GetParam()));
  for (int game = 0; game < 25; ++game) {
    const std::string script = RandomScript(rng);
    std::string error;
    const auto session = platform::ParseKeyScript(script, error);
    ASSERT_TRUE(session.has_value()) << error << ": " << script;
    const Shown run = ShowGame(*session, static_cast<uint32_t>(rng() % 8640000), kKittyOnceWindow);
    ASSERT_EQ(run.failure, "") << "game " << game << ": " << script;
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalPictures, RandomGames, ::testing::Range(0, 4));

// After the first frame only the rectangle that changed goes out: a move
// of the cursor is a small part of the whole; a new size shows it whole.
TEST(TerminalPictures, AKeySendsWhatChangedAndANewSizeAllOfIt) {
  ASSERT_FALSE(ArtDir().empty());
  Terminal kitty(Graphics::Kitty, kKittyWindow);
  Terminal sixel(Graphics::Sixel, kSixelWindow);
  std::string error;
  ShowingHost host(*platform::ParseKeyScript("Enter | Enter | Enter | Right | Right", error), 3, {&kitty, &sixel});
  platform::SetFileFolders({ArtDir()});
  platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  ASSERT_EQ(host.failure, "");
  for (Terminal* terminal : {&kitty, &sixel}) {
    ASSERT_GE(terminal->bytes.size(), 5U);
    EXPECT_LT(terminal->bytes.back() * 20, terminal->bytes.front());
    EXPECT_GT(terminal->bytes.back(), 0U);
  }
  // Taller now: the picture moves down, shown whole again at once.
  for (Terminal* terminal : {&kitty, &sixel}) {
    WindowSize taller = terminal->window;
    taller.rows += 10;
    PictureDecoder shown(taller.columns * taller.cell_width, taller.rows * taller.cell_height, taller.cell_width,
                         taller.cell_height);
    shown.Feed(terminal->painter.Resize(taller));
    EXPECT_EQ(shown.error(), "");
    EXPECT_EQ(Mismatch(shown, terminal->painter.layout(), platform::Screen.pixels), "");
    EXPECT_GT(terminal->painter.layout().top,
              FitPicture(terminal->window, terminal->painter.graphics() == Graphics::Sixel).top);
  }
}

// Taking the picture away leaves nothing of it.
TEST(TerminalPictures, ClearedThePictureIsGone) {
  for (const Graphics graphics : {Graphics::Kitty, Graphics::Sixel}) {
    const WindowSize window = graphics == Graphics::Kitty ? kKittyWindow : kSixelWindow;
    Painter painter(graphics, window);
    PictureDecoder shown(window.columns * window.cell_width, window.rows * window.cell_height, window.cell_width,
                         window.cell_height);
    static platform::terminal::ScreenPixels pixels;
    pixels[10][20] = 14;
    shown.Feed(painter.Show(pixels, nullptr));
    EXPECT_FALSE(shown.blank());
    shown.Feed(painter.Clear());
    EXPECT_TRUE(shown.blank());
  }
}

}  // namespace
