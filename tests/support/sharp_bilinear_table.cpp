/*
 * Picks the values out of the table by searching its text for keys, without a JSON parser, so the
 * spacing and the order of the keys matter. The steps come first, then the palette, then each case
 * with its pixels.
 */
#include "support/sharp_bilinear_table.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace test_support {

SharpBilinearTable ReadSharpBilinearTable(std::string& error) {
  SharpBilinearTable table;
  std::ifstream in(MINEFIELD_SHARP_BILINEAR_TABLE);
  if (!in) {
    error = "cannot read " + std::string(MINEFIELD_SHARP_BILINEAR_TABLE);
    return table;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto number_after = [&](const std::string& key, size_t from) {
    const size_t at = text.find("\"" + key + "\": ", from);
    if (at == std::string::npos) {
      // A missing key counts as 0 and reading goes on; only error tells the caller.
      error = "no \"" + key + "\" in the table";
      return 0;
    }
    // The 4 covers two quotes, the colon and the space: for "up" the number starts 6 characters
    // on.
    return std::stoi(text.substr(at + key.size() + 4));
  };
  table.column_step = number_after("column_step", 0);
  table.row_step = number_after("row_step", 0);
  size_t palette = text.find('[', text.find("\"palette\""));
  for (uint32_t& colour : table.palette) {
    palette = text.find('"', palette) + 1;
    colour = static_cast<uint32_t>(std::stoul(text.substr(palette, 6), nullptr, 16));
    // Steps over the six digits and the closing quote, so the next search finds the next colour's
    // opening quote.
    palette += 7;
  }
  for (size_t at = text.find("{\"width\""); at != std::string::npos; at = text.find("{\"width\"", at + 1)) {
    SharpBilinearCase c{number_after("width", at), number_after("height", at), number_after("up", at), {}};
    const size_t end = text.find("]}", at);
    // The 11 is the length of the searched text, so the array's own bracket is skipped and each
    // later one opens a pixel.
    for (size_t p = text.find('[', text.find("\"pixels\": [", at) + 11); p < end; p = text.find('[', p + 1)) {
      int x = 0;
      int y = 0;
      char rgb[7] = {};
      if (std::sscanf(text.c_str() + p, "[%d, %d, \"%6[0-9a-f]\"]", &x, &y, rgb) != 3) {
        error = "a pixel not read: " + text.substr(p, 30);
        return table;
      }
      c.pixels.push_back({x, y, static_cast<uint32_t>(std::stoul(rgb, nullptr, 16))});
    }
    table.cases.push_back(std::move(c));
  }
  // An earlier error is kept, as it says more than this one.
  if (table.cases.empty() && error.empty()) error = "no cases in the table";
  return table;
}

}  // namespace test_support
