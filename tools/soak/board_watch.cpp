// The wrappers that note the board in play. The names are PlayGame's and
// PlaceMines's linkage names: the link fails on "__real_..." undefined when
// either changes, so the watch cannot go blind without a word.
#include "board_watch.h"

#include <cstdint>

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

// NOLINTBEGIN(bugprone-reserved-identifier): the names the linker's --wrap makes.
extern "C" {
void __real__Z8PlayGamesss(int16_t cols, int16_t rows, int16_t mines);
void __real__Z10PlaceMinesR5Board(Board& board);

void __wrap__Z8PlayGamesss(int16_t cols, int16_t rows, int16_t mines) {
  const GameScope scope;
  __real__Z8PlayGamesss(cols, rows, mines);
}

// Every deal, the first and each one after Tab, lays the game's own board.
void __wrap__Z10PlaceMinesR5Board(Board& board) {
  board_in_play = &board;
  __real__Z10PlaceMinesR5Board(board);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace soak {

const Board* BoardInPlay() { return board_in_play; }

}  // namespace soak
