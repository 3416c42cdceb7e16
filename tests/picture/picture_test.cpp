// The picture loader: what lands on the screen, what it returns, and how a
// broken file ends the program.
#include "picture/picture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <optional>

#include "dos/keyboard.h"
#include "dos/record_file.h"
#include "reference_picture.h"
#include "support/test_support.h"

using test_support::Picture4;
using test_support::PictureFields;
using test_support::PictureFile;
using test_support::Pixel;
using test_support::RunWithScreen;
using test_support::SolidPicture;
using test_support::TempDir;

namespace {

// Colour 16 never comes out of a picture, so it marks a pixel left alone.
constexpr uint8_t kUntouched = 16;

// Picture index to the screen colour a player sees, written out by hand.
constexpr uint8_t kScreenColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Drawn {
  test_support::RunResult run;
  std::optional<int16_t> result;  // empty when the program ended inside the call
};

// Fills the screen with kUntouched and draws name once.
Drawn Draw(std::string_view name, int16_t x, int16_t y, uint8_t transparent = 0) {
  Drawn drawn;
  drawn.run = RunWithScreen([&] {
    std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
    drawn.result = DrawPicture(x, y, name, transparent);
  });
  return drawn;
}

// Compares the whole screen with rows of picture indices placed at (x, y):
// a hexadecimal digit is that index's screen colour, '.' a pixel left alone;
// everything outside the rows must be left alone too.
void ExpectScreen(int x, int y, const std::vector<std::string>& rows, const std::string& what) {
  static uint8_t expected[kScreenHeight][kScreenWidth];
  std::memset(expected, kUntouched, sizeof expected);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int sx = x + static_cast<int>(c);
      const int sy = y + static_cast<int>(r);
      if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight || rows[r][c] == '.') continue;
      const char digit[2] = {rows[r][c], 0};
      expected[sy][sx] = kScreenColour[std::stoi(digit, nullptr, 16)];
    }
  }
  int wrong = 0;
  for (int sy = 0; sy < kScreenHeight; ++sy) {
    for (int sx = 0; sx < kScreenWidth; ++sx) {
      if (Pixel(sx, sy) == expected[sy][sx]) continue;
      if (++wrong <= 5) {
        ADD_FAILURE() << what << ": pixel (" << sx << ", " << sy << ") is " << int{Pixel(sx, sy)} << ", expected "
                      << int{expected[sy][sx]};
      }
    }
  }
}

using Bytes = std::vector<uint8_t>;

