// Makes the game's pictures from the readable sources in art/: each source
// describes one picture (see art/README.md for the language) and is written
// as a 16-colour picture file, 4 bits per pixel, rows bottom-up.
//
//   artgen OUTDIR SOURCE...
//   artgen --icon-files ID OUTDIR SOURCE   the desktop's icons: OUTDIR/hicolor/
//                                          NxN/apps/ID.png and scalable/apps/ID.svg
//   artgen --icon-table FILE SOURCE        the same icon as a C++ table, for the
//                                          window
//
// Any fault in a source stops the tool with "file:line: reason" and status 1,
// so a broken source fails the build instead of leaving a wrong picture.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/font.h"

namespace {

namespace fs = std::filesystem;

// The game's colour names, in the screen's numbering 0..15.
const char* const kColourNames[16] = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light-grey",
    "dark-grey", "light-blue", "light-green", "light-cyan", "light-red", "light-magenta", "yellow", "white"};

// The usual 16-colour palette order of picture files, as red, green, blue;
// file index i shows screen colour i with bits 0 and 2 exchanged.
const uint8_t kFilePalette[16][3] = {{0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
                                     {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
                                     {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
                                     {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};

uint8_t FileIndex(int screen_colour) {
  const auto c = static_cast<unsigned>(screen_colour);
  return static_cast<uint8_t>((c & 0b1010U) | (c & 1U) << 2 | (c & 4U) >> 2);
}

constexpr int kNone = -1;  // a legend entry that leaves the pixel as it is

struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // screen colour numbers, top row first
};

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "artgen: %s: %s\n", where.c_str(), why.c_str());
  std::exit(1);
}

// One statement split into words; a "quoted text" is one word.
std::vector<std::string> Words(const std::string& line, const std::string& where) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '#') {
      break;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) Fail(where, "text without its closing quote");
      words.push_back(line.substr(i, end - i + 1));
      i = end + 1;
    } else {
      const size_t end = line.find_first_of(" \t\r", i);
      words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return words;
}

int Number(const std::string& word, const std::string& where) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != word.size()) Fail(where, "not a number: " + word);
  return value;
}

int Colour(const std::string& word, const std::string& where) {
  for (int c = 0; c < 16; ++c) {
    if (word == kColourNames[c]) return c;
  }
  Fail(where, "not a colour name: " + word);
}

// "N" or "NxM": N times as wide, M times as tall.
void Scale(const std::string& word, int& sx, int& sy, const std::string& where) {
  const size_t x = word.find('x');
  sx = Number(word.substr(0, x), where);
  sy = x == std::string::npos ? sx : Number(word.substr(x + 1), where);
  if (sx < 1 || sy < 1) Fail(where, "a scale is 1 or more");
}

std::string Text(const std::string& word, const std::string& where) {
  if (word.size() < 2 || word.front() != '"') Fail(where, "expected a \"quoted text\"");
  std::string text = word.substr(1, word.size() - 2);
  for (const char ch : text) {
    if (ch < 32 || ch > 126) Fail(where, "text holds a character the font lacks");
  }
  return text;
}

class Painter {
 public:
  Painter(Picture& picture, std::string where) : p_(picture), where_(std::move(where)) {}
  void SetWhere(const std::string& where) { where_ = where; }

