// The tables of code page 866: a text-screen byte to the character it shows.
#include "pc/cp866.h"

namespace platform {

// clang-format off
static const char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// 0xB0..0xDF: shades, lines and blocks; 0xF0..0xFF: the rest.
static const char16_t kBoxes[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
static const char16_t kTail[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                   0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
// clang-format on

char32_t Cp866ToUnicode(uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return 0x2302;
  if (byte < 0x80) return byte;
  if (byte < 0xB0) return 0x0410 + (byte - 0x80U);  // А..Я, а..п
  if (byte < 0xE0) return kBoxes[byte - 0xB0];
  if (byte < 0xF0) return 0x0440 + (byte - 0xE0U);  // р..я
  return kTail[byte - 0xF0];
}

int UnicodeToCp866(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (Cp866ToUnicode(static_cast<uint8_t>(byte)) == ch) return byte;
  }
  return -1;
}

std::string Cp866ToUtf8(uint8_t byte) {
  const char32_t ch = Cp866ToUnicode(byte);
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

std::string Utf8ToCp866(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    char32_t ch = lead;
    size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
      ch = lead & 0x07U;
    } else if (lead >= 0xE0) {
      length = 3;
      ch = lead & 0x0FU;
    } else if (lead >= 0xC0) {
      length = 2;
      ch = lead & 0x1FU;
    }
    for (size_t k = 1; k < length && i + k < text.size(); ++k)
      ch = ch << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3FU);
    i += length;
    const int byte = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp866(ch);
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

}  // namespace platform