TEST(DrawPicture, EdgeCasesOfTheLayout) {
  struct Case {
    const char* what;
    PictureFields fields;
    Bytes pixel_bytes;  // stored order: bottom row first
    uint8_t transparent;
    std::optional<int16_t> result;  // empty: the program ends with status
    int status;
    std::vector<std::string> screen;                   // from (10, 20), the row just above the picture
    size_t keep = std::numeric_limits<size_t>::max();  // file cut to this many bytes
  };
  const Bytes two_rows_of_4 = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1};
  const Case cases[] = {
      {"width 5: three bytes drawn, the fourth skipped",
       {5, 2},
       two_rows_of_4,
       0,
       2,
       0,
       {".....", "9ABCD", "12345", "....."}},
      {"width 3: the low half of the second byte left out",
       {3, 2},
       two_rows_of_4,
       0,
       2,
       0,
       {"...", "9AB", "123", "..."}},
      {"width 8: four bytes a row", {8, 2}, two_rows_of_4, 0, 2, 0, {"........", "9ABCDEF1", "12345678", "........"}},
      {"width 9: eight bytes a row",
       {9, 2},
       {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1, 0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x1F},
       0,
       2,
       0,
       {".........", "21436587A", "123456789", "........."}},
      {"width 20: twelve bytes a row",
       {20, 2},
       {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10, 0x32, 0xFF, 0xFF,
        0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10, 0x01, 0x23, 0xEE, 0xEE},
       0,
       2,
       0,
       {"", "FEDCBA98765432100123", "0123456789ABCDEF1032", ""}},
      {"width 131075: four bytes a row in 16 bits, every slot inside the width",
       {131075, 2},
       two_rows_of_4,
       0,
       2,
       0,
       {"........", "9ABCDEF1", "12345678", "........"}},
      {"width 0 reads no byte", {0, 2}, {}, 0, 2, 0, {}},
      {"width -1 reads four bytes a row", {-1, 2}, two_rows_of_4, 0, 2, 0, {}},
      {"width -1 with a byte short", {-1, 2}, Bytes(7, 0x11), 0, std::nullopt, 100, {}},
      {"width -8 reads no byte", {-8, 2}, {}, 0, 2, 0, {}},
      {"height 0", {8, 0}, {}, 0, 0, 0, {}},
      {"height -1, stored top to bottom", {8, -1}, two_rows_of_4, 0, -1, 0, {}},
      {"height 65536 reads as 0", {8, 65536}, {}, 0, 0, 0, {}},
      {"height 32768 reads as -32768", {8, 32768}, two_rows_of_4, 0, -32768, 0, {}},
      {"height 65537 reads as 1", {8, 65537}, two_rows_of_4, 0, 1, 0, {"........", "12345678", "........"}},
      {"transparency: the first pixel's index left out everywhere",
       {8, 2},
       {0x5A, 0x55, 0xB5, 0xC0, 0x55, 0xD5, 0x5E, 0x00},
       2,
       2,
       0,
       {"........", "..D..E00", ".A..B.C0"}},
      {"ends inside the pixel data: the rows read so far stay",
       {8, 3},
       {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
       0,
       std::nullopt,
       100,
       {"........", "........", "9ABC....", "12345678", "........"}},
      {"transparency's extra byte meets the end", {8, 0}, {}, 1, std::nullopt, 100, {}},
      {"shorter than the header", {8, 1}, two_rows_of_4, 0, std::nullopt, 100, {}, 29},
      {"8 bits per pixel", {2, 2, 8}, two_rows_of_4, 0, -2, 0, {}},
      // The offset is an unsigned position: 0x80000000 lies far past the end.
      {"offset past the end with nothing to read", {8, 0, 4, 0x80000000U}, {}, 0, 0, 0, {}},
      {"offset past the end meets the end at the first byte",
       {8, 2, 4, 0xFFFFFFF0U},
       two_rows_of_4,
       0,
       std::nullopt,
       100,
       {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Bytes file = PictureFile(c.fields, c.pixel_bytes);
    if (file.size() > c.keep) file.resize(c.keep);
    dir.Write("pic.vlk", file);
    const Drawn drawn = Draw("pic.vlk", 10, 20, c.transparent);
    EXPECT_EQ(drawn.result, c.result) << c.what;
    EXPECT_EQ(drawn.run.end.status, c.status) << c.what;
    if (c.status == 100) {
      EXPECT_EQ(drawn.run.standard_output.rfind("Runtime error 100 at ", 0), 0U)
          << c.what << ": " << drawn.run.standard_output;
    } else {
      EXPECT_EQ(drawn.run.standard_output, "") << c.what;
    }
    ExpectScreen(10, 20, c.screen, c.what);
  }
}

TEST(DrawPicture, ColourMap) {
  TempDir dir;
  dir.Write("map.vlk", Picture4({"0123456789ABCDEF"}));
  Draw("map.vlk", 0, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Pixel(i, 1), kScreenColour[i]) << "picture index " << i;
}

TEST(DrawPicture, TileAtTheBottomRightCornerIsClipped) {
  // 40 x 40: top row index 1, bottom row index 2, the rest 3.
  std::vector<std::string> rows(40, std::string(40, '3'));
  rows.front() = std::string(40, '1');
  rows.back() = std::string(40, '2');
  TempDir dir;
  dir.Write("bomb.vlk", Picture4(rows));
  const Drawn drawn = Draw("bomb.vlk", 620, 440);
  EXPECT_EQ(drawn.result, 40);
  EXPECT_EQ(drawn.run.end.status, 0);
  // Rows 441..479 show the first 39 picture rows; row 480, the bottom row,
  // lies below the screen.
  rows.pop_back();
  rows.insert(rows.begin(), std::string(40, '.'));
  ExpectScreen(620, 440, rows, "tile at (620, 440)");
}

TEST(DrawPicture, NamesThatAreNoPicture) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "menu.vlk");
  ASSERT_EQ(mkfifo((dir.path() / "bomb.vlk").c_str(), 0600), 0);
  for (const char* name : {"absent.vlk", "menu.vlk", "bomb.vlk"}) {
    const Drawn drawn = Draw(name, 0, 0);
    EXPECT_EQ(drawn.result, -1) << name;
    EXPECT_EQ(drawn.run.end.status, 0) << name;
    ExpectScreen(0, 0, {}, name);
  }
}

