#pragma once
// The figures of a player's games, from replaying their sessions on the
// headless host in-process: which boards each game dealt, how each ended
// and how long it took, as the game showed it; nothing else is stored.
#include <cstdint>
#include <string>
#include <vector>

#include "dos/host.h"

namespace history {

enum class BoardEnd : uint8_t { Won, Lost, LeftWithEsc, NewDeal, Unfinished };

// One board dealt, from its deal to its end.
struct Board {
  int level = 0;  // 1 to 3, the level menu's entry; 0 when its size matches none
  BoardEnd end = BoardEnd::Unfinished;
  uint64_t ms = 0;    // from the key that dealt it to the key that ended it
  uint64_t keys = 0;  // keys that came meanwhile
};

// One game: a session replayed.
struct Game {
  std::string path;
  std::string when;   // "2026-12-24 17:20:05", local time
  std::string error;  // the session could not be read: nothing else is set
  platform::ProgramEnd end;
  std::vector<Board> boards;
  uint64_t keys = 0;
  uint64_t ms = 0;              // to the session's last look
  bool other_pictures = false;  // the pictures found now differ from the recorded ones
};

// Replays the session in path with pictures looked for in folders.
Game ReplayGame(const std::string& path, const std::vector<std::string>& folders);
// Replays each of them, the folders set once, so that the pictures read for
// one game are kept for the next.
std::vector<Game> ReplayGames(const std::vector<std::string>& paths, const std::vector<std::string>& folders);

// The list of the games and the figures of each level, as printed.
std::string SummaryText(const std::vector<Game>& games);

}  // namespace history
