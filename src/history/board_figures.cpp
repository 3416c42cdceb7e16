// A board's 3BV and the play on it.
#include "history/board_figures.h"

#include <vector>

#include "dos/host.h"
#include "dos/random.h"
#include "pc/pc_keys.h"

namespace history {

namespace {

// Answers the one clock reading that a deal takes; PlaceMines asks the host
// for nothing else.
class DealClock : public platform::Host {
 public:
  explicit DealClock(uint32_t clock) : clock_(clock) {}
  bool OpenScreen() override { return false; }
  void CloseScreen() override {}
  void ShowFrame(const platform::Frame&) override {}
  bool WaitForKeys(platform::KeyWait) override { return false; }
  uint32_t ClockHundredths() override { return clock_; }
  void WriteStandardOutput(std::string_view) override {}
  void Finish(const platform::ProgramEnd&, const platform::Frame&) override {}

 private:
  uint32_t clock_;
};

bool InPlay(const ::Board& board, int c, int r) { return c >= 1 && c <= board.cols && r >= 1 && r <= board.rows; }

}  // namespace

::Board DealtBoard(int16_t cols, int16_t rows, int16_t mines, uint32_t clock) {
  platform::Host* const host = platform::CurrentHostIfAny();
  const uint32_t seed = RandSeed;
  DealClock deal(clock);
  platform::SetCurrentHost(&deal);
  ::Board board{};
  board.cols = cols;
  board.rows = rows;
  board.mines = mines;
  PlaceMines(board);
  platform::SetCurrentHost(host);
  RandSeed = seed;
  return board;
}

int ThreeBV(const ::Board& dealt) {
  // A flood over the cells with no mine around, from the top left; what it
  // reaches, with its rim, is one opening.
  bool seen[kGridSize][kGridSize] = {};
  int count = 0;
  std::vector<std::pair<int, int>> todo;
  for (int c = 1; c <= dealt.cols; ++c) {
    for (int r = 1; r <= dealt.rows; ++r) {
      if (dealt.MineGrid[c][r] != 0 || seen[c][r]) continue;
      ++count;
      seen[c][r] = true;
      todo.assign(1, {c, r});
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (int i = x - 1; i <= x + 1; ++i) {
          for (int j = y - 1; j <= y + 1; ++j) {
            if (!InPlay(dealt, i, j) || seen[i][j]) continue;
            seen[i][j] = true;  // the rim too: it opens with the region
            if (dealt.MineGrid[i][j] == 0) todo.emplace_back(i, j);
          }
        }
      }
    }
  }
  for (int c = 1; c <= dealt.cols; ++c) {
    for (int r = 1; r <= dealt.rows; ++r) count += !seen[c][r] && dealt.MineGrid[c][r] != CellMine ? 1 : 0;
  }
  return count;
}

int EasyBoardLimit(int level) {
  constexpr int kLimits[] = {2, 30, 100};
  return level >= 1 && level <= 3 ? kLimits[level - 1] : 0;
}

BoardPlay::BoardPlay(const ::Board& dealt) : dealt_(dealt), three_bv_(ThreeBV(dealt)) {
  unresolved_ = dealt.cols * dealt.rows;
}

void BoardPlay::Open(int c, int r) {
  // The game opens the cell, then around every cell with no mine around that
  // the opening reaches: a flagged one too, its flag gone.
  std::vector<std::pair<int, int>> todo = {{c, r}};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (open_[x][y]) continue;
    if (!flagged_[x][y]) --unresolved_;
    opened_after_flag_ |= flags_ > 0;
    open_[x][y] = true;
    flagged_[x][y] = false;
    ++opened_;
    if (dealt_.MineGrid[x][y] != 0) continue;
    for (int i = x - 1; i <= x + 1; ++i) {
      for (int j = y - 1; j <= y + 1; ++j) {
        if (InPlay(dealt_, i, j) && !open_[i][j]) todo.emplace_back(i, j);
      }
    }
  }
}

bool BoardPlay::Take(uint8_t byte) {
  if (state_ != State::Going) return false;
  switch (byte) {
    case pc::kTab:
      state_ = State::DealtAnew;
      break;
    case pc::kEsc:
      state_ = State::Left;
      break;
    case pc::kRight:
      col_ += col_ < dealt_.cols ? 1 : 0;
      break;
    case pc::kLeft:
      col_ -= col_ > 1 ? 1 : 0;
      break;
    case pc::kUp:
      row_ -= row_ > 1 ? 1 : 0;
      break;
    case pc::kDown:
      row_ += row_ < dealt_.rows ? 1 : 0;
      break;
    case pc::kEnter:
      // A flag over an open cell resolves nothing and hides only what was
      // seen: it is not counted.
      acted_ = true;
      if (!Resolved(col_, row_)) {
        flagged_[col_][row_] = true;
        --unresolved_;
        ++flags_;
        wrong_flags_ += dealt_.MineGrid[col_][row_] != CellMine ? 1 : 0;
      }
      break;
    case pc::kSpace:
      acted_ = true;
      if (dealt_.MineGrid[col_][row_] == CellMine) {
        state_ = State::Lost;
      } else {
        Open(col_, row_);
      }
      break;
    default:
      break;
  }
  if (state_ == State::Going && unresolved_ == 0) state_ = State::Won;
  return true;
}

}  // namespace history