TEST(DrawPicture, NameInOtherCaseDrawsTheFirstInByteOrder) {
  TempDir dir;
  dir.Write("pANEL.vlk", SolidPicture(2, 1, 9));
  dir.Write("Panel.VLK", SolidPicture(2, 1, 4));
  dir.Write("mina.vlk", SolidPicture(2, 1, 6));
  Draw("PANEL.vlk", 0, 0);
  ExpectScreen(0, 1, {"44"}, "PANEL.vlk");
  Draw("mina.vlk", 0, 0);
  ExpectScreen(0, 1, {"66"}, "mina.vlk");
}

TEST(DrawPicture, FileReplacedBetweenDrawsShowsItsNewContent) {
  TempDir dir;
  dir.Write("OPCLET.vlk", SolidPicture(3, 2, 10));
  Drawn drawn;
  drawn.run = RunWithScreen([&] {
    std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
    DrawPicture(0, 0, "OPCLET.vlk", 0);
    dir.Write("OPCLET.vlk", Picture4({"12", "34"}));
    drawn.result = DrawPicture(0, 0, "OPCLET.vlk", 0);
  });
  EXPECT_EQ(drawn.result, 2);
  ExpectScreen(0, 0, {"...", "12A", "34A"}, "after the replacement");
}

// Headers that claim far more than the file holds or the screen shows:
// rows and runs of bytes off the screen are moved over, not read one by one,
// and the outcome must be what reading every byte gives: the same pixels,
// the same result, the same run-time error at the same place.
TEST(DrawPicture, HugeAndDamagedHeadersEndAsReadingEveryByte) {
  struct Case {
    const char* what;
    PictureFields fields;
    size_t pixel_bytes;  // the file holds this many after the offset
    int16_t x, y;
    uint8_t transparent = 0;
  };
  constexpr int32_t kWide = 65528;  // RowBytes 32764, every slot inside the width
  const Case cases[] = {
      {"widest and tallest, ends in the first row, off the screen", {kWide, 32767}, 5000, 0, 0},
      {"widest and tallest, ends among the rows below the screen", {kWide, 32767}, 40 * 32764 + 77, 0, 0},
      {"widest, rows on the screen first, x wrapping round to column 0",
       {kWide, 32767},
       3 * 32764 + 1000,
       100,
       -32767 + 2},
      {"widest, from a negative x", {kWide, 4}, 4 * 32764, -30000, 10},
      {"width 40000 from x -30000", {40000, 3}, 3 * 20000, -30000, 5},
      {"width 40000: the column counter wraps before the slots reach the screen", {40000, 3}, 3 * 20000, 32000, 5},
      {"width 700 from x -50, cut in the second row", {700, 9}, 352 + 100, -50, 0},
      {"width 2000 from x 600", {2000, 5}, 5 * 1000, 600, 470},
      {"width 33 at the right edge, transparent", {33, 6}, 6 * 20 - 3, 630, 30, 1},
      {"640 x 32767: ends below the screen", {640, 32767}, 100 * 320 + 5, 0, 0},
      {"640 x 32767: ends inside a row on the screen", {640, 32767}, 15 * 320 + 161, 0, 490 - 32767},
      {"640 x 32767 from the top, whole", {640, 32767}, size_t{32767} * 320, 3, -32767 + 200},
      {"width -3 reads four bytes a row, ends", {-3, 32767}, 4 * 1000 + 2, 0, 0},
      {"rows below 16-bit y wrap around and never show", {64, 30000}, 30000 * 32 - 1, 0, 32767},
      {"x wraps past 32767 and never shows", {100, 10}, 10 * 52, 32760, 10},
      {"offset past the end", {kWide, 32767, 4, 0x7FFFFFF0U}, 0, 0, 0},
      {"offset past the end, transparent", {kWide, 2, 4, 0x7FFFFFF0U}, 0, 0, 0, 1},
      {"transparent, wide, cut", {kWide, 3}, 2 * 32764 + 9, -200, 1, 1},
  };
  static uint8_t expected[kScreenHeight][kScreenWidth];
  for (const Case& c : cases) {
    Bytes pixels(c.pixel_bytes);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + i / 251);
    const Bytes file = PictureFile(c.fields, pixels);
    TempDir dir;
    dir.Write("huge.vlk", file);
    std::memset(expected, kUntouched, sizeof expected);
    const reference::Outcome want = reference::DrawPicture(file.data(), file.size(), c.x, c.y, c.transparent, expected);
    const Drawn drawn = Draw("huge.vlk", c.x, c.y, c.transparent);
    if (want.returned) {
      EXPECT_EQ(drawn.result, want.result) << c.what;
      EXPECT_EQ(drawn.run.end.status, 0) << c.what;
    } else {
      char line[64];
      std::snprintf(line, sizeof line, "Runtime error 100 at 0002:%04X.\n", want.place & 0xFFFFU);
      EXPECT_EQ(drawn.result, std::nullopt) << c.what;
      EXPECT_EQ(drawn.run.standard_output, line) << c.what;
    }
    EXPECT_EQ(std::memcmp(expected, platform::Screen.pixels, sizeof expected), 0) << c.what << ": pixels differ";
  }
}

