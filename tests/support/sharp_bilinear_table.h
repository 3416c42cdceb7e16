#pragma once
// The sharp bilinear rule's reference pixels (sharp_bilinear.json, written
// by sharp_bilinear.py): the one table the window's and the page's scalers
// are both held to.
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct SharpBilinearPixel {
  int x, y;
  uint32_t rgb;  // 0xRRGGBB
};

struct SharpBilinearCase {
  int width, height, up;
  std::vector<SharpBilinearPixel> pixels;
};

struct SharpBilinearTable {
  // The source picture: colour (x / column_step + 2 * (y / row_step)) % 16.
  int column_step = 0, row_step = 0;
  uint32_t palette[16] = {};
  std::vector<SharpBilinearCase> cases;
};

// The table, read; an empty error when it was read whole.
SharpBilinearTable ReadSharpBilinearTable(std::string& error);

}  // namespace test_support
