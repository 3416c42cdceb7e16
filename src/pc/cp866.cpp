// A text-screen byte as UTF-8.
#include "pc/cp866.h"

namespace platform {

// Picks the shortest form that holds ch: the lead byte takes the top bits and each following byte
// six more, so 0x0410 becomes 0xD0 0x90.
std::string Utf8Of(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// Each table value is below 0x10000, so the result is one to three bytes.
std::string Cp866ToUtf8(uint8_t byte) { return Utf8Of(Cp866ToUnicode(byte)); }

}  // namespace platform
