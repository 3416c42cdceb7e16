#pragma once
// Each level's records over a player's boards, in the order they were
// dealt: played, won, lost, the best time and the best 3BV/s among the wins
// that count, the longest run of wins, the best time without a flag. A board
// that can't be trusted as a record is marked and takes none.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace history {

// One board as the records see it.
struct BoardEntry {
  int level = 0;  // 1 to 3; 0 for another size, which takes no record
  bool won = false;
  bool lost = false;
  bool acted = false;  // a cell was opened or flagged
  uint64_t ms = 0;     // from the first opening or flag to the end
  int three_bv = -1;   // -1: not known
  int flags = 0;
  int wrong_flags = 0;
  bool flags_alone = false;  // won with no cell opened
  bool flags_last = false;   // no cell opened after the first flag
  uint32_t clock = 0;        // the clock reading it was dealt from
  bool continued = false;    // its session went on from another
  std::string when;          // its game's start, as listed
  size_t game = 0;           // where it is listed: its game, its board in it
  size_t board = 0;
};

// Why a board takes no record; none set for one that may.
struct Marks {
  bool flags_alone = false;  // won by flagging, no cell opened
  bool wrong_flags = false;  // won with a flag on a cell without a mine
  bool met_before = false;   // an earlier deal of this level had its clock reading: the same board
  bool continued = false;    // played on from another session
  bool easy = false;         // its 3BV is under the level's limit
  bool any() const { return flags_alone || wrong_flags || met_before || continued || easy; }
};

// Each board's marks, in the order given.
std::vector<Marks> MarkBoards(const std::vector<BoardEntry>& boards);

// A record: its figure, and the board that holds it.
struct Record {
  uint64_t ms = 0;
  double rate = 0;  // 3BV a second
  size_t at = 0;    // index into the boards
};

struct LevelRecords {
  int played = 0;  // boards won, lost, or left or dealt away after a first opening or flag
  int won = 0;
  int lost = 0;
  std::optional<Record> best_time;
  std::optional<Record> best_rate;
  std::optional<Record> best_time_no_flag;  // among wins whose flags came last
  int longest_run = 0;
  std::optional<size_t> run_from;  // the first board of the longest run
  // The win rate in per cent, when a board was played.
  std::optional<double> win_rate() const;
};

// The records of each level, [1] to [3], and [0] for boards of another
// size. A run of wins counts the wins that take a record; a loss, a win that
// takes none, or a board left, dealt away or cut off after a first opening
// or flag breaks it; a board dealt away or left untouched is neither played
// nor breaks a run.
struct AllRecords {
  LevelRecords levels[4];
};
AllRecords LevelsRecords(const std::vector<BoardEntry>& boards, const std::vector<Marks>& marks);

}  // namespace history
