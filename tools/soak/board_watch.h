#pragma once
// The soak's look at the board of the game under way, without a pointer in
// the game's interface: the soak builds the game's game.cpp with PlayGame and
// its call of PlaceMines renamed, and its own PlayGame and PlaceMines
// (board_watch.cpp) note the board that the game deals.
#include "minefield/board.h"

namespace soak {

// The board of the game under way, null outside a game.
const Board* BoardInPlay();

}  // namespace soak
