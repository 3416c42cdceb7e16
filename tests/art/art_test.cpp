// The pictures that the build makes from art/, drawn through DrawPicture on
// the headless screen where the game draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "dos/record_file.h"
#include "pc/font.h"
#include "picture/picture.h"
#include "shell/program.h"
#include "support/test_support.h"

namespace {

using test_support::Pixel;

// DrawFromArt floods the screen with this byte, and the checks read any other value as drawn, so a
// picture that used it would seem to have holes.
constexpr uint8_t kUntouched = 99;  // no picture colour

// Both edges belong to the area, so a width is right - left + 1: {106, 107, 113, 114} is 8 by 8
// pixels.
struct Area {
  int left, top, right, bottom;  // inclusive
  bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Draws the pictures with the built art folder as the only folder looked in.
void DrawFromArt(const std::function<void()>& body) {
  const char* art = std::getenv("MINEFIELD_ART_DIR");
  // A failed ASSERT returns from this function alone, without running body; the calling test goes
  // on with the values its results started with, such as h = 0 or face = 255.
  ASSERT_NE(art, nullptr) << "MINEFIELD_ART_DIR names the folder the build writes the pictures to";
  platform::SetFileFolders({art});
  test_support::RunWithScreen([&] {
    // Black is a picture colour, so on a black screen black picture pixels could not be told from
    // bare ground; the fill has to come before body draws.
    std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
    body();
  });
  // The folder list outlives this call; left alone, later tests in the same process would go on
  // looking in the art folder.
  platform::SetFileFolders({"."});
}

// The pixels that differ from kUntouched, as one bounding area.
Area DrawnArea() {
  // Starts inside out, so the first drawn pixel sets all four edges: (5, 9) gives {5, 9, 5, 9}.
  // With nothing drawn it stays inside out, and loops over it run zero times.
  Area a{kScreenWidth, kScreenHeight, -1, -1};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (Pixel(x, y) == kUntouched) continue;
      a = {std::min(a.left, x), std::min(a.top, y), std::max(a.right, x), std::max(a.bottom, y)};
    }
  }
  return a;
}

// One picture with the x and y handed to DrawPicture and the size its drawn area is held to, in
// pixels.
struct Placed {
  const char* name;
  int16_t x, y;
  int max_width, max_height;
  bool exact;  // the size must be max_width x max_height
};

// The sizes follow from the neighbours on the screen: a panel 56 high fills rows 1 to 56, and
// POPAL.vlk drawn at y 56 begins on row 57. The menus may reach x 520 and row 320, the right and
// bottom edges of kPanel.
const Placed kPictures[] = {
    {"bomb.vlk", 0, 0, 40, 40, true},          {"KLETKA.vlk", 100, 100, 20, 20, true},
    {"OPCLET.vlk", 100, 100, 20, 20, true},    {"mina.vlk", 100, 100, 20, 20, true},
    {"kelvarn.vlk", 123, 60, 437, 419, false}, {"menu.vlk", 200, 100, 321, 220, false},
    {"menu2.vlk", 200, 100, 321, 220, false},  {"help.vlk", 0, 100, 640, 379, false},
    {"PANEL.vlk", 0, 0, 640, 56, false},       {"POPAL.vlk", 292, 56, 56, 72, false},
};

class EveryPicture : public testing::TestWithParam<Placed> {};

