#pragma once
// The game's marks a host may look at (CurrentMarks in host.h): while a menu
// or a board lives, it lends its own values here, read and never written.
#include <cstdint>

#include "dos/host.h"

namespace platform {

// While it lives, the menus' marked entry is this choice variable.
class MenuMarks {
 public:
  explicit MenuMarks(const int16_t& choice);
  ~MenuMarks();
  MenuMarks(const MenuMarks&) = delete;
  MenuMarks& operator=(const MenuMarks&) = delete;
};

// While it lives, a board is under way: its size, corner and cursor are
// these values.
struct BoardFields {
  const int16_t& cols;
  const int16_t& rows;
  const int16_t& left;
  const int16_t& top;
  const int16_t& cursor_col;
  const int16_t& cursor_row;
};
class BoardMarks {
 public:
  explicit BoardMarks(const BoardFields& fields);
  ~BoardMarks();
  BoardMarks(const BoardMarks&) = delete;
  BoardMarks& operator=(const BoardMarks&) = delete;

 private:
  BoardFields fields_;
};

}  // namespace platform
