#pragma once
// A board's figures, from the board the game dealt and the key bytes its
// loop took: how hard the board was (its 3BV, the fewest openings that clear
// it) and how it was played (flags, wrong flags, the time from the first
// opening or flag to the end).
#include <cstdint>

#include "minefield/board.h"

namespace history {

// The board the game lays at a deal of this size when the clock reads
// clock: the game's own PlaceMines, handed that reading. The services' host
// and random state are as they were before.
::Board DealtBoard(int16_t cols, int16_t rows, int16_t mines, uint32_t clock);

// The board's 3BV: one for each 8-connected region of cells with no mine
// around (counted with their rim), and one for each numbered cell that no
// such region touches. Reads the play area of a board as dealt (codes 0..8
// and CellMine).
int ThreeBV(const ::Board& dealt);

// The fewest 3BV that a board of this level may have and still count for a
// record (level 1 to 3); the community leaves easier boards out.
int EasyBoardLimit(int level);

// A board in play, as the game's key loop takes the bytes: the cursor, the
// cells opened and flagged. It follows the loop's rules (a flag tests
// nothing and is never lifted; a flag doesn't guard its cell; an opening of
// a cell with no mine around spreads over its region and rim), so that the
// figures say what the game did with each key.
class BoardPlay {
 public:
  enum class State : uint8_t { Going, Won, Lost, Left, DealtAnew };

  explicit BoardPlay(const ::Board& dealt);

  // One byte that the loop read; false once the board has ended (the byte
  // is not the loop's: a drain's or a menu's).
  bool Take(uint8_t byte);

  State state() const { return state_; }
  // Whether an opening or a flag came yet; the time of a board runs from the
  // first of them.
  bool acted() const { return acted_; }
  int flags() const { return flags_; }              // flags planted on closed cells
  int wrong_flags() const { return wrong_flags_; }  // of them, on a cell without a mine
  int opened() const { return opened_; }            // cells opened
  // No cell was opened after the first flag: the flags only marked the
  // mines once the board was cleared. A win needs every mine flagged, so
  // this is what a win without a flag is here.
  bool flags_last() const { return !opened_after_flag_; }
  int three_bv() const { return three_bv_; }

 private:
  bool Resolved(int c, int r) const { return open_[c][r] || flagged_[c][r]; }
  void Open(int c, int r);

  ::Board dealt_;
  bool open_[kGridSize][kGridSize] = {};
  bool flagged_[kGridSize][kGridSize] = {};
  int unresolved_ = 0;
  int col_ = 2;
  int row_ = 2;
  State state_ = State::Going;
  bool acted_ = false;
  int flags_ = 0;
  int wrong_flags_ = 0;
  int opened_ = 0;
  bool opened_after_flag_ = false;
  int three_bv_ = 0;
};

}  // namespace history
