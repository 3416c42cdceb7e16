#pragma once
// The graphics screen as a terminal's pictures: the kitty graphics
// protocol's RGB images, compressed, and sixel bands; each scaled by a
// whole multiple and placed in the terminal's window.
#include <cstdint>
#include <memory>
#include <string>

#include "dos/host.h"
#include "hosts/palettes.h"

namespace platform::terminal {

using ScreenPixels = uint8_t[kScreenHeight][kScreenWidth];

// The terminal's window, in cells and in pixels.
struct WindowSize {
  int columns = 80, rows = 24;
  int cell_width = 0, cell_height = 0;  // 0: not known
  // The largest sixel picture the terminal draws (0: not known).
  int sixel_width = 0, sixel_height = 0;
};

// Where the picture goes: scale times the screen, its top left corner at
// (left, top) in the window's pixels.
struct Layout {
  int scale = 1;
  int left = 0, top = 0;
  int cell_width = 8, cell_height = 16;
  // The window's pixels that may be drawn on: a sixel picture that reached
  // the last row would scroll the terminal.
  int width = kScreenWidth, height = kScreenHeight;
};

// The largest whole multiple that fits, centred; a window too small for
// one screen shows it from the top left, cut off. For sixel the picture
// stays above the last row of cells (below it would scroll the terminal)
// and within the largest sixel picture the terminal draws.
Layout FitPicture(const WindowSize& window, bool sixel);

// A rectangle of the screen, in its pixels.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};
inline constexpr Rect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// The smallest rectangle holding every pixel that differs between the two
// screens, among the rows marked (drawn_rows null: every row).
Rect ChangedRect(const ScreenPixels& before, const ScreenPixels& now, const uint8_t* drawn_rows);

// Each picture shows the colour numbers in the palette given (--palette).
// kitty: the whole screen as image id, shown where the layout says.
std::string KittyPicture(const ScreenPixels& pixels, const Layout& layout, uint32_t id,
                         const Palette& palette = kPalettes[0]);
// kitty: a rectangle of image id drawn anew (its first frame edited).
std::string KittyUpdate(const ScreenPixels& pixels, const Layout& layout, const Rect& rect, uint32_t id,
                        const Palette& palette = kPalettes[0]);
// kitty: image id and its pictures gone.
std::string KittyDelete(uint32_t id);

// sixel: the rectangle of the screen as one sixel picture from the cell
// its top left corner falls in, the pixels around it left alone.
std::string SixelPicture(const ScreenPixels& pixels, const Layout& layout, const Rect& rect,
                         const Palette& palette = kPalettes[0]);

// A sixel colour register's share of 100 of a 0..255 channel, rounded.
int SixelPercent(int channel);

}  // namespace platform::terminal

namespace platform::terminal {

enum class Graphics : uint8_t { None, Kitty, Sixel };

// What the terminal is sent to show the frames: the first whole, then the
// rectangle that changed; a new window size shows the whole frame again.
class Painter {
 public:
  Painter(Graphics graphics, const WindowSize& window, uint32_t image_id = 1);
  Graphics graphics() const { return graphics_; }
  const Layout& layout() const { return layout_; }
  // The colours the frames show from the next one on.
  void set_palette(const Palette& palette) { palette_ = &palette; }
  // The bytes that bring the terminal from the frame shown before to this
  // one; empty when nothing changed.
  std::string Show(const ScreenPixels& pixels, const uint8_t* drawn_rows);
  // The window's new size: the bytes that clear it and show the last
  // frame whole there.
  std::string Resize(const WindowSize& window);
  // The bytes that take the picture away.
  std::string Clear() const;

 private:
  Graphics graphics_;
  Layout layout_;
  uint32_t id_;
  const Palette* palette_ = &kPalettes[0];
  bool shown_ = false;
  struct Copy {
    ScreenPixels pixels;
  };
  std::unique_ptr<Copy> last_;  // the frame shown
};

}  // namespace platform::terminal
