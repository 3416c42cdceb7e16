// The palettes a host may show: every digit readable on an open cell's plate
// (WCAG's contrast of relative luminances, at least 3:1), the sixteen colours
// apart from one another (CIELAB distance), and in the colour-blind palette
// the digits apart still as protanopes, deuteranopes and tritanopes see them
// (Machado, Oliveira and Fernandes' simulation at full severity).
#include "hosts/palettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace platform {
namespace {

using Linear = std::array<double, 3>;

double ToLinear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Linear LinearRgb(uint32_t rgb) { return {ToLinear(rgb >> 16 & 0xFF), ToLinear(rgb >> 8 & 0xFF), ToLinear(rgb & 0xFF)}; }

double Luminance(const Linear& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(LinearRgb(a));
  const double lb = Luminance(LinearRgb(b));
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// CIELAB under D65 from linear sRGB.
std::array<double, 3> Lab(const Linear& c) {
  const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
  const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

using Matrix = std::array<std::array<double, 3>, 3>;
constexpr Matrix kSeen = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

Linear Seen(const Matrix& m, uint32_t rgb) {
  const Linear c = LinearRgb(rgb);
  Linear out{};
  for (size_t i = 0; i < 3; ++i) {
    out[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
  }
  return out;
}

double Distance(const Matrix& m, uint32_t a, uint32_t b) {
  const auto la = Lab(Seen(m, a));
  const auto lb = Lab(Seen(m, b));
  return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

// The colour of count n's digit: 9..15 for 1..7, 16 for 8.
uint32_t Digit(const Palette& p, int n) { return PaletteColour(p, static_cast<unsigned>(n + 8)); }
uint32_t Plate(const Palette& p) { return PaletteColour(p, 8); }

// The smallest distance between two digits' colours as m sees them.
double ClosestDigits(const Palette& p, const Matrix& m, std::string& which) {
  double closest = 1e9;
  for (int a = 1; a <= 8; ++a) {
    for (int b = a + 1; b <= 8; ++b) {
      const double d = Distance(m, Digit(p, a), Digit(p, b));
      if (d < closest) {
        closest = d;
        which = std::to_string(a) + " and " + std::to_string(b);
      }
    }
  }
  return closest;
}

// The figures worked out by hand for the VGA's colours: the plate 0x555555
// has luminance 0.0908, light blue 0x5555FF 0.1564, so the 1 stands at
// 0.2064 / 0.1408 = 1.47:1, and the black 8 at 0.1408 / 0.05 = 2.82:1; the
// 6 (yellow, luminance 0.934) at 0.984 / 0.1408 = 6.99:1. These are what the
// checks below refuse for every other palette.
TEST(Palettes, TheDefaultIsTheVgasWithItsFaintDigits) {
  const Palette& vga = kPalettes[0];
  EXPECT_STREQ(vga.name, "vga");
  EXPECT_NEAR(Contrast(Digit(vga, 1), Plate(vga)), 1.47, 0.005);
  EXPECT_NEAR(Contrast(Digit(vga, 8), Plate(vga)), 2.82, 0.005);
  EXPECT_NEAR(Contrast(Digit(vga, 6), Plate(vga)), 6.99, 0.005);
  std::string which;
  EXPECT_LT(ClosestDigits(vga, kProtanopia, which), 10) << which;
}

class EachPalette : public testing::TestWithParam<int> {};

TEST_P(EachPalette, ShowsEveryDigitAtLeast3To1OnItsCell) {
  const Palette& p = kPalettes[GetParam()];
  for (int n = 1; n <= 8; ++n) {
    EXPECT_GE(Contrast(Digit(p, n), Plate(p)), 3.0) << p.name << ": the digit " << n;
  }
  // The 0 of an empty cell melts into its plate, as the game means.
  EXPECT_EQ(Digit(p, 0), Plate(p));
}

// The closest two colours still differ by 10 (a just-noticeable difference
// is about 2.3): no part of a picture melts into another.
TEST_P(EachPalette, KeepsTheSixteenColoursApart) {
  const Palette& p = kPalettes[GetParam()];
  for (int a = 0; a < 16; ++a) {
    for (int b = a + 1; b < 16; ++b) {
      EXPECT_GE(Distance(kSeen, p.colours[a], p.colours[b]), 10) << p.name << ": colours " << a << " and " << b;
    }
  }
  EXPECT_EQ(FindPalette(p.name), &p);
}

INSTANTIATE_TEST_SUITE_P(All, EachPalette, testing::Range(1, kPaletteCount),
                         [](const testing::TestParamInfo<int>& info) {
                           std::string name = kPalettes[info.param].name;
                           std::erase(name, '-');
                           return name;
                         });

TEST(Palettes, ColourBlindKeepsTheDigitsApartForEachKindOfColourBlindness) {
  const Palette* p = FindPalette("colour-blind");
  ASSERT_NE(p, nullptr);
  struct Kind {
    const char* name;
    const Matrix& matrix;
  };
  for (const Kind& kind : {Kind{"seen", kSeen}, Kind{"protanopia", kProtanopia}, Kind{"deuteranopia", kDeuteranopia},
                           Kind{"tritanopia", kTritanopia}}) {
    std::string which;
    EXPECT_GE(ClosestDigits(*p, kind.matrix, which), 15) << kind.name << ": the digits " << which;
  }
}

TEST(Palettes, AnUnknownNameIsNone) {
  EXPECT_EQ(FindPalette("VGA"), nullptr);
  EXPECT_EQ(FindPalette(""), nullptr);
  EXPECT_EQ(FindPalette("colour-blind "), nullptr);
}

}  // namespace
}  // namespace platform
