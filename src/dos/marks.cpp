// What CurrentMarks reads: the values the menu or the board under way lent.
#include "dos/marks.h"

namespace platform {

namespace {
// The one menu and the one board that may live at a time; a board lives
// inside the level menu's call, after its marks are gone.
const int16_t* LentChoice = nullptr;
const BoardFields* LentBoard = nullptr;
}  // namespace

MenuMarks::MenuMarks(const int16_t& choice) { LentChoice = &choice; }
MenuMarks::~MenuMarks() { LentChoice = nullptr; }

BoardMarks::BoardMarks(const BoardFields& fields) : fields_(fields) { LentBoard = &fields_; }
BoardMarks::~BoardMarks() { LentBoard = nullptr; }

Marks CurrentMarks() {
  Marks marks;
  if (LentBoard != nullptr) {
    const BoardFields& b = *LentBoard;
    marks.screen = Marks::Screen::Board;
    marks.cols = b.cols;
    marks.rows = b.rows;
    marks.left = b.left;
    marks.top = b.top;
    marks.cursor_col = b.cursor_col;
    marks.cursor_row = b.cursor_row;
  } else if (LentChoice != nullptr) {
    marks.screen = Marks::Screen::Menu;
    marks.menu_choice = *LentChoice;
  }
  return marks;
}

}  // namespace platform
