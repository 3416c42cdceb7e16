#pragma once
// The 17 lines of the closing screen, in code page 866.
#include <cstddef>
#include <string_view>

// A line converted at compile time from the UTF-8 text in the source to its
// code-page-866 bytes.
struct Cp866Line {
  char bytes[81];
  size_t length;
  constexpr operator std::string_view() const { return {bytes, length}; }
};

extern const Cp866Line ClosingLines[17];
