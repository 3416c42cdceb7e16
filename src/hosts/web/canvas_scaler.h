#pragma once
// The canvas's pixels for the page's picture box, by the window's rule:
// the screen itself where the box is a whole multiple of it (the browser
// scales it pixel for pixel), else sharp bilinear: the screen made up by
// whole `up` blocks, then sampled bilinearly at the centre of each of the
// box's pixels. Plain C++, so that it is tested on the normal build.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "hosts/sharp_bilinear.h"

namespace platform::web {

// Two 0xAABBGGRR (or any byte order) pixels mixed a byte at a time, the
// second weighing `weight` 256ths, the fraction dropped as the window drops
// it; opaque (the top byte 0xFF).
uint32_t BlendPixels(uint32_t a, uint32_t b, uint32_t weight);

// n colour numbers as the canvas's pixels, by a table of the colours'.
void ToCanvasColours(const uint8_t* colours, size_t n, const uint32_t (&table)[256], uint32_t* out);

class CanvasScaler {
 public:
  // A row's two source rows and the second one's weight in 256ths.
  struct Tap {
    int first, second;
    uint32_t weight;
  };

  CanvasScaler(int source_width, int source_height) : source_width_(source_width), source_height_(source_height) {}

  // A box of width x height pixels at whole multiple `up`; 0 x 0 (or the
  // source's own size) for the source as it is.
  void Resize(int width, int height, int up);
  bool smooth() const { return smooth_; }
  int width() const { return smooth_ ? width_ : source_width_; }
  int height() const { return smooth_ ? height_ : source_height_; }

  // Rows first to last - 1 of `source` (colour numbers, source_width a
  // row, shown as `colours` gives them) are new: the box's rows they reach
  // are made again, and returned as [top, bottom) (top == bottom when
  // none). Only while smooth.
  std::pair<int, int> Scale(const uint8_t* source, const uint32_t (&colours)[256], int first, int last);
  const uint32_t* pixels() const { return pixels_.get(); }

 private:
  // A source row scaled across into `out`.
  void Across(const uint8_t* source, const uint32_t (&colours)[256], int row, uint32_t* out) const;

  int source_width_, source_height_;
  bool smooth_ = false;
  int width_ = 0, height_ = 0, up_ = 0;
  std::vector<SmoothTap> columns_, rows_;
  // Not cleared when made: a box's first frame is made whole.
  std::unique_ptr<uint32_t[]> pixels_;
  // The two source rows scaled across last, and which they are (-1: none).
  std::vector<uint32_t> upper_, lower_;
};

}  // namespace platform::web