  // Shapes are clipped at the picture's edges.
  void Clipped(int x, int y, int colour) {
    if (colour == kNone || x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
    p_.pixels[static_cast<size_t>(y * p_.width + x)] = colour;
  }
  // Text, maps and stamps must lie wholly inside the picture.
  void Exact(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) {
      Fail(where_, "reaches outside the picture at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
    Clipped(x, y, colour);
  }

  void Box(int x, int y, int w, int h, int colour) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) Clipped(i, j, colour);
    }
  }
  void Frame(int x, int y, int w, int h, int colour) {
    Box(x, y, w, 1, colour);
    Box(x, y + h - 1, w, 1, colour);
    Box(x, y, 1, h, colour);
    Box(x + w - 1, y, 1, h, colour);
  }
  void LineTo(int x1, int y1, int x2, int y2, int colour) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int step_x = x1 < x2 ? 1 : -1;
    const int step_y = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Clipped(x1, y1, colour);
      if (x1 == x2 && y1 == y2) break;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x1 += step_x;
      }
      if (twice <= dx) {
        error += dx;
        y1 += step_y;
      }
    }
  }
  void Disc(int cx, int cy, int r, int colour) {
    for (int j = -r; j <= r; ++j) {
      for (int i = -r; i <= r; ++i) {
        if (i * i + j * j <= r * r + r) Clipped(cx + i, cy + j, colour);
      }
    }
  }
  void TextAt(int x, int y, int sx, int sy, int colour, const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) {
      const uint8_t* glyph = kFont8x8[text[k] - 32];
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          if ((glyph[row] & (0x80U >> col)) == 0) continue;
          for (int j = 0; j < sy; ++j) {
            for (int i = 0; i < sx; ++i) {
              Exact(x + (static_cast<int>(k) * 8 + col) * sx + i, y + row * sy + j, colour);
            }
          }
        }
      }
    }
  }
  void Copy(const Picture& from, int x, int y) {
    for (int j = 0; j < from.height; ++j) {
      for (int i = 0; i < from.width; ++i) Exact(x + i, y + j, from.pixels[static_cast<size_t>(j * from.width + i)]);
    }
  }

 private:
  Picture& p_;
  std::string where_;
};

