#pragma once
// Code page 866, the Cyrillic DOS code page of the text screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
// The Unicode character that a text-screen byte shows; the control bytes
// show the VGA's own pictures (smiley, arrows ...), as on the PC's screen.
char32_t Cp866ToUnicode(uint8_t byte);
// The byte for a character, or -1 when code page 866 lacks it.
int UnicodeToCp866(char32_t ch);
// A text-screen byte as UTF-8.
std::string Cp866ToUtf8(uint8_t byte);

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
