// The closing screen's lines, turned into code page 866 at compile time.
#include "shell/closing_lines.h"

#include <string_view>

#include "pc/cp866.h"

// A character of the code page; any other is an error at compile time.
static consteval int Cp866Of(char32_t ch) {
  const int byte = platform::UnicodeToCp866(ch);
  if (byte < 0) throw "a character that code page 866 lacks";
  return byte;
}

static consteval Cp866Line ToCp866(std::string_view utf8) {
  Cp866Line line{};
  size_t n = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t ch = platform::NextCodePoint(utf8, pos);
    if (n >= 80) throw "a closing line is wider than the screen";
    line.bytes[n++] = static_cast<char>(Cp866Of(ch));
  }
  line.length = n;
  return line;
}

// Lines 16 and 17 are exactly as wide as the 80-column window: the scrolling
// of the closing screen depends on it.
// clang-format off
constinit const Cp866Line ClosingLines[17] = {
    ToCp866("                     ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄         "),
    ToCp866("                      │  █▄ ▄█ █ █▄ █ █▀▀  │         "),
    ToCp866("                      │  █ ▀ █ █ █ ▀█ █▀   │         "),
    ToCp866("                      │  ▀   ▀ ▀ ▀  ▀ ▀▀▀  │         "),
    ToCp866("                      │ ▄▄▄ ▄ ▄▄▄ ▄   ▄▄   │         "),
    ToCp866("                      │ █▄  █ █▄  █   █ █  │         "),
    ToCp866("                      │ █   █ █▄▄ █▄▄ █▄▀  │         "),
    ToCp866("                     ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀         "),
    ToCp866("                      The Minefield port project     "),
    ToCp866("                ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒    "),
    ToCp866("                ▒The  best  games a Man can get ▒    "),
    ToCp866("                ▒  now on the machines of today ▒    "),
    ToCp866("                ▒     эТО Же БеЕлЫе СтОЛбЫ !|!  ▒    "),
    ToCp866("                ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒    "),
    ToCp866("Эта игра написана на языке C++ с библиотекой SDL2 и идёт на машинах наших дней."),
    ToCp866("если у тебя есть информация к размышлению по поводу... ,то плиzzzzz  сообщи мне."),
    ToCp866("Спасибо за игру!! Мины ждут тебя снова: до новых встреч на минном поле, сапёр..."),
};
// clang-format on
