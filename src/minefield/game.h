#pragma once
// One game: dealing, the key loop, winning and losing.
#include <cstdint>

#include "minefield/board.h"

// Covers the screen with 16 x 12 backdrop tiles, column by column.
void TileBackdrop();

// Plays one game of this size; returns after a win, a loss or Esc. After a
// win or a loss the key that ended the final wait is still waiting.
void PlayGame(int16_t cols, int16_t rows, int16_t mines);

// The board of the game under way, null outside a game: lets checks from
// outside the game (the soak) look at it while the game waits for a key.
extern const Board* BoardInPlay;
