#pragma once
// What a terminal shows of the pictures the terminal host sends: the kitty
// graphics protocol's images (sent, edited, placed again, deleted) and sixel
// pictures, painted into the window's pixels as colour numbers of the
// palette the pictures are shown in (the VGA's unless told). The
// cursor moves by CSI H; everything else is passed over.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/vga_palette.h"

namespace terminal_test {

class PictureDecoder {
 public:
  // colours: 0xRRGGBB by colour number, 16 of them.
  PictureDecoder(int width, int height, int cell_width, int cell_height,
                 const uint32_t* colours = platform::kVgaPalette);
  // Reads the bytes; the first thing it can't read is noted in error().
  void Feed(const std::string& bytes);
  // The colour number at the window's pixel; -1 where no picture is.
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return window_[static_cast<size_t>(y * width_ + x)];
  }
  const std::string& error() const { return error_; }
  // Pictures taken away: the kitty images deleted, the sixels erased.
  bool blank() const;

 private:
  struct Image {
    int width = 0, height = 0;
    std::vector<int> pixels;
    int left = 0, top = 0;  // where it is placed, in the window's pixels
    int shown_width = 0, shown_height = 0;
    bool placed = false;
  };
  void Kitty(const std::string& keys, const std::string& payload);
  void Sixel(const std::string& body);
  void PaintImage(const Image& image, int x, int y, int width, int height);
  void Fail(const std::string& why);

  int ColourOf(uint32_t rgb) const;

  int width_, height_, cell_width_, cell_height_;
  const uint32_t* colours_;
  int row_ = 0, column_ = 0;
  std::vector<int> window_;
  std::map<uint32_t, Image> images_;
  // A kitty command whose chunks are still coming.
  std::string kitty_keys_, kitty_payload_;
  std::string error_;
};

}  // namespace terminal_test
