// Drawing the board, the cursor frame and cell faces, and opening cells.
#include "minefield/draw.h"

#include "dos/screen.h"
#include "picture/picture.h"

// The character of an opened cell and its colour, from the code as it stands.
// Count-0 cells show "0" whether still 0, pending or swept; a mine never gets
// a face. The count 8 asks for colour 16, one past the sixteen.
static void WriteCellCharacter(const Board& board, int16_t col, int16_t row) {
  const uint8_t code = board.MineGrid[col][row];
  char character[2] = {'0', '\0'};
  uint16_t colour = 8;
  if (code >= 1 && code <= 8) {
    character[0] = static_cast<char>('0' + code);
    colour = static_cast<uint16_t>(code + 8);
  }
  SetColor(colour);
  OutTextXY(static_cast<int16_t>(CellX(board, col) + 6), static_cast<int16_t>(CellY(board, row) + 7), character);
}

void DrawBoard(const Board& board) {
  DrawPicture(0, 0, "PANEL.vlk", 0);
  for (int16_t i = 0; i <= board.cols - 1; ++i) {
    for (int16_t j = 0; j <= board.rows - 1; ++j) {
      DrawPicture(static_cast<int16_t>(board.BoardLeft + 20 * i), static_cast<int16_t>(board.BoardTop + 20 * j),
                  "KLETKA.vlk", 0);
    }
  }
}

void MarkCursor(const Board& board, int16_t col, int16_t row, int16_t on) {
  SetColor(on == 1 ? 4 : 7);
  const int16_t x = CellX(board, col);
  const int16_t y = CellY(board, row);
  Rectangle(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2), static_cast<int16_t>(x + 16),
            static_cast<int16_t>(y + 17));
}

void DrawCellFace(const Board& board, int16_t col, int16_t row) {
  DrawPicture(CellX(board, col), CellY(board, row), "OPCLET.vlk", 0);
  WriteCellCharacter(board, col, row);
}

void OpenAround(Board& board, int16_t c, int16_t r) {
  for (int16_t i = static_cast<int16_t>(c - 1); i <= c + 1; ++i) {
    for (int16_t j = static_cast<int16_t>(r - 1); j <= r + 1; ++j) {
      if (i < 1 || i > board.cols || j < 1 || j > board.rows) continue;
      DrawPicture(CellX(board, i), CellY(board, j), "OPCLET.vlk", 0);
      if (board.MineGrid[i][j] == 0) board.MineGrid[i][j] = CellPending;
      // Set at every cell of the block, so the centre shows "0" when its
      // own turn comes. Flags and open cells in the block are drawn again.
      board.MineGrid[c][r] = CellSwept;
      WriteCellCharacter(board, i, j);
      board.DoneGrid[i][j] = 1;
    }
  }
}

void OpenCell(Board& board) {
  const int16_t col = board.CursorCol;
  const int16_t row = board.CursorRow;
  DrawCellFace(board, col, row);
  board.DoneGrid[col][row] = 1;
  if (board.MineGrid[col][row] == 0) OpenAround(board, col, row);
  MarkCursor(board, col, row, 1);
  // Full scans until one finds no pending cell: a cell that turns pending
  // behind the scan waits for the next one. At least one scan always runs.
  int16_t k = 0;
  do {
    k = 0;
    for (int16_t l = 1; l <= board.cols; ++l) {
      for (int16_t m = 1; m <= board.rows; ++m) {
        if (board.MineGrid[l][m] == CellPending) {
          k = static_cast<int16_t>(k + 1);
          OpenAround(board, l, m);
        }
      }
    }
    MarkCursor(board, col, row, 0);
  } while (k != 0);
  MarkCursor(board, col, row, 0);
}
