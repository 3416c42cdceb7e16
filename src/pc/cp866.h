#pragma once
// Code page 866, the Cyrillic DOS code page of the text screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The one table of code page 866: what the bytes 0x00..0x1F show (the VGA's
// own pictures: smiley, arrows ...), 0xB0..0xDF and 0xF0..0xFF; the rest
// is ASCII and the Cyrillic letters in their order.
// clang-format off
inline constexpr char16_t kCp866Low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// 0xB0..0xDF: shades, lines and blocks; 0xF0..0xFF: the rest.
inline constexpr char16_t kCp866Boxes[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
inline constexpr char16_t kCp866Tail[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                          0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
// clang-format on

// The Unicode character that a text-screen byte shows, as on the PC's
// screen.
constexpr char32_t Cp866ToUnicode(uint8_t byte) {
  if (byte < 0x20) return kCp866Low[byte];
  if (byte == 0x7F) return 0x2302;
  if (byte < 0x80) return byte;
  if (byte < 0xB0) return 0x0410 + (byte - 0x80U);  // А..Я, а..п
  if (byte < 0xE0) return kCp866Boxes[byte - 0xB0];
  if (byte < 0xF0) return 0x0440 + (byte - 0xE0U);  // р..я
  return kCp866Tail[byte - 0xF0];
}

// The byte for a character, or -1 when code page 866 lacks it; constexpr,
// so that text in the source is turned into the code page at compile time.
constexpr int UnicodeToCp866(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (Cp866ToUnicode(static_cast<uint8_t>(byte)) == ch) return byte;
  }
  return -1;
}

// A text-screen byte as UTF-8.
std::string Cp866ToUtf8(uint8_t byte);
// A character as UTF-8 (one to four bytes).
std::string Utf8Of(char32_t ch);

// The one UTF-8 decoder: the character whose sequence starts at text[pos],
// pos stepped past it. A malformed sequence gives U+FFFD, stepped past its
// first byte and the continuation bytes that did come. constexpr, so that
// text in the source can be turned into the code page at compile time.
constexpr char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  char32_t ch = lead & (0x3FU >> more);
  while (more-- > 0) {
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) return 0xFFFD;
    ch = (ch << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3FU);
  }
  return ch;
}
}  // namespace platform