// Rows that end exactly at the screen's right edge or one past it, the
// bottom row on the screen's last row or below it, odd and even widths,
// with and without transparency: each pixel as the plain loop puts it.
TEST(DrawPicture, RowsAtTheScreensEdgesAsThePlainLoop) {
  static uint8_t expected[kScreenHeight][kScreenWidth];
  for (const int32_t w : {1, 7, 8, 33, 40, 394, 640}) {
    Bytes pixels(static_cast<size_t>((w + 7) / 8 * 4) * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 53 + 17);
    const Bytes file = PictureFile({w, 3}, pixels);
    TempDir dir;
    dir.Write("edge.vlk", file);
    for (const int16_t x : {static_cast<int16_t>(640 - w), static_cast<int16_t>(641 - w), int16_t{0}, int16_t{-1}}) {
      for (const int16_t y : {int16_t{476}, int16_t{477}, int16_t{-2}}) {
        for (const uint8_t transparent : {uint8_t{0}, uint8_t{1}}) {
          std::memset(expected, kUntouched, sizeof expected);
          const reference::Outcome want = reference::DrawPicture(file.data(), file.size(), x, y, transparent, expected);
          const Drawn drawn = Draw("edge.vlk", x, y, transparent);
          const std::string what = "width " + std::to_string(w) + " at (" + std::to_string(x) + ", " +
                                   std::to_string(y) + ") transparent " + std::to_string(transparent);
          EXPECT_EQ(drawn.result, want.result) << what;
          EXPECT_EQ(std::memcmp(expected, platform::Screen.pixels, sizeof expected), 0) << what << ": pixels differ";
        }
      }
    }
  }
}

// A closed screen ends the program at the first pixel, on the screen or off
// it, before the file can run out.
TEST(DrawPicture, ClosedScreenEndsAtTheFirstPixelEvenOffTheScreen) {
  TempDir dir;
  dir.Write("huge.vlk", PictureFile({65528, 32767}, Bytes(1000, 0x11)));
  std::optional<int16_t> result;
  const test_support::RunResult run =
      test_support::RunHeadless([&] { result = DrawPicture(0, 0, "huge.vlk", 0); }, "", 0, false);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(run.end.status, 1);
}

