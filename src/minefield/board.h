#pragma once
// One game's board: the cell codes, which cells are resolved, and where the
// board lies on the screen.
#include <cstdint>

inline constexpr int kGridSize = 51;  // indices 0..50: room for boards up to 49 x 49 and their ring

// Cell codes in MineGrid; 0..8 is a safe cell's count of neighbouring mines.
inline constexpr uint8_t CellSwept = 98;    // open count-0 cell whose neighbours are open
inline constexpr uint8_t CellPending = 99;  // open count-0 cell whose neighbours are still to open
inline constexpr uint8_t CellMine = 100;

struct Board {
  int16_t cols;
  int16_t rows;
  int16_t mines;
  uint8_t MineGrid[kGridSize][kGridSize];  // [column][row]
  uint8_t DoneGrid[kGridSize][kGridSize];  // 1 = resolved (opened or flagged)
  int16_t BoardLeft;
  int16_t BoardTop;
  int16_t CursorCol;
  int16_t CursorRow;
};

// The corner of cell (c, r) on the screen; its pictures begin one row below.
inline int16_t CellX(const Board& board, int16_t c) { return static_cast<int16_t>(board.BoardLeft + 20 * (c - 1)); }
inline int16_t CellY(const Board& board, int16_t r) { return static_cast<int16_t>(board.BoardTop + 20 * (r - 1)); }

// Lays a fresh board: clears the play area, marks every cell unresolved,
// reseeds the generator from the clock and lays the mines with their counts.
void PlaceMines(Board& board);
// The number of play-area cells not yet opened or flagged.
int16_t CountUnresolved(const Board& board);
