// The screen read in words.
#include "hosts/screen_words.h"

#include <cstring>

#include "pc/cp866.h"
#include "pc/font.h"

namespace platform {

namespace {

using Pixels = uint8_t[kScreenHeight][kScreenWidth];

// The game's colours in its own pictures.
constexpr uint8_t kClosedGrey = 7;
constexpr uint8_t kOpenGrey = 8;
constexpr uint8_t kFlagYellow = 14;

// Whether `text` is drawn at (x, y) in the game's font, every letter in
// the one colour.
bool Reads(const Pixels& pixels, int x, int y, const char* text) {
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n; ++i) {
    const char one[2] = {text[i], '\0'};
    if (text[i] != ' ' && ReadGlyph(pixels, x + 8 * static_cast<int>(i), y, one) == 0) return false;
  }
  return true;
}

// Where a cell's digit goes: columns x + 6..13, rows y + 7..14 of the
// cell's corner (x, y); false for a cell off the screen.
bool DigitPlace(const Marks& m, int col, int row, int& x, int& y) {
  x = m.left + 20 * (col - 1);
  y = m.top + 20 * (row - 1);
  return x >= 0 && y >= 0 && x + 19 < kScreenWidth && y + 20 < kScreenHeight;
}

// Whether the digit's place is all one colour, which is then `colour`.
// No glyph reads in one colour: each has pixels of another around it.
bool OneColour(const Pixels& pixels, int x, int y, uint8_t& colour) {
  colour = pixels[y + 7][x + 6];
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      if (pixels[y + 7 + j][x + 6 + i] != colour) return false;
    }
  }
  return true;
}

// Whether a cell shows closed: what CellShows calls "closed", read without
// trying the glyphs, which a frame's every cell would cost.
bool CellClosed(const Pixels& pixels, const Marks& m, int col, int row) {
  int x = 0, y = 0;
  uint8_t colour = 0;
  return DigitPlace(m, col, row, x, y) && OneColour(pixels, x, y, colour) && colour == kClosedGrey;
}

// What a cell shows: closed, a flag, open with its count, or the mine's star.
std::string CellShows(const Pixels& pixels, const Marks& m, int col, int row) {
  int x = 0, y = 0;
  if (!DigitPlace(m, col, row, x, y)) return "";
  uint8_t colour = 0;
  if (OneColour(pixels, x, y, colour)) {
    if (colour == kFlagYellow) return "flag";
    if (colour == kOpenGrey) return "open, no mines around";  // its "0" in the plate's own colour
    if (colour == kClosedGrey) return "closed";
    return "unknown";
  }
  const char digit = ReadGlyph(pixels, x + 6, y + 7, "12345678*");
  if (digit == '*') return "a mine";
  if (digit == '1') return "open, 1 mine around";
  if (digit != 0) return std::string("open, ") + digit + " mines around";
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      if (pixels[y + 7 + j][x + 6 + i] == kFlagYellow) return "flag";
    }
  }
  return "unknown";
}

// The menus' pictures, above the first entry's frame (rows 101..119): the
// level menu's differs from the main menu's, which it is drawn over.
uint64_t MenuPicture(const Pixels& pixels) {
  uint64_t digest = 1469598103934665603ULL;  // FNV-1a; its wrap-around is meant
  for (int y = 101; y < 120; ++y) {
    for (int x = 200; x <= 520; ++x) digest = (digest ^ pixels[y][x]) * 1099511628211ULL;
  }
  return digest;
}

// Whether the top hundred rows are all black, as the help page leaves them
// (the screen cleared, its picture from row 101); the splash's backdrop
// covers them.
bool TopBlack(const Pixels& pixels) {
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (pixels[y][x] != 0) return false;
    }
  }
  return true;
}

// The text screen's lines that hold letters or digits, as words: the block
// and box characters of code page 866 (0xB0..0xDF) left out, the spaces
// between words one each.
std::vector<std::string> TextLines(const TextScreen& text) {
  std::vector<std::string> lines;
  for (const auto& row : text.cells) {
    std::string line;
    bool letters = false;
    bool space = false;
    for (const TextCell& cell : row) {
      const uint8_t ch = cell.ch;
      const bool drawing = ch >= 0xB0 && ch <= 0xDF;
      if (ch == ' ' || ch == 0 || drawing) {
        space = !line.empty();
        continue;
      }
      // Code page 866's letters: A-z, and the Cyrillic ones at 0x80..0xAF
      // and 0xE0..0xF7.
      letters = letters || (ch >= '0' && ch <= '9') || ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') ||
                (ch >= 0x80 && ch <= 0xAF) || (ch >= 0xE0 && ch <= 0xF7);
      if (space) line += ' ';
      space = false;
      line += Cp866ToUtf8(ch);
    }
    if (letters) lines.push_back(std::move(line));
  }
  return lines;
}

std::string Place(int col, int row) { return "column " + std::to_string(col) + ", row " + std::to_string(row); }
std::string PlaceFirst(int col, int row) { return "Column " + std::to_string(col) + ", row " + std::to_string(row); }

}  // namespace

