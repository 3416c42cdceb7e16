#pragma once
// One game: dealing, the key loop, winning and losing.
#include <cstdint>

// Covers the screen with 16 x 12 backdrop tiles, column by column.
void TileBackdrop();

// Plays one game of this size; returns after a win, a loss or Esc. After a
// win or a loss the key that ended the final wait is still waiting.
void PlayGame(int16_t cols, int16_t rows, int16_t mines);
