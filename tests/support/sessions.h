#pragma once
// Games played on the headless host and recorded as sessions, for the tests
// of what reads them again (the runner, the history).
#include <cstdint>
#include <string>

namespace test_support {

// The game's pictures as the build made them (MINEFIELD_ART_DIR), or "".
std::string ArtDir();

// The keys that flag every cell of the 8 x 8 board, row by row from the top
// left: a win, since a flag counts as resolved.
std::string FlagEveryCell();

// The game played from the key script on the headless host with the clock at
// seed and recorded, each look then made to end 100 ms after the one before,
// as if typed at that pace; started 2026-12-24T10:00:00+0000.
std::string RecordedSession(const std::string& keys, uint32_t seed);

// Whole games, each from the splash to the closing screen.
std::string WonGame();     // the 8 x 8 board won by flagging, then quit
std::string LostGame();    // with seed 39595 the first Space is on a mine; then quit
std::string BreakGame();   // the 30 x 16 board broken off with Ctrl-Break
std::string QuitGame();    // quit from the main menu
std::string TabEscGame();  // a board dealt anew with Tab, the next left with Esc

}  // namespace test_support
