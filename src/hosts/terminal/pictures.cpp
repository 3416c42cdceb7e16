// The screen as kitty images and sixel bands.
#include "hosts/terminal/pictures.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace platform::terminal {

namespace {

// The kitty protocol's chunks of base64: at most 4096 bytes each.
constexpr size_t kKittyChunk = 4096;

// Text from its parts, appended one by one: GCC 12 warns falsely
// (-Wrestrict) on a literal added before a string, which fails a Release
// build with warnings as errors.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

std::string N(int value) { return std::to_string(value); }

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += two ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The rectangle's pixels scaled, as RGB, compressed with zlib.
std::vector<uint8_t> CompressedRgb(const ScreenPixels& pixels, const Rect& rect, int scale, const Palette& palette) {
  const size_t width = static_cast<size_t>(rect.width) * static_cast<size_t>(scale);
  std::vector<uint8_t> rgb;
  rgb.reserve(width * 3 * static_cast<size_t>(rect.height * scale));
  std::vector<uint8_t> row(width * 3);
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    size_t at = 0;
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const uint32_t colour = PaletteColour(palette, pixels[y][x]);
      for (int i = 0; i < scale; ++i) {
        row[at++] = static_cast<uint8_t>(colour >> 16);
        row[at++] = static_cast<uint8_t>(colour >> 8);
        row[at++] = static_cast<uint8_t>(colour);
      }
    }
    for (int i = 0; i < scale; ++i) rgb.insert(rgb.end(), row.begin(), row.end());
  }
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::runtime_error("cannot compress a picture for the terminal");
  }
  packed.resize(size);
  return packed;
}