// Reads one source and paints its picture. Coordinates in a source are
// taken relative to its origin (0 0 unless an "origin" statement moves it).
Picture Render(const fs::path& source, int depth) {
  if (depth > 8) Fail(source.string(), "stamps nest too deep");
  std::ifstream in(source);
  if (!in) Fail(source.string(), "cannot be read");
  Picture picture;
  Painter paint(picture, source.string());
  std::map<char, int> legend;
  int origin_x = 0;
  int origin_y = 0;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = source.string() + ":" + std::to_string(number);
    paint.SetWhere(where);
    const auto w = Words(line, where);
    if (w.empty()) continue;
    const std::string& op = w[0];
    auto need = [&](size_t count) {
      if (w.size() != count + 1) Fail(where, op + " takes " + std::to_string(count) + " values");
    };
    auto x = [&](size_t i) { return Number(w[i], where) - origin_x; };
    auto y = [&](size_t i) { return Number(w[i], where) - origin_y; };
    auto n = [&](size_t i) { return Number(w[i], where); };

    if (op == "picture") {
      need(3);
      if (!picture.name.empty()) Fail(where, "a source holds one picture");
      picture.name = w[1];
      picture.width = n(2);
      picture.height = n(3);
      if (picture.width < 1 || picture.height < 1 || picture.width > 640 || picture.height > 480) {
        Fail(where, "a picture is 1x1 to 640x480");
      }
      picture.pixels.assign(static_cast<size_t>(picture.width * picture.height), 0);
      continue;
    }
    if (picture.name.empty()) Fail(where, "the first statement is \"picture NAME WIDTH HEIGHT\"");

    if (op == "origin") {
      need(2);
      origin_x = n(1);
      origin_y = n(2);
    } else if (op == "fill") {
      need(1);
      paint.Box(0, 0, picture.width, picture.height, Colour(w[1], where));
    } else if (op == "box" || op == "frame") {
      need(5);
      const int colour = Colour(w[5], where);
      if (op == "box")
        paint.Box(x(1), y(2), n(3), n(4), colour);
      else
        paint.Frame(x(1), y(2), n(3), n(4), colour);
    } else if (op == "line") {
      need(5);
      paint.LineTo(x(1), y(2), x(3), y(4), Colour(w[5], where));
    } else if (op == "disc") {
      need(4);
      paint.Disc(x(1), y(2), n(3), Colour(w[4], where));
    } else if (op == "text") {
      need(5);
      int sx = 1;
      int sy = 1;
      Scale(w[3], sx, sy, where);
      paint.TextAt(x(1), y(2), sx, sy, Colour(w[4], where), Text(w[5], where));
    } else if (op == "label") {
      // label X Y W H SCALE COLOUR "TEXT": centred in the rectangle.
      need(7);
      int sx = 1;
      int sy = 1;
      Scale(w[5], sx, sy, where);
      const std::string text = Text(w[7], where);
      const int text_w = static_cast<int>(text.size()) * 8 * sx;
      const int text_h = 8 * sy;
      if (text_w > n(3) || text_h > n(4)) Fail(where, "the text is larger than its rectangle");
      paint.TextAt(x(1) + (n(3) - text_w) / 2, y(2) + (n(4) - text_h) / 2, sx, sy, Colour(w[6], where), text);
    } else if (op == "key") {
      need(2);
      if (w[1].size() != 1) Fail(where, "a key is one character");
      legend[w[1][0]] = w[2] == "none" ? kNone : Colour(w[2], where);
    } else if (op == "map") {
      need(2);
      const int left = x(1);
      int row = y(2);
      bool ended = false;
      while (std::getline(in, line)) {
        ++number;
        const std::string map_where = source.string() + ":" + std::to_string(number);
        paint.SetWhere(map_where);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "end") {
          ended = true;
          break;
        }
        for (size_t i = 0; i < line.size(); ++i) {
          const auto key = legend.find(line[i]);
          if (key == legend.end()) Fail(map_where, std::string("no key for '") + line[i] + "'");
          paint.Exact(left + static_cast<int>(i), row, key->second);
        }
        ++row;
      }
      if (!ended) Fail(where, "map without its \"end\"");
    } else if (op == "stamp") {
      need(3);
      const Picture part = Render(source.parent_path() / w[1], depth + 1);
      paint.SetWhere(where);
      paint.Copy(part, x(2), y(3));
    } else {
      Fail(where, "unknown statement " + op);
    }
  }
  if (picture.name.empty()) Fail(source.string(), "holds no picture");
  return picture;
}

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// 14-byte file header, 40-byte information header, 16-entry colour table,
// then the rows from the bottom up, two pixels a byte, each row padded to a
// multiple of 4 bytes.
std::vector<uint8_t> PictureFile(const Picture& p) {
  const auto row_bytes = static_cast<uint32_t>((p.width + 7) / 8 * 4);
  const auto data_size = row_bytes * static_cast<uint32_t>(p.height);
  const uint32_t data_offset = 14 + 40 + 16 * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put(out, data_offset + data_size, 4);
  Put(out, 0, 4);
  Put(out, data_offset, 4);
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(p.width), 4);
  Put(out, static_cast<uint32_t>(p.height), 4);
  Put(out, 1, 2);  // planes
  Put(out, 4, 2);  // bits per pixel
  Put(out, 0, 4);  // no compression
  Put(out, data_size, 4);
  Put(out, 2835, 4);  // 72 dots an inch
  Put(out, 2835, 4);
  Put(out, 16, 4);  // colours used
  Put(out, 0, 4);
  for (const auto& rgb : kFilePalette) {
    out.push_back(rgb[2]);
    out.push_back(rgb[1]);
    out.push_back(rgb[0]);
    out.push_back(0);
  }
  for (int row = p.height - 1; row >= 0; --row) {
    std::vector<uint8_t> stored(row_bytes, 0);
    for (int i = 0; i < p.width; ++i) {
      const uint8_t index = FileIndex(p.pixels[static_cast<size_t>(row * p.width + i)]);
      stored[static_cast<size_t>(i / 2)] |= static_cast<uint8_t>(i % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), stored.begin(), stored.end());
  }
  return out;
}

// The icon's sizes in the desktop's hicolor theme. Each is the source
// scaled by the largest whole multiple that fits, nearest-neighbour, and
// centred on a clear square, so every source pixel stays an even square.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

