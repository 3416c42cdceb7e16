#pragma once
// Code page 866, the Cyrillic DOS code page of the text screen.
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
// UTF-8 text as code-page-866 bytes; characters the code page lacks become '?'.
std::string Utf8ToCp866(std::string_view text);
}  // namespace platform
