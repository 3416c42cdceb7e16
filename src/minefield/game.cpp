// One game: the deal, the key loop, the win and the loss.
#include "minefield/game.h"

#include "dos/keyboard.h"
#include "dos/marks.h"
#include "dos/screen.h"
#include "minefield/board.h"
#include "minefield/draw.h"
#include "pc/pc_keys.h"
#include "picture/picture.h"

void TileBackdrop() {
  for (int16_t i = 0; i <= 15; ++i) {
    for (int16_t j = 0; j <= 11; ++j) {
      DrawPicture(static_cast<int16_t>(40 * i), static_cast<int16_t>(40 * j), "bomb.vlk", 0);
    }
  }
}

// A fresh board of the board's size: geometry, mines, the closed cells. The
// cursor goes back to (2, 2) without its frame, which shows at the first
// cursor key.
static void DealBoard(Board& board) {
  board.BoardLeft = static_cast<int16_t>(319 - 10 * board.cols);
  board.BoardTop = static_cast<int16_t>(288 - 10 * board.rows);
  PlaceMines(board);
  DrawBoard(board);
  board.CursorCol = 2;
  board.CursorRow = 2;
}

// The end of a game: keys typed ahead are thrown away, then the game waits
// for a key and leaves it for whoever reads keys next.
static void AwaitKeyAfterMessage() {
  while (KeyPressed()) (void)ReadKey();
  while (!KeyPressed()) {
  }
}

static void LoseGame(const Board& board) {
  SetColor(4);
  OutTextXY(250, 30, "YOU MUST DIE!!!");
  const int16_t x = CellX(board, board.CursorCol);
  const int16_t y = CellY(board, board.CursorRow);
  // Over whatever the cell shows; the other mines stay hidden.
  OutTextXY(static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 7), "*");
  DrawPicture(292, 56, "POPAL.vlk", 0);
  AwaitKeyAfterMessage();
}

// In the colour left current by the last drawing: 7 after an opening, 4
// after a cursor key.
static void WinGame() {
  OutTextXY(270, 30, "YOU WIN!!!");
  AwaitKeyAfterMessage();
}

void PlayGame(int16_t cols, int16_t rows, int16_t mines) {
  // Cleared once so that the ring, which nothing reads, holds known bytes.
  Board board{};
  board.cols = cols;
  board.rows = rows;
  board.mines = mines;
  // Lent to a host that points at cells; nothing here reads it.
  const platform::BoardMarks marks(
      {board.cols, board.rows, board.BoardLeft, board.BoardTop, board.CursorCol, board.CursorRow});
  DealBoard(board);

  uint8_t key = 0;
  do {
    if (CountUnresolved(board) == 0) {
      WinGame();
      return;
    }
    // One byte at a time: an arrow's leading 0 is a key that does nothing,
    // and its code comes in the next pass, so H, P, K and M move too.
    key = ReadKey();
    switch (key) {
      case pc::kTab:
        ClearDevice();
        TileBackdrop();
        DealBoard(board);
        break;
      case pc::kRight:  // and "M"
        MarkCursor(board, board.CursorCol, board.CursorRow, 0);
        if (board.CursorCol < board.cols) board.CursorCol = static_cast<int16_t>(board.CursorCol + 1);
        MarkCursor(board, board.CursorCol, board.CursorRow, 1);
        break;
      case pc::kLeft:  // and "K"
        MarkCursor(board, board.CursorCol, board.CursorRow, 0);
        if (board.CursorCol > 1) board.CursorCol = static_cast<int16_t>(board.CursorCol - 1);
        MarkCursor(board, board.CursorCol, board.CursorRow, 1);
        break;
      case pc::kUp:  // and "H"
        MarkCursor(board, board.CursorCol, board.CursorRow, 0);
        if (board.CursorRow > 1) board.CursorRow = static_cast<int16_t>(board.CursorRow - 1);
        MarkCursor(board, board.CursorCol, board.CursorRow, 1);
        break;
      case pc::kDown:  // and "P"
        MarkCursor(board, board.CursorCol, board.CursorRow, 0);
        if (board.CursorRow < board.rows) board.CursorRow = static_cast<int16_t>(board.CursorRow + 1);
        MarkCursor(board, board.CursorCol, board.CursorRow, 1);
        break;
      case pc::kEnter:  // the flag tests nothing and cannot be taken back
        DrawPicture(CellX(board, board.CursorCol), CellY(board, board.CursorRow), "mina.vlk", 0);
        board.DoneGrid[board.CursorCol][board.CursorRow] = 1;
        break;
      case pc::kSpace:  // a flag does not guard the cell
        if (board.MineGrid[board.CursorCol][board.CursorRow] == CellMine) {
          LoseGame(board);
          return;
        }
        OpenCell(board);
        break;
      default:  // Esc and every other byte: nothing
        break;
    }
  } while (key != pc::kEsc);
}
