// Each level's records.
#include "history/records.h"

#include <set>
#include <utility>

#include "history/board_figures.h"

namespace history {

// The result matches boards index for index, and boards must come in dealing order, since only a
// repeat of an earlier deal is marked met_before.
std::vector<Marks> MarkBoards(const std::vector<BoardEntry>& boards) {
  std::vector<Marks> marks(boards.size());
  // A pair already here makes emplace report false, so the first deal stays unmarked and later
  // ones are marked.
  std::set<std::pair<int, uint32_t>> dealt;
  for (size_t i = 0; i < boards.size(); ++i) {
    const BoardEntry& b = boards[i];
    Marks& m = marks[i];
    m.flags_alone = b.won && b.flags_alone;
    m.wrong_flags = b.won && b.wrong_flags > 0;
    // The deal depends on the level and the clock reading alone.
    m.met_before = b.level != 0 && !dealt.emplace(b.level, b.clock).second;
    m.continued = b.continued;
    // An unknown 3BV, -1, is never marked easy.
    m.easy = b.three_bv >= 0 && b.three_bv < EasyBoardLimit(b.level);
  }
  return marks;
}

std::optional<double> LevelRecords::win_rate() const {
  if (played == 0) return std::nullopt;
  return 100.0 * won / played;
}

// Needs one Marks for each board, at the same index.
AllRecords LevelsRecords(const std::vector<BoardEntry>& boards, const std::vector<Marks>& marks) {
  AllRecords all;
  int run[4] = {};
  size_t run_start[4] = {};
  for (size_t i = 0; i < boards.size(); ++i) {
    const BoardEntry& b = boards[i];
    if (b.level < 0 || b.level > 3) continue;
    LevelRecords& level = all.levels[b.level];
    const bool counts = b.won || b.lost || b.acted;
    if (!counts) continue;
    ++level.played;
    level.won += b.won ? 1 : 0;
    level.lost += b.lost ? 1 : 0;
    // A time of 0 is refused here, which also keeps the rate's division below from dividing by
    // zero.
    const bool takes = b.won && !marks[i].any() && b.level != 0 && b.three_bv >= 0 && b.ms > 0;
    if (!takes) {
      run[b.level] = 0;
      continue;
    }
    // The count before the increment is 0 only for a run's first win.
    if (run[b.level]++ == 0) run_start[b.level] = i;
    if (run[b.level] > level.longest_run) {
      level.longest_run = run[b.level];
      level.run_from = run_start[b.level];
    }
    // 50 3BV in 20000 ms gives 50 * 1000.0 / 20000 = 2.5 a second.
    const Record record{b.ms, b.three_bv * 1000.0 / static_cast<double>(b.ms), i};
    // Strict comparisons leave a tied record with the earlier board.
    if (!level.best_time || record.ms < level.best_time->ms) level.best_time = record;
    if (!level.best_rate || record.rate > level.best_rate->rate) level.best_rate = record;
    if (b.flags_last && (!level.best_time_no_flag || record.ms < level.best_time_no_flag->ms)) {
      level.best_time_no_flag = record;
    }
  }
  return all;
}

}  // namespace history