TEST_P(EveryPicture, LoadsAndCoversItsPlaceWhole) {
  const Placed p = GetParam();
  int16_t h = 0;
  Area drawn{};
  bool covered = true;
  DrawFromArt([&] {
    h = DrawPicture(p.x, p.y, p.name, 0);
    drawn = DrawnArea();
    // The bounding area alone would hide gaps and ragged edges, so each pixel inside it is looked
    // at too.
    for (int y = drawn.top; y <= drawn.bottom; ++y) {
      for (int x = drawn.left; x <= drawn.right; ++x) covered = covered && Pixel(x, y) != kUntouched;
    }
  });
  // Without a loaded picture the area is inside out and the checks below would mean nothing, so
  // the test stops here.
  ASSERT_GT(h, 0) << p.name << " did not load";
  const int w = drawn.right - drawn.left + 1;
  EXPECT_EQ(drawn.left, p.x);
  EXPECT_EQ(drawn.top, p.y + 1) << "the top row lands one row below y";
  // Rows run from y + 1 to y + h: a picture at y 100 and 379 high ends on row 479. The min accepts
  // one that is cut off at the bottom of the screen.
  EXPECT_EQ(drawn.bottom, std::min(p.y + h, kScreenHeight - 1));
  EXPECT_TRUE(covered) << "every pixel of the picture is drawn";
  if (p.exact) {
    // The width is measured from the pixels, while the height is what DrawPicture returned; the
    // bottom-row check above ties that height to the pixels.
    EXPECT_EQ(w, p.max_width);
    EXPECT_EQ(h, p.max_height);
  } else {
    EXPECT_LE(w, p.max_width);
    EXPECT_LE(h, p.max_height);
  }
}

// Test names in GoogleTest take letters, digits and underscores, so the name is cut at the dot:
// "menu2.vlk" gives "menu2".
INSTANTIATE_TEST_SUITE_P(Art, EveryPicture, testing::ValuesIn(kPictures), [](const auto& info) {
  return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
});

// The frames the menus draw over their pictures, and the places outside
// them where text may stand: a title above the first, a hint under the last.
const Area kFrames[] = {{230, 120, 410, 150}, {230, 175, 410, 205}, {230, 235, 410, 265}};
constexpr int kMargin = 3;  // label pixels keep this far inside a frame line
const Area kPanel{123, 80, 520, 320};
// The title area ends on row 117 and the hint area starts on row 268, so both keep the margin from
// the nearest frame line.
const Area kTitle{123, 80, 520, 120 - kMargin};
const Area kHint{123, 265 + kMargin, 520, 320};

class MenuPicture : public testing::TestWithParam<const char*> {};