char ReadGlyph(const Pixels& pixels, int x, int y, const char* chars) {
  if (x < 0 || y < 0 || x + 8 > kScreenWidth || y + 8 > kScreenHeight) return 0;
  for (const char* c = chars; *c != '\0'; ++c) {
    const uint8_t* glyph = kFont8x8[static_cast<unsigned char>(*c) - 32];
    int colour = -1;
    bool fits = true;
    int other = 0;
    for (int j = 0; j < 8 && fits; ++j) {
      for (int i = 0; i < 8; ++i) {
        const uint8_t p = pixels[y + j][x + i];
        if ((glyph[j] & (0x80 >> i)) != 0) {
          if (colour < 0) colour = p;
          fits = fits && p == colour;
        }
      }
    }
    if (!fits || colour < 0) continue;
    // The letter's colour only where the letter is: around it, another.
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) {
        if ((glyph[j] & (0x80 >> i)) == 0) {
          if (pixels[y + j][x + i] == colour) fits = false;
          ++other;
        }
      }
    }
    if (fits && other > 0) return *c;
  }
  return 0;
}

std::vector<std::string> ScreenWords::Update(const Marks& marks, const Frame& frame) {
  std::vector<std::string> lines;
  if (frame.pixels == nullptr) {
    screen_ = Marks::Screen::Other;
    message_.clear();
    // The game shows the text screen only at its end, the closing screen.
    std::vector<std::string> text = frame.text != nullptr ? TextLines(*frame.text) : std::vector<std::string>{};
    if (page_ != Page::Text || text != text_lines_) {
      lines.push_back("The closing screen. Any key ends the game.");
      lines.insert(lines.end(), text.begin(), text.end());
    }
    page_ = Page::Text;
    text_lines_ = std::move(text);
    return lines;
  }
  const Pixels& pixels = *frame.pixels;
  const bool entered = marks.screen != screen_;
  screen_ = marks.screen;
  // Where a key only ends a wait in graphics: the splash with the maker's
  // logo, or the help page.
  const Page page = marks.screen != Marks::Screen::Other ? Page::None : TopBlack(pixels) ? Page::Help : Page::Logo;
  if (page != page_ && page == Page::Logo) lines.push_back("The maker's logo. Any key goes on.");
  if (page != page_ && page == Page::Help) lines.push_back("The help page. Any key leaves it.");
  page_ = page;
  if (marks.screen == Marks::Screen::Menu) {
    const uint64_t picture = MenuPicture(pixels);
    if (entered || picture != menu_picture_) {
      lines.push_back("Menu: entry " + std::to_string(marks.menu_choice) + " of 3 marked.");
    } else if (marks.menu_choice != choice_) {
      lines.push_back("Entry " + std::to_string(marks.menu_choice) + " of 3 marked.");
    }
    choice_ = marks.menu_choice;
    menu_picture_ = picture;
  }
  if (marks.screen == Marks::Screen::Board) {
    // Whether any cell shows opened or flagged: the first one found will do.
    bool shown = false;
    for (int c = 1; c <= marks.cols && !shown; ++c) {
      for (int r = 1; r <= marks.rows && !shown; ++r) shown = !CellClosed(pixels, marks, c, r);
    }
    // A new board: entered, or every cell closed again (Tab).
    if (entered || marks.cols != cols_ || marks.rows != rows_ || (!shown && cell_shown_)) {
      lines.push_back("A board of " + std::to_string(marks.cols) + " by " + std::to_string(marks.rows) + " cells.");
      cols_ = marks.cols;
      rows_ = marks.rows;
      cursor_col_ = marks.cursor_col;
      cursor_row_ = marks.cursor_row;
      cell_ = CellShows(pixels, marks, cursor_col_, cursor_row_);
      message_.clear();
      ++boards_;
    }
    cell_shown_ = shown;
    const std::string cell = CellShows(pixels, marks, marks.cursor_col, marks.cursor_row);
    const int col = marks.cursor_col;
    const int row = marks.cursor_row;
    if (col != cursor_col_ || row != cursor_row_) {
      lines.push_back(PlaceFirst(col, row) + ": " + cell + ".");
    } else if (cell != cell_) {
      if (cell == "flag") {
        lines.push_back("Flag planted: " + Place(col, row) + ".");
      } else if (cell.starts_with("open, ")) {
        lines.push_back("Opened " + Place(col, row) + ": " + cell.substr(6) + ".");
      } else {
        lines.push_back(PlaceFirst(col, row) + ": " + cell + ".");
      }
    }
    cursor_col_ = marks.cursor_col;
    cursor_row_ = marks.cursor_row;
    cell_ = cell;
    // The end's message, as the game writes it above the board.
    std::string message;
    if (Reads(pixels, 270, 30, "YOU WIN!!!")) message = "YOU WIN!!!";
    if (Reads(pixels, 250, 30, "YOU MUST DIE!!!")) message = "YOU MUST DIE!!!";
    if (!message.empty() && message != message_) lines.push_back(message);
    message_ = message;
  }
  return lines;
}

std::optional<std::string> EndWords::Update(const ScreenWords& words, uint64_t look_ms) {
  std::optional<std::string> said;
  if (words.boards() != board_) {
    board_ = words.boards();
    first_act_ms_.reset();
    ended_ = false;
    if (!shown_.empty()) said = shown_ = "";
  }
  if (words.acted() && !first_act_ms_) first_act_ms_ = look_ms;
  // The message stands until the board is left: said once.
  if (!words.message().empty() && !ended_) {
    ended_ = true;
    if (words.message() == "YOU WIN!!!") {
      shown_ = "You won in " + PlayTime(look_ms - first_act_ms_.value_or(look_ms));
    } else {
      shown_ = "A mine: you lost";
    }
    said = shown_;
  }
  return said;
}

std::string PlayTime(uint64_t ms) {
  const uint64_t tenths = ms / 100;
  const uint64_t seconds = tenths / 10 % 60;
  return std::to_string(tenths / 600) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds) + "." +
         std::to_string(tenths % 10);
}

}  // namespace platform