void WriteIconPng(const Picture& p, int size, const fs::path& path) {
  const int scale = std::max(1, std::min(size / p.width, size / p.height));
  const int left = (size - p.width * scale) / 2;
  const int top = (size - p.height * scale) / 2;
  std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4), 0);
  for (int y = 0; y < p.height * scale; ++y) {
    for (int x = 0; x < p.width * scale; ++x) {
      const auto& rgb = kFilePalette[FileIndex(p.pixels[static_cast<size_t>(y / scale * p.width + x / scale)])];
      uint8_t* out = &rgba[static_cast<size_t>(((top + y) * size + left + x) * 4)];
      out[0] = rgb[0];
      out[1] = rgb[1];
      out[2] = rgb[2];
      out[3] = 255;
    }
  }
  fs::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail(path.string(), "cannot be written");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    Fail(path.string(), "cannot be written as PNG");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<size_t>(y * size * 4)]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) Fail(path.string(), "cannot be written");
}

// The scalable icon: one square a run of same-coloured pixels in a row,
// edges crisp at any size.
void WriteIconSvg(const Picture& p, const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << p.width << "\" height=\"" << p.height
      << "\" viewBox=\"0 0 " << p.width << ' ' << p.height << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width;) {
      const int colour = p.pixels[static_cast<size_t>(y * p.width + x)];
      int run = 1;
      while (x + run < p.width && p.pixels[static_cast<size_t>(y * p.width + x + run)] == colour) ++run;
      const auto& rgb = kFilePalette[FileIndex(colour)];
      char fill[8];
      std::snprintf(fill, sizeof fill, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
      out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run << "\" height=\"1\" fill=\"" << fill
          << "\"/>\n";
      x += run;
    }
  }
  out << "</svg>\n";
  out.close();
  if (!out) Fail(path.string(), "cannot be written");
}

// The icon for the window: its size and its pixels as red, green, blue,
// alpha, top row first.
void WriteIconTable(const Picture& p, const fs::path& path) {
  std::ofstream out(path);
  out << "// Made by artgen from art/icon.art; not to be edited.\n#include <cstdint>\n\n"
      << "namespace platform::sdl {\n\nextern const int kIconWidth = " << p.width
      << ";\nextern const int kIconHeight = " << p.height << ";\nextern const uint8_t kIconRgba[] = {\n";
  for (int y = 0; y < p.height; ++y) {
    out << "   ";
    for (int x = 0; x < p.width; ++x) {
      const auto& rgb = kFilePalette[FileIndex(p.pixels[static_cast<size_t>(y * p.width + x)])];
      out << ' ' << int{rgb[0]} << ", " << int{rgb[1]} << ", " << int{rgb[2]} << ", 255,";
    }
    out << '\n';
  }
  out << "};\n\n}  // namespace platform::sdl\n";
  out.close();
  if (!out) Fail(path.string(), "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--icon-files" && argc == 5) {
    const Picture icon = Render(argv[4], 0);
    const fs::path themes = fs::path(argv[3]) / "hicolor";
    for (const int size : kIconSizes) {
      const std::string side = std::to_string(size);
      WriteIconPng(icon, size, themes / (side + "x" + side) / "apps" / (std::string(argv[2]) + ".png"));
    }
    WriteIconSvg(icon, themes / "scalable" / "apps" / (std::string(argv[2]) + ".svg"));
    return 0;
  }
  if (mode == "--icon-table" && argc == 4) {
    WriteIconTable(Render(argv[3], 0), argv[2]);
    return 0;
  }
  if (argc < 3 || mode.starts_with("--")) {
    std::fprintf(stderr,
                 "usage: artgen OUTDIR SOURCE...\n"
                 "       artgen --icon-files ID OUTDIR SOURCE\n"
                 "       artgen --icon-table FILE SOURCE\n");
    return 2;
  }
  const fs::path out_dir = argv[1];
  std::error_code error;
  fs::create_directories(out_dir, error);
  if (error) Fail(out_dir.string(), error.message());
  for (int i = 2; i < argc; ++i) {
    const Picture picture = Render(argv[i], 0);
    const std::vector<uint8_t> bytes = PictureFile(picture);
    const fs::path out_path = out_dir / picture.name;
    std::ofstream out(out_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) Fail(out_path.string(), "cannot be written");
  }
  return 0;
}