// A kept picture is read again whenever its file is no longer the same, at
// the first draw after the program looks for keys.
TEST(DrawPicture, KeptPictureChangedShowsItsNewStateAtTheNextDraw) {
  struct Restore {
    ~Restore() { platform::SetKeptFileLimits({}); }
  } restore;
  // Kept from the first reading on, however fresh.
  platform::SetKeptFileLimits({.settle = 0});
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> change;
    std::optional<int16_t> result;
    int status;
    std::vector<std::string> screen;  // from (0, 0)
  };
  const Bytes changed = Picture4({"12", "34"});  // the same size as the first
  const auto write = [](const std::filesystem::path& path, const Bytes& bytes) {
    FILE* out = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  };
  const auto set_time = [](const std::filesystem::path& path, int seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const Case cases[] = {
      {"rewritten in place, the same size, another modification time",
       [&](const std::filesystem::path& p) {
         write(p, changed);
         set_time(p, 2000);
       },
       2,
       0,
       {"..", "12", "34"}},
      {"replaced by another file of the same size and time",
       [&](const std::filesystem::path& p) {
         const auto other = p.parent_path() / "other";
         FILE* out = std::fopen(other.c_str(), "wb");
         std::fwrite(changed.data(), 1, changed.size(), out);
         std::fclose(out);
         set_time(other, 1000);
         std::filesystem::rename(other, p);
       },
       2,
       0,
       {"..", "12", "34"}},
      {"cut short inside the bottom row",
       [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 120); },
       std::nullopt,
       100,
       {"...", "...", "AAA"}},
      {"removed", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, -1, 0, {}},
      {"turned into a folder",
       [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       },
       -1,
       0,
       {}},
      {"turned into a FIFO",
       [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
       },
       -1,
       0,
       {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto path = dir.path() / "OPCLET.vlk";
    dir.Write("OPCLET.vlk", SolidPicture(3, 2, 10));
    set_time(path, 1000);
    Drawn drawn;
    drawn.run = RunWithScreen([&] {
      DrawPicture(0, 0, "OPCLET.vlk", 0);  // kept now
      c.change(path);
      KeyPressed();
      std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
      drawn.result = DrawPicture(0, 0, "OPCLET.vlk", 0);
    });
    EXPECT_EQ(drawn.result, c.result) << c.what;
    EXPECT_EQ(drawn.run.end.status, c.status) << c.what;
    ExpectScreen(0, 0, c.screen, c.what);
  }
}

// Between two looks for keys the program waits on nothing outside: a kept
// picture changed then is taken as it was until the next look, as if the
// change had come a moment later.
TEST(DrawPicture, KeptPictureChangedBetweenLooksShowsAfterTheNextLook) {
  struct Restore {
    ~Restore() { platform::SetKeptFileLimits({}); }
  } restore;
  platform::SetKeptFileLimits({.settle = 0});
  TempDir dir;
  dir.Write("OPCLET.vlk", SolidPicture(2, 1, 10));
  Drawn drawn;
  drawn.run = RunWithScreen([&] {
    std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
    DrawPicture(0, 0, "OPCLET.vlk", 0);
    std::filesystem::remove(dir.path() / "OPCLET.vlk");
    dir.Write("OPCLET.vlk", SolidPicture(2, 1, 4));
    DrawPicture(0, 1, "OPCLET.vlk", 0);
    KeyPressed();
    drawn.result = DrawPicture(0, 2, "OPCLET.vlk", 0);
  });
  EXPECT_EQ(drawn.result, 1);
  ExpectScreen(0, 0, {"..", "AA", "AA", "44"}, "the old picture twice, the new one after the look");
}

// A folder found without a picture is asked again once it has changed, at
// the first draw after the program looks for keys.
TEST(DrawPicture, PictureAddedToAnEarlierFolderShowsAtTheNextDraw) {
  TempDir dir;
  const auto skin = dir.path() / "skin";
  const auto own = dir.path() / "own";
  std::filesystem::create_directory(skin);
  std::filesystem::create_directory(own);
  dir.Write("own/OPCLET.vlk", SolidPicture(2, 1, 10));
  // Its search remembered at once; the file added below changes its
  // modification time from this one.
  struct Restore {
    ~Restore() { platform::SetKeptFileLimits({}); }
  } restore;
  platform::SetKeptFileLimits({.settle = 0});
  const timespec old[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, skin.c_str(), old, 0), 0);
  platform::SetFileFolders({skin.string(), own.string()});
  Drawn drawn;
  drawn.run = RunWithScreen([&] {
    std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
    DrawPicture(0, 0, "OPCLET.vlk", 0);
    DrawPicture(0, 1, "OPCLET.vlk", 0);
    dir.Write("skin/opclet.VLK", SolidPicture(2, 1, 4));
    KeyPressed();
    drawn.result = DrawPicture(0, 2, "OPCLET.vlk", 0);
  });
  EXPECT_EQ(drawn.result, 1);
  ExpectScreen(0, 0, {"..", "AA", "AA", "44"}, "the skin's picture after the own two");
}

}  // namespace
