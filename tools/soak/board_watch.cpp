// The soak's PlayGame and PlaceMines, which note the board in play. The soak
// compiles the game's game.cpp itself with its PlayGame named
// RealPlayGame and its call of PlaceMines calling WatchedPlaceMines
// (CMakeLists.txt), so the menus reach the game through PlayGame here, and
// each deal its board through WatchedPlaceMines. A changed signature fails
// the build: the game's own game.cpp would be linked too, twice defined.
#include "board_watch.h"

#include <cstdint>

#include "minefield/game.h"

void RealPlayGame(int16_t cols, int16_t rows, int16_t mines);
void WatchedPlaceMines(Board& board);

namespace {
const Board* board_in_play = nullptr;

// Clears the board however the game is left, by an exception too.
struct GameScope {
  GameScope() = default;
  GameScope(const GameScope&) = delete;
  GameScope& operator=(const GameScope&) = delete;
  ~GameScope() { board_in_play = nullptr; }
};
}  // namespace

void PlayGame(int16_t cols, int16_t rows, int16_t mines) {
  const GameScope scope;
  RealPlayGame(cols, rows, mines);
}

// Every deal, the first and each one after Tab, lays the game's own board.
void WatchedPlaceMines(Board& board) {
  board_in_play = &board;
  PlaceMines(board);
}

namespace soak {

const Board* BoardInPlay() { return board_in_play; }

}  // namespace soak
