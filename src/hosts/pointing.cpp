// Presses of a pointer, a finger or a pad as the game's keys.
#include "hosts/pointing.h"

#include <algorithm>

#include "pc/pc_keys.h"

namespace platform {

namespace {

// The arrows carry no character: ch is 0 and the scan code alone tells them apart. Projected
// compares queued keys with these same constants, so a key built differently would leave its marks
// unmoved.
constexpr PcKey kUpKey{0, pc::kUp};
constexpr PcKey kDownKey{0, pc::kDown};
constexpr PcKey kLeftKey{0, pc::kLeft};
constexpr PcKey kRightKey{0, pc::kRight};
constexpr PcKey kSpaceKey{pc::kSpace, pc::kScanSpace};
constexpr PcKey kEnterKey{pc::kEnter, pc::kScanEnter};
constexpr PcKey kTabKey{pc::kTab, pc::kScanTab};
constexpr PcKey kEscKey{pc::kEsc, pc::kScanEsc};

// The menus' entry frames, corners as the menus draw them.
constexpr int kEntryFrames[3][4] = {{230, 120, 410, 150}, {230, 175, 410, 205}, {230, 235, 410, 265}};

// The one test of a look's kind: each value but Block counts as a wait for any key.
bool Reads(KeyWait how) { return how == KeyWait::Block; }

// The arrows from the marked entry to this one, the shorter way round.
void MarkEntry(int from, int to, std::vector<PcKey>& keys) {
  // The second % brings a negative difference into 0..2. From 3 to 1: -2 becomes 1, one Down past
  // the last entry; from 1 to 3: 2, one Up; the same entry gives no arrow.
  const int down = ((to - from) % 3 + 3) % 3;
  if (down == 1) keys.push_back(kDownKey);
  if (down == 2) keys.push_back(kUpKey);
}

// In each pair of loops at most one runs. From column 2, row 2 to column 5, row 1: three Rights,
// then one Up.
void MoveCursor(const Marks& marks, int col, int row, std::vector<PcKey>& keys) {
  for (int c = marks.cursor_col; c < col; ++c) keys.push_back(kRightKey);
  for (int c = marks.cursor_col; c > col; --c) keys.push_back(kLeftKey);
  for (int r = marks.cursor_row; r < row; ++r) keys.push_back(kDownKey);
  for (int r = marks.cursor_row; r > row; --r) keys.push_back(kUpKey);
}

}  // namespace

std::vector<PcKey> PointerKeys(const Marks& marks, KeyWait how, int x, int y, PointerButton button) {
  std::vector<PcKey> keys;
  if (!Reads(how)) {
    keys.push_back(kSpaceKey);
    return keys;
  }
  if (marks.screen == Marks::Screen::Menu) {
    for (int entry = 1; entry <= 3; ++entry) {
      const int* f = kEntryFrames[entry - 1];
      // Edges count as inside. The frames lie apart (150 to 175, 205 to 235), so at most one entry
      // matches and the loop needs no break.
      if (x >= f[0] && x <= f[2] && y >= f[1] && y <= f[3]) {
        MarkEntry(marks.menu_choice, entry, keys);
        keys.push_back(kEnterKey);
      }
    }
  } else if (marks.screen == Marks::Screen::Board) {
    // A cell's pictures cover columns x..x + 19 and rows y + 1..y + 20 of
    // its corner (x, y).
    const int dx = x - marks.left;
    const int dy = y - marks.top - 1;
    // Checked before dividing, since division truncates towards zero: a dx of -5 would otherwise
    // land in column 1.
    if (dx < 0 || dy < 0) return keys;
    // With left 100 and top 60, a press at (145, 81) has dx 45 and dy 20: column 3, row 2. One
    // pixel higher, dy is 19 and the row is 1.
    const int col = dx / 20 + 1;
    const int row = dy / 20 + 1;
    if (col > marks.cols || row > marks.rows) return keys;
    const bool at_cursor = col == marks.cursor_col && row == marks.cursor_row;
    MoveCursor(marks, col, row, keys);
    if (button == PointerButton::Secondary) {
      keys.push_back(kEnterKey);
    } else if (at_cursor) {
      keys.push_back(kSpaceKey);
    }
  }
  return keys;
}

std::vector<PcKey> PadKeys(const Marks& marks, KeyWait how, PadAction action) {
  if (!Reads(how)) return {kSpaceKey};
  const bool board = marks.screen == Marks::Screen::Board;
  switch (action) {
    case PadAction::Up:
      return {kUpKey};
    case PadAction::Down:
      return {kDownKey};
    case PadAction::Left:
      return {kLeftKey};
    case PadAction::Right:
      return {kRightKey};
    case PadAction::Open:
      return {board ? kSpaceKey : kEnterKey};
    case PadAction::Flag:
      // Enter would choose the marked entry in a menu, so a flag gives keys on the board alone.
      if (board) return {kEnterKey};
      return {};
    case PadAction::DealAgain:
      return {kTabKey};
    case PadAction::Back:
      return {kEscKey};
  }
  return {};
}

const PadControl kPadControls[6] = {
    {"d-pad, left stick", "move the cursor or the menu's mark (held: repeats)"},
    {"A (bottom)", "open the cursor's cell; choose the marked entry"},
    {"right shoulder (RB/R1)", "plant a flag (it can't be lifted)"},
    {"Y (top)", "deal a new board (Tab)"},
    {"B (right)", "back (Esc)"},
    {"any button", "where the game waits for a key: the key (Space)"},
};

int PadRepeat::Update(bool held, PadAction direction, uint32_t now_ms) {
  if (!held) {
    held_ = false;
    return 0;
  }
  // A change of direction without a release counts as a new press: it fires at once and waits the
  // full delay again.
  if (!held_ || direction != direction_) {
    held_ = true;
    direction_ = direction;
    next_ms_ = now_ms + kPadRepeatDelayMs;
    return 1;
  }
  // A late call catches up on the repeats it missed. Pressed at 1000, next is 1400; a call at 1650
  // counts 1400, 1520 and 1640, returns 3 and leaves next at 1760.
  int fired = 0;
  // The clock's wrap-around is meant: the difference stays right across it.
  while (static_cast<int32_t>(now_ms - next_ms_) >= 0) {
    ++fired;
    next_ms_ += kPadRepeatEveryMs;
  }
  return fired;
}

int PadRepeat::MsToNext(uint32_t now_ms) const {
  if (!held_) return -1;
  const auto left = static_cast<int32_t>(next_ms_ - now_ms);  // wrap-around meant, as above
  return std::max(0, static_cast<int>(left));
}

// On false, direction is left as it was. Negative y is up, and a tie between the axes goes to the
// horizontal.
bool StickDirection(int x_axis, int y_axis, PadAction& direction) {
  const int ax = x_axis < 0 ? -x_axis : x_axis;
  const int ay = y_axis < 0 ? -y_axis : y_axis;
  if (ax < kStickThreshold && ay < kStickThreshold) return false;
  if (ax >= ay) {
    direction = x_axis < 0 ? PadAction::Left : PadAction::Right;
  } else {
    direction = y_axis < 0 ? PadAction::Up : PadAction::Down;
  }
  return true;
}

Marks PacedKeys::Projected(const Marks& now) const {
  Marks marks = now;
  // Feed drops a queue made for another screen, and keys for a mere wait move no marks, so neither
  // is played forward.
  if (!for_read_ || now.screen != screen_) return marks;
  for (const PcKey& key : keys_) {
    if (marks.screen == Marks::Screen::Menu) {
      // The mark wraps round as MarkEntry assumes, while the board's cursor below stops at the
      // edges.
      if (key == kUpKey) marks.menu_choice = static_cast<int16_t>(marks.menu_choice == 1 ? 3 : marks.menu_choice - 1);
      if (key == kDownKey) marks.menu_choice = static_cast<int16_t>(marks.menu_choice == 3 ? 1 : marks.menu_choice + 1);
      // Enter and Esc leave the menu: what comes next isn't known yet.
      if (key == kEnterKey || key == kEscKey) marks.screen = Marks::Screen::Other;
    } else if (marks.screen == Marks::Screen::Board) {
      if (key == kUpKey && marks.cursor_row > 1) --marks.cursor_row;
      if (key == kDownKey && marks.cursor_row < marks.rows) ++marks.cursor_row;
      if (key == kLeftKey && marks.cursor_col > 1) --marks.cursor_col;
      if (key == kRightKey && marks.cursor_col < marks.cols) ++marks.cursor_col;
      if (key == kTabKey) marks.cursor_col = marks.cursor_row = 2;
      // An opening may end the game; Esc does.
      if (key == kSpaceKey || key == kEscKey) marks.screen = Marks::Screen::Other;
    }
  }
  return marks;
}

void PacedKeys::Add(const std::vector<PcKey>& keys, const Marks& made_for, KeyWait how) {
  if (keys.empty()) return;
  // Only the first press into an empty queue sets what it was made for; later ones join under the
  // same screen and kind of look.
  if (keys_.empty()) {
    screen_ = made_for.screen;
    for_read_ = Reads(how);
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void PacedKeys::Feed(const Marks& now, KeyWait how) {
  if (keys_.empty()) return;
  if (now.screen != screen_ || Reads(how) != for_read_) {
    keys_.clear();
    return;
  }
  size_t fed = 0;
  // Keys that find the buffer full stay queued in order for a later look.
  while (fed < keys_.size() && KeysInBuffer() < kKeyBufferSize) {
    PushKey(keys_[fed].ch, keys_[fed].scan);
    ++fed;
  }
  keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(fed));
}

bool PointerPresses::BeginLook(KeyWait how) {
  // Set even with nothing queued: Click and Pad need the look under way and its kind.
  in_look_ = true;
  look_ = how;
  if (paced_.empty()) return false;
  const size_t before = KeysInBuffer();
  paced_.Feed(CurrentMarks(), how);
  return KeysInBuffer() > before;
}

bool PointerPresses::Press(const std::vector<PcKey>& keys) {
  if (keys.empty() || !in_look_) return false;
  const Marks now = CurrentMarks();
  // Queued before feeding, so that keys from earlier presses go in first.
  paced_.Add(keys, now, look_);
  const size_t before = KeysInBuffer();
  paced_.Feed(now, look_);
  return KeysInBuffer() > before;
}

bool PointerPresses::Click(int x, int y, PointerButton button) {
  if (!in_look_) return false;
  // With the cursor on column 2 and three Rights still queued, a click on column 5 of that row
  // counts as the cursor's own cell and gives Space.
  return Press(PointerKeys(paced_.Projected(CurrentMarks()), look_, x, y, button));
}

bool PointerPresses::Pad(PadAction action) {
  if (!in_look_) return false;
  // PadKeys uses only the screen of the projected marks, not the cursor or the menu's entry.
  return Press(PadKeys(paced_.Projected(CurrentMarks()), look_, action));
}

}  // namespace platform