// One kitty command with its payload in chunks: the keys go with the
// first; a frame's chunks after it name their action again, without which
// kitty takes them for an image's.
std::string KittyCommand(const std::string& keys, const std::vector<uint8_t>& payload) {
  const std::string data = Base64(payload);
  const std::string again = keys.rfind("a=f,", 0) == 0 ? "a=f," : "";
  std::string out;
  for (size_t at = 0; at == 0 || at < data.size(); at += kKittyChunk) {
    const bool more = at + kKittyChunk < data.size();
    out += "\x1b_G";
    out += at == 0 ? keys + "," : again;
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string MoveTo(int row, int column) { return Cat({"\x1b[", N(row + 1), ";", N(column + 1), "H"}); }

// The part of the rectangle that falls in the drawable window, in screen
// pixels: a window too small cuts the picture off.
Rect Visible(const Layout& layout, const Rect& rect) {
  const int right = std::min(rect.x + rect.width, (layout.width - layout.left) / layout.scale);
  const int bottom = std::min(rect.y + rect.height, (layout.height - layout.top) / layout.scale);
  return {rect.x, rect.y, right - rect.x, bottom - rect.y};
}

}  // namespace

Layout FitPicture(const WindowSize& window, bool sixel) {
  Layout layout;
  if (window.cell_width > 0 && window.cell_height > 0) {
    layout.cell_width = window.cell_width;
    layout.cell_height = window.cell_height;
  }
  layout.width = std::max(1, window.columns) * layout.cell_width;
  layout.height = std::max(1, window.rows - (sixel ? 1 : 0)) * layout.cell_height;
  layout.scale = std::max(1, std::min(layout.width / kScreenWidth, layout.height / kScreenHeight));
  // A sixel picture starts at its cell's corner, up to a cell before the
  // screen's.
  while (sixel && layout.scale > 1 && window.sixel_width > 0 && window.sixel_height > 0 &&
         (kScreenWidth * layout.scale + layout.cell_width > window.sixel_width ||
          kScreenHeight * layout.scale + layout.cell_height > window.sixel_height)) {
    --layout.scale;
  }
  layout.left = std::max(0, (layout.width - kScreenWidth * layout.scale) / 2);
  layout.top = std::max(0, (layout.height - kScreenHeight * layout.scale) / 2);
  return layout;
}

Rect ChangedRect(const ScreenPixels& before, const ScreenPixels& now, const uint8_t* drawn_rows) {
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (drawn_rows != nullptr && drawn_rows[y] == 0) continue;
    const uint8_t* a = before[y];
    const uint8_t* b = now[y];
    int x = 0;
    while (x < kScreenWidth && a[x] == b[x]) ++x;
    if (x == kScreenWidth) continue;
    int last = kScreenWidth - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, x);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::string KittyPicture(const ScreenPixels& pixels, const Layout& layout, uint32_t id, const Palette& palette) {
  const int size_w = kScreenWidth * layout.scale;
  const int size_h = kScreenHeight * layout.scale;
  std::string keys = Cat({"a=T,f=24,o=z,q=2,C=1,p=1,i=", std::to_string(id), ",s=", N(size_w), ",v=", N(size_h),
                          ",X=", N(layout.left % layout.cell_width), ",Y=", N(layout.top % layout.cell_height)});
  // Only the part that fits is shown.
  const Rect seen = Visible(layout, kWholeScreen);
  if (seen.width < kScreenWidth || seen.height < kScreenHeight) {
    keys += Cat({",w=", N(seen.width * layout.scale), ",h=", N(seen.height * layout.scale)});
  }
  return MoveTo(layout.top / layout.cell_height, layout.left / layout.cell_width) +
         KittyCommand(keys, CompressedRgb(pixels, kWholeScreen, layout.scale, palette));
}

namespace {

// A rectangle as edits of the first frame, each in one chunk where it can
// be: kitty (before 0.36) drops a frame's data sent in several chunks, so
// a large rectangle goes as bands small enough for one.
void AppendFrameEdits(std::string& out, const ScreenPixels& pixels, const Layout& layout, const Rect& rect, uint32_t id,
                      const Palette& palette) {
  const std::vector<uint8_t> packed = CompressedRgb(pixels, rect, layout.scale, palette);
  if ((packed.size() + 2) / 3 * 4 > kKittyChunk && rect.height > 1) {
    const int half = rect.height / 2;
    AppendFrameEdits(out, pixels, layout, {rect.x, rect.y, rect.width, half}, id, palette);
    AppendFrameEdits(out, pixels, layout, {rect.x, rect.y + half, rect.width, rect.height - half}, id, palette);
    return;
  }
  const int k = layout.scale;
  out += KittyCommand(Cat({"a=f,r=1,f=24,o=z,q=2,i=", std::to_string(id), ",x=", N(rect.x * k), ",y=", N(rect.y * k),
                           ",s=", N(rect.width * k), ",v=", N(rect.height * k)}),
                      packed);
}

}  // namespace

std::string KittyUpdate(const ScreenPixels& pixels, const Layout& layout, const Rect& rect, uint32_t id,
                        const Palette& palette) {
  std::string out;
  AppendFrameEdits(out, pixels, layout, rect, id, palette);
  // The placement put again where it is, the part shown named: kitty shows
  // an edited first frame only once its image is placed anew.
  const Rect seen = Visible(layout, kWholeScreen);
  return out + MoveTo(layout.top / layout.cell_height, layout.left / layout.cell_width) +
         Cat({"\x1b_Ga=p,p=1,q=2,C=1,i=", std::to_string(id), ",X=", N(layout.left % layout.cell_width),
              ",Y=", N(layout.top % layout.cell_height), ",w=", N(seen.width * layout.scale),
              ",h=", N(seen.height * layout.scale), "\x1b\\"});
}

std::string KittyDelete(uint32_t id) { return Cat({"\x1b_Ga=d,d=I,q=2,i=", std::to_string(id), "\x1b\\"}); }

int SixelPercent(int channel) { return (channel * 100 + 127) / 255; }

std::string SixelPicture(const ScreenPixels& pixels, const Layout& layout, const Rect& wanted, const Palette& palette) {
  const Rect rect = Visible(layout, wanted);
  if (rect.empty()) return {};
  const int k = layout.scale;
  // In the window's pixels: the rectangle, and the cell's corner it starts from.
  const int x0 = layout.left + rect.x * k;
  const int y0 = layout.top + rect.y * k;
  const int x1 = layout.left + (rect.x + rect.width) * k;
  const int y1 = layout.top + (rect.y + rect.height) * k;
  const int column = x0 / layout.cell_width;
  const int row = y0 / layout.cell_height;
  const int ox = column * layout.cell_width;
  const int oy = row * layout.cell_height;
  const int width = x1 - ox;
  const int height = y1 - oy;
  const int picture_right = layout.left + kScreenWidth * k;

  // What the window's pixel (px, py) shows: a colour number, or -1 for one
  // outside the picture, left as it is.
  auto colour_at = [&](int px, int py) -> int {
    if (px < layout.left || px >= picture_right || py < layout.top) return -1;
    const uint8_t c = pixels[(py - layout.top) / k][(px - layout.left) / k];
    return c < 16 ? c : 0;
  };

  std::array<bool, 16> used{};
  for (int y = std::max(oy, layout.top); y < y1; y += k) {
    for (int x = std::max(ox, layout.left); x < x1; x += k) used[static_cast<size_t>(colour_at(x, y))] = true;
  }
  // Pixels left alone where nothing is drawn (P2 = 1); the raster
  // attributes give square pixels and the size.
  std::string out = MoveTo(row, column) + Cat({"\x1bP0;1;0q\"1;1;", N(width), ";", N(height)});
  for (size_t c = 0; c < used.size(); ++c) {
    if (!used[c]) continue;
    const uint32_t rgb = palette.colours[c];
    out +=
        Cat({"#", std::to_string(c), ";2;", N(SixelPercent(static_cast<int>(rgb >> 16))), ";",
             N(SixelPercent(static_cast<int>((rgb >> 8) & 0xFF))), ";", N(SixelPercent(static_cast<int>(rgb & 0xFF)))});
  }
  const auto columns = static_cast<size_t>(width);
  std::array<std::vector<int>, 6> band;
  for (std::vector<int>& line : band) line.resize(columns);
  std::vector<uint8_t> bits(columns);
  for (int top = oy; top < y1; top += 6) {
    std::array<bool, 16> in_band{};
    for (int r = 0; r < 6; ++r) {
      std::vector<int>& line = band[static_cast<size_t>(r)];
      for (size_t x = 0; x < columns; ++x) {
        const int c = top + r < y1 ? colour_at(ox + static_cast<int>(x), top + r) : -1;
        line[x] = c;
        if (c >= 0) in_band[static_cast<size_t>(c)] = true;
      }
    }
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!in_band[static_cast<size_t>(c)]) continue;
      size_t end = 0;  // past the last column with a pixel of this colour
      for (size_t x = 0; x < columns; ++x) {
        uint8_t b = 0;
        for (size_t r = 0; r < band.size(); ++r) {
          if (band[r][x] == c) b = static_cast<uint8_t>(b | (1U << r));
        }
        bits[x] = b;
        if (b != 0) end = x + 1;
      }
      if (!first) out += '$';
      first = false;
      out += '#' + std::to_string(c);
      // Runs of one sixel as a repeat; the empty tail left out.
      for (size_t x = 0; x < end;) {
        size_t run = 1;
        while (x + run < end && bits[x + run] == bits[x]) ++run;
        const char sixel = static_cast<char>(63 + bits[x]);
        if (run > 3) {
          out += '!' + std::to_string(run) + sixel;
        } else {
          out.append(run, sixel);
        }
        x += run;
      }
    }
    if (top + 6 < y1) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace platform::terminal

namespace platform::terminal {

Painter::Painter(Graphics graphics, const WindowSize& window, uint32_t image_id)
    : graphics_(graphics),
      layout_(FitPicture(window, graphics == Graphics::Sixel)),
      id_(image_id),
      last_(std::make_unique<Copy>()) {}

std::string Painter::Show(const ScreenPixels& pixels, const uint8_t* drawn_rows) {
  Rect rect = kWholeScreen;
  if (shown_) {
    rect = ChangedRect(last_->pixels, pixels, drawn_rows);
    if (rect.empty()) return {};
  }
  std::string out;
  if (graphics_ == Graphics::Kitty) {
    out = shown_ ? KittyUpdate(pixels, layout_, rect, id_, *palette_) : KittyPicture(pixels, layout_, id_, *palette_);
  } else if (graphics_ == Graphics::Sixel) {
    out = SixelPicture(pixels, layout_, rect, *palette_);
  }
  std::memcpy(last_->pixels, pixels, sizeof(ScreenPixels));
  shown_ = true;
  return out;
}

std::string Painter::Resize(const WindowSize& window) {
  std::string out = Clear();
  layout_ = FitPicture(window, graphics_ == Graphics::Sixel);
  if (!shown_) return out;
  const ScreenPixels& last = last_->pixels;
  out += graphics_ == Graphics::Kitty ? KittyPicture(last, layout_, id_, *palette_)
                                      : SixelPicture(last, layout_, kWholeScreen, *palette_);
  return out;
}

std::string Painter::Clear() const {
  // The sixel picture is gone with the screen's text; kitty's image is
  // deleted with its data.
  return graphics_ == Graphics::Kitty ? KittyDelete(id_) : std::string("\x1b[H\x1b[2J");
}

}  // namespace platform::terminal
