#pragma once
// Drawing the board and opening cells.
#include <cstdint>

#include "minefield/board.h"

void DrawBoard(const Board& board);
// on = 1 draws the cursor frame in colour 4; any other value overdraws it in 7.
void MarkCursor(const Board& board, int16_t col, int16_t row, int16_t on);
void DrawCellFace(const Board& board, int16_t col, int16_t row);
void OpenAround(Board& board, int16_t c, int16_t r);
// The Space action on the cursor cell, which is not a mine.
void OpenCell(Board& board);
