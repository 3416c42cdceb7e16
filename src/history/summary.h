#pragma once
// The figures of a player's games, from replaying their sessions on the
// headless host in-process: which boards each game dealt, how each ended
// and how long it took, as the game showed it; nothing else is stored.
#include <cstdint>
#include <string>
#include <vector>

#include "dos/host.h"
#include "history/records.h"

namespace history {

enum class BoardEnd : uint8_t { Won, Lost, LeftWithEsc, NewDeal, Unfinished };

// One board dealt, from its deal to its end, with its figures: the board
// as the game laid it from the clock reading, and the keys its loop took.
struct Board {
  int level = 0;  // 1 to 3, the level menu's entry; 0 when its size matches none
  BoardEnd end = BoardEnd::Unfinished;
  // From the first key that opened or flagged a cell to the key that ended
  // it (or the last look, when the session ends first); 0 when no key did.
  // For a board of another size, whose cells aren't followed: from its deal.
  uint64_t ms = 0;
  uint64_t keys = 0;       // keys that came meanwhile, from its deal on
  uint32_t clock = 0;      // the clock reading it was dealt from
  int three_bv = -1;       // the board's 3BV; -1 for another size
  bool acted = false;      // a cell was opened or flagged
  int flags = 0;           // flags planted on closed cells
  int wrong_flags = 0;     // of them, on cells without a mine
  int opened = 0;          // cells opened
  bool flags_last = true;  // no cell opened after the first flag: a win without a flag's help
  // Its keys, followed cell by cell, ended the board as the screens showed.
  bool followed = true;
  // Won by flags alone: no cell opened.
  bool flags_alone() const { return end == BoardEnd::Won && opened == 0; }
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
  std::string from;             // the session went on from another game: where from
};

// Replays the session in path with pictures looked for in folders.
Game ReplayGame(const std::string& path, const std::vector<std::string>& folders);
// How the games are replayed; each way gives the same games.
struct ReplayWays {
  // Processes side by side (0: one a core this process may use; 1: this
  // process alone), each replaying every jobs-th session whole and handing
  // its games back. A game that no child handed back is replayed here.
  int jobs = 0;
  // Every picture drawn as it is, not the ones nothing looks at as one
  // pixel (unseen_pictures.h).
  bool draw_all = false;
  // Each board's figures too; without, only how each board ended, as the
  // screens and pictures showed it (for the benchmark of what they cost).
  bool figures = true;
};

// Replays each of them, the folders set once, so that the pictures read for
// one game are kept for the next; the games in the order of the paths.
std::vector<Game> ReplayGames(const std::vector<std::string>& paths, const std::vector<std::string>& folders,
                              const ReplayWays& ways = {});

// The records of each level, then the list of the games with each board's
// figures and marks, as printed; each game's path too when paths.
std::string SummaryText(const std::vector<Game>& games, bool paths = true);
// The same as JSON, one object a line: one a game ("kind":"game", its boards
// within), then one a level ("kind":"level").
std::string SummaryJson(const std::vector<Game>& games);
// The boards of the games in order, as the records take them.
std::vector<BoardEntry> BoardEntries(const std::vector<Game>& games);

}  // namespace history
