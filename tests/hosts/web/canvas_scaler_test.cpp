// The module's canvas pixels (src/hosts/web/canvas_scaler.h): sharp bilinear
// figures worked out by hand, the rule's reference pixels to the byte, and
// a frame's changed rows making again only the canvas rows they reach.
#include "hosts/web/canvas_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/vga_palette.h"
#include "support/sharp_bilinear_table.h"

namespace {

using platform::web::BlendPixels;
using platform::web::CanvasScaler;

constexpr uint32_t kBlack = 0xFF000000U;
constexpr uint32_t kWhite = 0xFFFFFFFFU;

// Colour numbers 0 and 1 as black and white, the rest black.
const uint32_t (&BlackAndWhite())[256] {
  static uint32_t colours[256] = {kBlack, kWhite};
  for (size_t c = 2; c < 256; ++c) colours[c] = kBlack;
  return colours;
}

std::vector<uint32_t> Scaled(const std::vector<uint8_t>& source, const uint32_t (&colours)[256], int source_width,
                             int source_height, int width, int height, int up) {
  CanvasScaler scaler(source_width, source_height);
  scaler.Resize(width, height, up);
  EXPECT_TRUE(scaler.smooth());
  const auto rows = scaler.Scale(source.data(), colours, 0, source_height);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.second, height);
  return std::vector<uint32_t>(scaler.pixels(), scaler.pixels() + width * height);
}

TEST(CanvasScaler, WholeBlocksFirstSoOnlyThePixelAcrossAnEdgeIsMixed) {
  // Two pixels, black and white, to five: made 2x (four blocks), sampled
  // at 0.8 blocks a pixel.
  EXPECT_EQ(Scaled({0, 1}, BlackAndWhite(), 2, 1, 5, 1, 2),
            (std::vector<uint32_t>{kBlack, kBlack, 0xFF7F7F7FU, kWhite, kWhite}));
  // Plain bilinear (no whole multiple) smears the edge over three.
  EXPECT_EQ(Scaled({0, 1}, BlackAndWhite(), 2, 1, 5, 1, 1),
            (std::vector<uint32_t>{kBlack, 0xFF191919U, 0xFF7F7F7FU, 0xFFE5E5E5U, kWhite}));
  // And down the rows as across.
  EXPECT_EQ(Scaled({1, 0}, BlackAndWhite(), 1, 2, 1, 5, 2),
            (std::vector<uint32_t>{kWhite, kWhite, 0xFF7F7F7FU, kBlack, kBlack}));
}

TEST(CanvasScaler, BlendingMixesEachByteOnItsOwnTheFractionDropped) {
  // Red and blue (the canvas's bytes R, G, B, A), half and a quarter:
  // 255 * 128 / 256 = 127.5, 255 * 192 / 256 = 191.25, 255 * 64 / 256 = 63.75.
  EXPECT_EQ(BlendPixels(0xFF0000FFU, 0xFFFF0000U, 128), 0xFF7F007FU);
  EXPECT_EQ(BlendPixels(0xFF0000FFU, 0xFFFF0000U, 64), 0xFF3F00BFU);
  EXPECT_EQ(BlendPixels(0xFF102030U, 0xFF102030U, 200), 0xFF102030U);
}

TEST(CanvasScaler, TheScreensOwnSizeIsNotScaled) {
  CanvasScaler scaler(640, 480);
  scaler.Resize(700, 525, 2);
  EXPECT_TRUE(scaler.smooth());
  scaler.Resize(640, 480, 1);
  EXPECT_FALSE(scaler.smooth());
  EXPECT_EQ(scaler.width(), 640);
  scaler.Resize(0, 0, 1);
  EXPECT_FALSE(scaler.smooth());
  EXPECT_EQ(scaler.height(), 480);
}

// The screen's colour number at (x, y) is the table's pattern of it, its
// colours the VGA's.
std::vector<uint8_t> TablePattern(int column_step, int row_step) {
  std::vector<uint8_t> source(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      source[static_cast<size_t>(y * 640 + x)] = static_cast<uint8_t>((x / column_step + 2 * (y / row_step)) % 16);
    }
  }
  return source;
}

const uint32_t (&VgaColours())[256] {
  static uint32_t colours[256] = {};
  for (unsigned c = 0; c < 16; ++c) {
    const uint32_t rgb = platform::VgaColour(c);
    // The canvas's bytes R, G, B, A.
    colours[c] = 0xFF000000U | (rgb & 0xFFU) << 16 | (rgb & 0xFF00U) | rgb >> 16;
  }
  return colours;
}

// The rule's reference pixels, to the byte: the table the window's scaler
// is held to as well (tests/support/sharp_bilinear.json, written by
// sharp_bilinear.py).
TEST(CanvasScaler, GivesTheRulesReferencePixels) {
  std::string error;
  const test_support::SharpBilinearTable table = test_support::ReadSharpBilinearTable(error);
  ASSERT_EQ(error, "");
  const std::vector<uint8_t> source = TablePattern(table.column_step, table.row_step);
  for (const test_support::SharpBilinearCase& c : table.cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const std::vector<uint32_t> pixels = Scaled(source, VgaColours(), 640, 480, c.width, c.height, c.up);
    int wrong = 0;
    for (const test_support::SharpBilinearPixel& p : c.pixels) {
      const uint32_t v = pixels[static_cast<size_t>(p.y * c.width + p.x)];
      const uint32_t got = (v & 0xFFU) << 16 | (v & 0xFF00U) | (v >> 16 & 0xFFU);
      if (got != p.rgb && ++wrong <= 5) {
        ADD_FAILURE() << "at " << p.x << "," << p.y << ": " << std::hex << got << ", the rule gives " << p.rgb;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// A changed row makes again the canvas rows it reaches, and no other: at
// 700x525 from 2x blocks (960 rows sampled at 960/525 a row), screen row
// 100 is blocks 200 and 201, which canvas rows 109 (blocks 199 and 200) and
// 110 (201 and 202) take.
TEST(CanvasScaler, AChangedRowMakesAgainOnlyTheRowsItReaches) {
  std::vector<uint8_t> source(640 * 480, 0);
  CanvasScaler scaler(640, 480);
  scaler.Resize(700, 525, 2);
  scaler.Scale(source.data(), BlackAndWhite(), 0, 480);
  for (size_t x = 0; x < 640; ++x) source[100 * 640 + x] = 1;
  const auto rows = scaler.Scale(source.data(), BlackAndWhite(), 100, 101);
  EXPECT_EQ(rows.first, 109);
  EXPECT_EQ(rows.second, 111);
  // The same pixels as the whole frame scaled anew.
  const std::vector<uint32_t> whole = Scaled(source, BlackAndWhite(), 640, 480, 700, 525, 2);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), scaler.pixels()));
  // Row 109 samples at 109.5 * 960 / 525 - 0.5 = 199.73 blocks: black,
  // 0.73 (187/256) of white; row 110 at 201.56: white, 0.56 (143/256) of
  // black; 108 and 111 are black.
  EXPECT_EQ(scaler.pixels()[109 * 700 + 350], 0xFFBABABAU);
  EXPECT_EQ(scaler.pixels()[110 * 700 + 350], 0xFF707070U);
  EXPECT_EQ(scaler.pixels()[108 * 700 + 350], kBlack);
  EXPECT_EQ(scaler.pixels()[111 * 700 + 350], kBlack);
}

}  // namespace
