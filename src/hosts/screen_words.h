#pragma once
// What a player reads off the screen, in words, where it changes: for a
// screen reader. Read from the frame a host is handed (the cells' pictures
// and the digits and messages drawn in the game's font) and the marks that
// say where the menu's entry, the board and its cursor are; nothing of the
// game's own state besides. Cells are told apart by the game's own
// pictures (a closed cell light grey inside, an open one dark grey, a flag
// with yellow), so a skin of other colours may read wrongly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos/host.h"

namespace platform {

class ScreenWords {
 public:
  // The lines to say for this frame, shown while the marks stand so: none
  // when nothing a player reads has changed since the frame before.
  std::vector<std::string> Update(const Marks& marks, const Frame& frame);
  // Whether the end's message shows on the board now.
  bool message_shown() const { return !message_.empty(); }
  // The end's message as the game wrote it ("YOU WIN!!!"), or empty.
  const std::string& message() const { return message_; }
  // Boards seen so far: one more at each new board.
  int boards() const { return boards_; }
  // Whether a cell of the board shows opened or flagged.
  bool acted() const { return screen_ == Marks::Screen::Board && cell_shown_; }

 private:
  Marks::Screen screen_ = Marks::Screen::Other;
  int16_t choice_ = 0;
  uint64_t menu_picture_ = 0;  // a digest of the menu's picture above its entries
  int16_t cols_ = 0, rows_ = 0;
  int16_t cursor_col_ = 0, cursor_row_ = 0;
  std::string cell_;         // what the cursor's cell showed
  bool cell_shown_ = false;  // a cell not closed
  std::string message_;
  int boards_ = 0;
  // The screens where a key only ends a wait, told apart by what they show.
  enum class Page : uint8_t { None, Logo, Help, Text };
  Page page_ = Page::None;
  std::vector<std::string> text_lines_;  // the text screen's lines said last
};

// The board's end in a player's words, from what a ScreenWords read: "You
// won in 0:17.5", "A mine: you lost". A win is timed as the kept games'
// figures time a board: from the look that brought the key of the first
// frame showing a cell opened or flagged to the look that brought the key
// of the frame showing the end's message, each look at its moment in the
// session (milliseconds since the run began).
class EndWords {
 public:
  // After `words` read a frame that answers the look at `look_ms`: the
  // words when they change (empty at a new board), else nothing.
  std::optional<std::string> Update(const ScreenWords& words, uint64_t look_ms);

 private:
  int board_ = 0;
  std::optional<uint64_t> first_act_ms_;
  bool ended_ = false;
  std::string shown_;
};

// A board's time as M:SS.s, the hundredths cut off.
std::string PlayTime(uint64_t ms);

// The glyph of the game's font drawn at (x, y) in one colour, among
// `chars`, or 0 for none.
char ReadGlyph(const uint8_t (&pixels)[kScreenHeight][kScreenWidth], int x, int y, const char* chars);

}  // namespace platform
