// Laying the mines with their counts, and counting the unresolved cells.
#include "minefield/board.h"

#include <algorithm>
#include <cstring>

#include "dos/random.h"

static_assert(sizeof(Board::MineGrid) == sizeof(Board::DoneGrid), "one grid is copied over the other");

void PlaceMines(Board& board) {
  for (int16_t c = 1; c <= board.cols; ++c) {
    for (int16_t r = 1; r <= board.rows; ++r) board.MineGrid[c][r] = 0;
  }
  // The whole grid goes over DoneGrid in one block; only the play area of it
  // is ever read.
  std::memcpy(board.DoneGrid, board.MineGrid, sizeof board.MineGrid);
  Randomize();
  for (int16_t k = 1; k <= board.mines; ++k) {
    int16_t c = 0;
    int16_t r = 0;
    do {  // a draw that hits a mine is thrown away: both are drawn again
      c = static_cast<int16_t>(Random(static_cast<uint16_t>(board.cols)) + 1);
      r = static_cast<int16_t>(Random(static_cast<uint16_t>(board.rows)) + 1);
    } while (board.MineGrid[c][r] == CellMine);
    board.MineGrid[c][r] = CellMine;
    // No bounds test: the increments next to the edge land on the ring
    // around the play area, which nothing reads.
    for (int16_t i = static_cast<int16_t>(c - 1); i <= c + 1; ++i) {
      for (int16_t j = static_cast<int16_t>(r - 1); j <= r + 1; ++j) {
        board.MineGrid[i][j] = static_cast<uint8_t>(board.MineGrid[i][j] + 1);
        if (board.MineGrid[i][j] == CellMine + 1) board.MineGrid[i][j] = CellMine;
        board.MineGrid[c][r] = CellMine;
      }
    }
  }
}

// Column by column, each column's cells counted at once: the game counts
// after every key, and cell by cell it was a third of a key's time. At most
// 49 x 49 cells, so the count never wraps around in 16 bits.
int16_t CountUnresolved(const Board& board) {
  if (board.rows < 1) return 0;
  int n = 0;
  for (int16_t c = 1; c <= board.cols; ++c) {
    const uint8_t* column = &board.DoneGrid[c][1];
    n += static_cast<int>(std::count(column, column + board.rows, uint8_t{0}));
  }
  return static_cast<int16_t>(n);
}
