#pragma once
// The soak's look at the board of the game under way, without a pointer in
// the game's interface: the soak's link wraps PlayGame and PlaceMines (the
// linker's --wrap), and the wrappers note the board that the game deals.
#include "minefield/board.h"

namespace soak {

// The board of the game under way, null outside a game.
const Board* BoardInPlay();

}  // namespace soak