// The green ground counts as blank, so whatever is not colour 2 is lettering and has to lie in an
// allowed place.
TEST_P(MenuPicture, LabelsStayInsideTheirFramesOnAnAllGreenPanel) {
  int labelled[3] = {0, 0, 0};
  std::string strays;
  DrawFromArt([&] {
    SetColor(2);
    // Fills exactly kPanel, and does so before the picture, which would otherwise be painted over.
    // The picture starts at x 200, so columns 123 to 199 are green through these lines.
    for (int16_t x = 123; x <= 520; ++x) Line(x, 80, x, 320);
    DrawPicture(200, 100, GetParam(), 0);
    for (int y = kPanel.top; y <= kPanel.bottom; ++y) {
      for (int x = kPanel.left; x <= kPanel.right; ++x) {
        if (Pixel(x, y) == 2) continue;
        bool placed = kTitle.Holds(x, y) || kHint.Holds(x, y);
        for (int i = 0; i < 3; ++i) {
          const Area& f = kFrames[i];
          // The frame shrunk by the margin on all four sides: the first one, (230, 120)-(410,
          // 150), leaves (233, 123)-(407, 147) for its label.
          if (Area{f.left + kMargin, f.top + kMargin, f.right - kMargin, f.bottom - kMargin}.Holds(x, y)) {
            ++labelled[i];
            placed = true;
          }
        }
        // One stray pixel is enough to fail the test; the cap at about 200 characters keeps the
        // message readable when a whole label is out of place.
        if (!placed && strays.size() < 200) strays += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  });
  EXPECT_EQ(strays, "") << "pixels that are neither green nor inside a frame, the title or the hint";
  // A picture without labels has no strays either, so each frame must also hold some lettering.
  for (int i = 0; i < 3; ++i) EXPECT_GT(labelled[i], 0) << "entry " << i + 1 << " has a label";
}

INSTANTIATE_TEST_SUITE_P(Art, MenuPicture, testing::Values("menu.vlk", "menu2.vlk"), [](const auto& info) {
  return std::string(info.param).substr(0, std::string(info.param).find('.'));
});

// One colour over the whole area, or 255 when it holds more than one.
uint8_t PlainColour(const Area& a) {
  // Compares with the top left pixel and gives up at the first difference. As 255 means mixed, an
  // area plainly of colour 255 would be reported as mixed too.
  const uint8_t first = Pixel(a.left, a.top);
  for (int y = a.top; y <= a.bottom; ++y) {
    for (int x = a.left; x <= a.right; ++x) {
      if (Pixel(x, y) != first) return 255;
    }
  }
  return first;
}

TEST(CellFaces, DigitsStandOnAPlainFaceOfAColourNoDigitHas) {
  // Starts as the value for a mixed area, so the assertion below fails if nothing was drawn.
  uint8_t face = 255;
  DrawFromArt([&] {
    DrawPicture(100, 100, "OPCLET.vlk", 0);
    face = PlainColour({106, 107, 113, 114});  // the digit at (x + 6, y + 7)
  });
  ASSERT_NE(face, 255) << "the digit's place is plain";
  // Digit n is drawn in colour n + 8, so 1 to 7 take colours 9 to 15; a face in one of these would
  // swallow its digit. Black is barred as well.
  for (const int digit : {9, 10, 11, 12, 13, 14, 15, 0}) EXPECT_NE(face, digit) << "colour " << digit;
}

class CellFace : public testing::TestWithParam<const char*> {};

TEST_P(CellFace, TheCursorSwitchedOffLeavesNoMark) {
  // The cursor frame is drawn at (x + 2, y + 2)-(x + 16, y + 17) and taken
  // off by drawing it again in light grey.
  bool marked = false;
  DrawFromArt([&] {
    DrawPicture(100, 100, GetParam(), 0);
    // Walks the top and bottom lines of the frame, then its left and right ones: 100 + 2 = 102,
    // 100 + 16 = 116 and 100 + 17 = 117. Redrawing in colour 7 hides the frame just where the
    // picture itself has 7.
    for (int x = 102; x <= 116; ++x) marked = marked || Pixel(x, 102) != 7 || Pixel(x, 117) != 7;
    for (int y = 102; y <= 117; ++y) marked = marked || Pixel(102, y) != 7 || Pixel(116, y) != 7;
  });
  EXPECT_FALSE(marked) << "the face is light grey where the cursor frame runs";
}

INSTANTIATE_TEST_SUITE_P(Art, CellFace, testing::Values("KLETKA.vlk", "OPCLET.vlk", "mina.vlk"), [](const auto& info) {
  return std::string(info.param).substr(0, std::string(info.param).find('.'));
});

TEST(PlayPanel, LeavesTheMessagePlainAndDark) {
  uint8_t under = 255;
  DrawFromArt([&] {
    DrawPicture(0, 0, "PANEL.vlk", 0);
    // The strip is 120 by 8 pixels, room for 15 characters of the 8 by 8 font.
    under = PlainColour({250, 30, 369, 37});
  });
  ASSERT_NE(under, 255) << "x 250..369, y 30..37 is plain";
  EXPECT_TRUE(under == 0 || under == 1 || under == 8) << "red and light grey read on it; it is " << int{under};
}

struct Level {
  int16_t cols, rows;
};

class PlayScreen : public testing::TestWithParam<Level> {};

TEST_P(PlayScreen, PanelAndBlastCoverNoCell) {
  const Level level = GetParam();
  // Cells are 20 pixels square and the board is centred. For 30 by 16 this gives left 19 and top
  // 128, so cells cover x 19 to 618 and rows 129 to 448, and a blast 72 high at y 56 ends on row
  // 128, just above them.
  const int left = 319 - 10 * level.cols;
  const int top = 288 - 10 * level.rows;
  const Area cells{left, top + 1, left + 20 * level.cols - 1, top + 20 * level.rows};
  int covered = 0;
  int16_t panel = 0;
  int16_t blast = 0;
  DrawFromArt([&] {
    panel = DrawPicture(0, 0, "PANEL.vlk", 0);
    blast = DrawPicture(292, 56, "POPAL.vlk", 0);
    for (int y = cells.top; y <= cells.bottom; ++y) {
      for (int x = cells.left; x <= cells.right; ++x) covered += Pixel(x, y) != kUntouched;
    }
  });
  // Pictures that failed to load would leave the cells untouched and let the last check pass, so
  // both heights are checked first.
  ASSERT_GT(panel, 0);
  ASSERT_GT(blast, 0);
  EXPECT_EQ(covered, 0);
}

INSTANTIATE_TEST_SUITE_P(Art, PlayScreen, testing::Values(Level{8, 8}, Level{16, 16}, Level{30, 16}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

// The generator itself, on a source written here.
int RunArtgen(const test_support::TempDir& dir, const std::string& source) {
  // The temporary stream closes at the end of this statement, so the source is complete on disk
  // before the generator starts.
  std::ofstream(dir.path() / "t.art") << source;
  // The generator takes the output folder, then the source. The single quotes keep paths with
  // spaces whole, and its messages go to the file err, which the rejection test reads.
  const std::string command = std::string(ARTGEN_PATH) + " '" + dir.path().string() + "' '" +
                              (dir.path() / "t.art").string() + "' 2>'" + (dir.path() / "err").string() + "'";
  // This is the raw status from system, not the exit code itself, so callers compare it with 0 and
  // nothing else.
  return std::system(command.c_str());
}

// The help page read back from the screen, glyph by glyph of the game's
// font, where texts start on a column that is a multiple of 8: each line of
// text, unreadable cells as '?'.
std::string ReadHelpPage() {
  std::string page;
  DrawFromArt([] { DrawPicture(0, 100, "help.vlk", 0); });
  // Each pixel row is tried as the top of a text line, since the page's line positions are not
  // known here. The first is 101, one row below the y passed to DrawPicture.
  for (int y = 101; y + 8 <= kScreenHeight; ++y) {
    std::string line;
    bool any = false;
    for (int x = 0; x + 8 <= kScreenWidth; x += 8) {
      uint8_t rows[8];
      for (int r = 0; r < 8; ++r) {
        rows[r] = 0;
        for (int c = 0; c < 8; ++c) {
          // The leftmost pixel becomes the highest bit, 0x80 for c = 0 and 0x01 for c = 7, to
          // match the font's rows. Any colour but the ground counts as ink, so the text may be in
          // several colours.
          if (Pixel(x + c, y + r) != 1) rows[r] = static_cast<uint8_t>(rows[r] | (0x80 >> c));  // not the blue ground
        }
      }
      char ch = '?';
      // The table's 95 glyphs stand for codes 32 to 126, so glyph 33 is 'A', code 65.
      for (int code = 0; code < 95; ++code) {
        if (std::memcmp(kFont8x8[code], rows, 8) == 0) ch = static_cast<char>(32 + code);
      }
      // A row with nothing but spaces and unreadable cells is dropped.
      any = any || (ch != '?' && ch != ' ');
      line += ch;
    }
    if (any) page += line + "\n";
  }
  return page;
}

// A lost game writes a red "*" over the cursor cell, whatever it shows
// (the game's own drawing, kept). On a flagged mine it must show on the
// flag: in the star's 8 x 8 place, the red pixels are the star's alone.
TEST(Flag, AMineUnderAFlagShowsItsMarkAfterALoss) {
  const char* art = std::getenv("MINEFIELD_ART_DIR");
  ASSERT_NE(art, nullptr);
  platform::SetFileFolders({art});
  // Clock 5: the cursor's first cell, column 2 row 2 of the 8 x 8 board, is
  // a mine. Flag it, then open it.
  test_support::RunHeadless(MinefieldProgram, "x | Enter | Enter | Enter | Space |", 5);
  platform::SetFileFolders({"."});
  int message = 0;
  for (int x = 250; x < 370; ++x) message += Pixel(x, 30) == 4 || Pixel(x, 33) == 4;
  ASSERT_GT(message, 0) << "the game was not lost";
  // The cell's corner: the board's left edge 319 - 10 * 8, its top 288 - 10 * 8, a cell in.
  const int x = 239 + 20 + 6;
  const int y = 208 + 20 + 7;
  std::string seen;
  bool mark_alone = true;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      const bool star = (kFont8x8['*' - 32][row] & (0x80 >> col)) != 0;
      mark_alone = mark_alone && (Pixel(x + col, y + row) == 4) == star;
      seen += Pixel(x + col, y + row) == 4 ? (star ? '*' : 'r') : (star ? '?' : '.');
    }
    seen += '\n';
  }
  EXPECT_TRUE(mark_alone) << "red pixels: * the star's, r the flag's, ? the star's that fail to show\n" << seen;
}

// What a player needs beyond the game's own keys: the window's keys, how to
// quit, the way back after a game, Esc in the main menu.
TEST(HelpPage, TellsTheWindowsKeysAndHowToQuit) {
  const std::string page = ReadHelpPage();
  // Each phrase has to stand on one line of the page, because ReadHelpPage puts a line break
  // between lines and a wrapped phrase would not be found.
  for (const char* words :
       {"F11, Alt+Enter", "full screen", "QUIT", "ends the game", "Ctrl+Pause", "at any time", "close button",
        "any key returns to the main menu", "in the main menu Esc", "chooses too", "move the cursor", "plant a flag"}) {
    EXPECT_NE(page.find(words), std::string::npos) << "\"" << words << "\" is not on the page:\n" << page;
  }
}

TEST(Artgen, ColourNamesShowAsTheGamesColours) {
  test_support::TempDir dir;
  ASSERT_EQ(RunArtgen(dir,
                      "picture t.vlk 17 3\n"
                      "fill black\n"
                      "key a blue\nkey b red\nkey c brown\nkey d light-blue\nkey e light-red\nkey f yellow\n"
                      "key g cyan\nkey h white\nkey . none\n"
                      "map 0 1\nabcdefgh.\nend\n"
                      "box 16 0 1 3 light-magenta\n"),
            0);
  uint8_t row[17] = {};
  int16_t h = 0;
  test_support::RunWithScreen([&] {
    h = DrawPicture(0, 0, "t.vlk", 0);
    // The map sits on picture row 1, which shows on screen row 2 when drawn at y 0.
    for (int x = 0; x < 17; ++x) row[x] = Pixel(x, 2);
  });
  EXPECT_EQ(h, 3);
  // Columns 0 to 7 are keys a to h, column 8 is the none key that lets the black fill show, 9 to
  // 15 are bare fill and 16 is the box.
  const uint8_t expected[17] = {1, 4, 6, 9, 12, 14, 3, 15, 0, 0, 0, 0, 0, 0, 0, 0, 13};
  for (int x = 0; x < 17; ++x) EXPECT_EQ(row[x], expected[x]) << "column " << x;
}

TEST(Artgen, RejectsASourceItCannotUseNamingTheLine) {
  test_support::TempDir dir;
  const struct {
    const char* source;
    const char* reason;
  } cases[] = {
      {"picture t.vlk 4 1\nfill mauve\n", "t.art:2: not a colour name"},
      {"picture t.vlk 4 1\nkey a red\nmap 0 0\nab\nend\n", "t.art:4: no key for 'b'"},
      {"picture t.vlk 16 8\ntext 12 0 1 red \"W\"\n", "t.art:2: reaches outside"},
      {"picture t.vlk 20 8\nlabel 0 0 20 8 1 red \"WIDE\"\n", "t.art:2: the text is larger"},
  };
  // All cases share one folder, and each run overwrites t.art and err, so the message read is that
  // of the current case.
  for (const auto& c : cases) {
    EXPECT_NE(RunArtgen(dir, c.source), 0) << c.source;
    std::ifstream err(dir.path() / "err");
    const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // A rejected source must leave no picture behind, not even a partly written one.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.vlk")) << c.source;
  }
}

}  // namespace
