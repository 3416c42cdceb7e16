#pragma once
// Shared by the drawing and game tests: pictures of one colour each, boards
// laid by hand or from a seed, reading cells and texts back off the screen,
// and an independent model of what an opening uncovers.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "minefield/board.h"
#include "minefield/game.h"
#include "pc/font.h"
#include "picture/picture.h"
#include "picture_file.h"
#include "support/test_support.h"

namespace play {

// Screen colours of the test pictures, none a digit or frame colour.
inline constexpr uint8_t kBackdrop = 1;
inline constexpr uint8_t kTileMark = 14;  // top-left pixel of each backdrop tile
inline constexpr uint8_t kPanel = 15;
inline constexpr uint8_t kClosed = 2;
inline constexpr uint8_t kOpen = 3;
inline constexpr uint8_t kFlag = 6;
inline constexpr uint8_t kBurnt = 5;

// The picture index that the loader turns into this screen colour.
inline uint8_t IndexFor(uint8_t colour) { return picture_file::IndexOf(colour); }

inline std::vector<uint8_t> Solid(int w, int h, uint8_t colour) {
  return test_support::SolidPicture(w, h, IndexFor(colour));
}

// Every picture the game draws, each of its own colour.
struct Art {
  test_support::TempDir dir;
  Art() {
    std::vector<std::string> tile(40, std::string(40, "0123456789ABCDEF"[IndexFor(kBackdrop)]));
    tile[0][0] = "0123456789ABCDEF"[IndexFor(kTileMark)];
    dir.Write("bomb.vlk", test_support::Picture4(tile));
    dir.Write("PANEL.vlk", Solid(640, 56, kPanel));
    dir.Write("KLETKA.vlk", Solid(20, 20, kClosed));
    dir.Write("OPCLET.vlk", Solid(20, 20, kOpen));
    dir.Write("mina.vlk", Solid(20, 20, kFlag));
    dir.Write("POPAL.vlk", Solid(16, 8, kBurnt));
  }
};

using Cell = std::pair<int, int>;  // column, row
using Cells = std::set<Cell>;

inline void SetGeometry(Board& board) {
  board.BoardLeft = static_cast<int16_t>(319 - 10 * board.cols);
  board.BoardTop = static_cast<int16_t>(288 - 10 * board.rows);
}

// A board with these mines and the counts worked out here; geometry as dealt.
inline Board LayBoard(int cols, int rows, const Cells& mines, Cell cursor = {2, 2}) {
  Board board{};
  board.cols = static_cast<int16_t>(cols);
  board.rows = static_cast<int16_t>(rows);
  board.mines = static_cast<int16_t>(mines.size());
  for (int c = 1; c <= cols; ++c) {
    for (int r = 1; r <= rows; ++r) {
      uint8_t n = 0;
      for (int i = c - 1; i <= c + 1; ++i) {
        for (int j = r - 1; j <= r + 1; ++j) n = static_cast<uint8_t>(n + mines.count({i, j}));
      }
      board.MineGrid[c][r] = mines.count({c, r}) != 0 ? CellMine : n;
    }
  }
  SetGeometry(board);
  board.CursorCol = static_cast<int16_t>(cursor.first);
  board.CursorRow = static_cast<int16_t>(cursor.second);
  return board;
}

// The board a game deals when the clock reads seed.
inline Board Deal(int cols, int rows, int mines, uint32_t seed) {
  Board board{};
  board.cols = static_cast<int16_t>(cols);
  board.rows = static_cast<int16_t>(rows);
  board.mines = static_cast<int16_t>(mines);
  test_support::RunHeadless([&] { PlaceMines(board); }, "", seed);
  SetGeometry(board);
  board.CursorCol = 2;
  board.CursorRow = 2;
  return board;
}

// A board to deal for a table of cases: its size, mines and clock value.
struct DealCase {
  int16_t cols, rows, mines;
  uint32_t seed;
};

// A deal's case by name: "8x8_10Mines_Seed1".
inline std::string DealName(const ::testing::TestParamInfo<DealCase>& info) {
  const DealCase& c = info.param;
  return std::to_string(c.cols) + "x" + std::to_string(c.rows) + "_" + std::to_string(c.mines) + "Mines_Seed" +
         std::to_string(c.seed);
}

// The first clock value from 1 on whose board satisfies pred.
inline uint32_t FindSeed(int cols, int rows, int mines, const std::function<bool(uint32_t, const Board&)>& pred) {
  for (uint32_t seed = 1; seed < 5000; ++seed) {
    if (pred(seed, Deal(cols, rows, mines, seed))) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 0;
}

inline int CornerX(const Board& b, int c) { return b.BoardLeft + 20 * (c - 1); }
inline int CornerY(const Board& b, int r) { return b.BoardTop + 20 * (r - 1); }

// True when text shows at (x, y) in this colour: every glyph pixel has it and
// no other pixel of the character boxes does.
inline bool TextShown(int x, int y, std::string_view text, uint8_t colour) {
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t* glyph = kFont8x8[static_cast<unsigned char>(text[k]) - 32];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const bool set = (glyph[row] & (0x80U >> col)) != 0;
        if ((test_support::Pixel(x + static_cast<int>(k) * 8 + col, y + row) == colour) != set) return false;
      }
    }
  }
  return true;
}

