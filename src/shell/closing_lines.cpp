// The closing screen's lines, turned into code page 866 at compile time.
#include "shell/closing_lines.h"

#include <string_view>

#include "pc/cp866.h"

// The characters these lines use; any other is an error at compile time.
static consteval int Cp866Of(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  if (ch >= U'А' && ch <= U'п') return static_cast<int>(0x80 + (ch - U'А'));
  if (ch >= U'р' && ch <= U'я') return static_cast<int>(0xE0 + (ch - U'р'));
  switch (ch) {
    case U'Ё':
      return 0xF0;
    case U'ё':
      return 0xF1;
    case U'▒':
      return 0xB1;
    case U'│':
      return 0xB3;
    case U'█':
      return 0xDB;
    case U'▄':
      return 0xDC;
    case U'▀':
      return 0xDF;
    default:
      throw "a character that code page 866 lacks";
  }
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