// What a player sees on a cell: "closed", "flag", an open face as
// "digit:colour" (as "3:11"), or "?" for anything else. The frame is not
// looked at; a flag is known by the corner pixel, outside the frame.
inline std::string Seen(const Board& b, int c, int r) {
  const int x = CornerX(b, c);
  const int y = CornerY(b, r);
  const uint8_t corner = test_support::Pixel(x + 1, y + 1);
  if (corner == kClosed && test_support::Pixel(x + 10, y + 10) == kClosed) return "closed";
  if (corner == kFlag && test_support::Pixel(x + 10, y + 10) == kFlag) return "flag";
  if (corner != kOpen) return "?";
  int ink = -1;  // the first pixel of the character box that is not the picture
  for (int j = y + 7; j <= y + 14 && ink < 0; ++j) {
    for (int i = x + 6; i <= x + 13 && ink < 0; ++i) {
      if (test_support::Pixel(i, j) != kOpen) ink = test_support::Pixel(i, j);
    }
  }
  if (ink < 0) return "?";
  for (char digit = '0'; digit <= '8'; ++digit) {
    if (TextShown(x + 6, y + 7, std::string(1, digit), static_cast<uint8_t>(ink))) {
      return std::string(1, digit) + ":" + std::to_string(ink);
    }
  }
  return "?";
}

// The colour of the whole cursor frame of a cell, or -1 when its outline is
// not all one colour.
inline int FrameColour(const Board& b, int c, int r) {
  const int x = CornerX(b, c);
  const int y = CornerY(b, r);
  const uint8_t colour = test_support::Pixel(x + 2, y + 2);
  for (int i = x + 2; i <= x + 16; ++i) {
    if (test_support::Pixel(i, y + 2) != colour || test_support::Pixel(i, y + 17) != colour) return -1;
  }
  for (int j = y + 2; j <= y + 17; ++j) {
    if (test_support::Pixel(x + 2, j) != colour || test_support::Pixel(x + 16, j) != colour) return -1;
  }
  return colour;
}

// The face a cell of this code shows.
inline std::string FaceOf(uint8_t code) {
  if (code >= 1 && code <= 8) return std::to_string(code) + ":" + std::to_string(code == 8 ? 16 : code + 8);
  return "0:8";
}

// What Space on (c, r) should uncover: a counted cell alone, or a count-0
// cell's whole 8-connected region of count-0 cells with all its neighbours.
inline Cells Uncovered(const Board& b, Cell start) {
  Cells open;
  std::vector<Cell> todo{start};
  open.insert(start);
  while (!todo.empty()) {
    const auto [c, r] = todo.back();
    todo.pop_back();
    if (b.MineGrid[c][r] != 0) continue;
    for (int i = c - 1; i <= c + 1; ++i) {
      for (int j = r - 1; j <= r + 1; ++j) {
        if (i >= 1 && i <= b.cols && j >= 1 && j <= b.rows && open.insert({i, j}).second) todo.push_back({i, j});
      }
    }
  }
  return open;
}

// Cursor keys from one cell to another, columns first.
inline std::string Path(Cell from, Cell to) {
  std::string keys;
  for (int c = from.first; c < to.first; ++c) keys += " Right";
  for (int c = from.first; c > to.first; --c) keys += " Left";
  for (int r = from.second; r < to.second; ++r) keys += " Down";
  for (int r = from.second; r > to.second; --r) keys += " Up";
  return keys;
}

// Flags every cell but those in skip, from the starting cursor (2, 2), going
// down one column and up the next; ends at the last cell visited.
inline std::string FlagAll(int cols, int rows, const Cells& skip, Cell& at) {
  std::string keys = Path({2, 2}, {1, 1});
  at = {1, 1};
  for (int c = 1; c <= cols; ++c) {
    for (int k = 0; k < rows; ++k) {
      const int r = c % 2 == 1 ? 1 + k : rows - k;
      keys += Path(at, {c, r});
      at = {c, r};
      if (skip.count(at) == 0) keys += " Enter";
    }
  }
  return keys;
}

inline std::function<void()> Game(int16_t cols, int16_t rows, int16_t mines, std::function<void()> after = {}) {
  return [=] {
    platform::InitGraphVga();
    TileBackdrop();
    PlayGame(cols, rows, mines);
    if (after) after();
  };
}

}  // namespace play
