// Makes the game's pictures from the readable sources in art/: each source
// describes one picture (see art/README.md for the language) and is written
// as a 16-colour picture file, 4 bits per pixel, rows bottom-up.
//
//   artgen OUTDIR SOURCE...
//   artgen --icon-files ID OUTDIR SOURCE   the desktop's icons: OUTDIR/hicolor/
//                                          NxN/apps/ID.png and scalable/apps/ID.svg
//   artgen --icon-table FILE SOURCE        the same icon as a C++ table, for the
//                                          window
//   artgen --icon-png SIZE FILE SOURCE     one SIZExSIZE icon, for the web page
//   artgen --icon-png-maskable SIZE FILE SOURCE   the same for a launcher that
//                                          cuts its own shape: opaque, the
//                                          picture inside the safe zone
//
// Any fault in a source stops the tool with "file:line: reason" and status 1,
// so a broken source fails the build instead of leaving a wrong picture.
#include <png.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "pc/font.h"
#include "pc/vga_palette.h"
#include "picture_file.h"

namespace {

namespace fs = std::filesystem;

// The game's colour names, in the screen's numbering 0..15.
const char* const kColourNames[16] = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light-grey",
    "dark-grey", "light-blue", "light-green", "light-cyan", "light-red", "light-magenta", "yellow", "white"};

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
  // The screen's own line, drawn on the headless screen in an ink no
  // picture uses and copied into the picture where it lies inside it.
  void LineTo(int x1, int y1, int x2, int y2, int colour) {
    for (const int v : {x1, y1, x2, y2}) {
      if (v < INT16_MIN || v > INT16_MAX) Fail(where_, "a line's end lies too far out");
    }
    constexpr uint8_t kInk = 255;
    ClearDevice();
    SetColor(kInk);
    Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), p_.height - 1);
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), p_.width - 1);
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        if (platform::Screen.pixels[y][x] == kInk) Clipped(x, y, colour);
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

// Rows from the bottom up, two pixels a byte, in the file's colour order.
std::vector<uint8_t> PictureFile(const Picture& p) {
  std::vector<uint8_t> indices;
  indices.reserve(p.pixels.size());
  for (const int colour : p.pixels) indices.push_back(picture_file::IndexOf(static_cast<uint8_t>(colour)));
  return picture_file::File({p.width, p.height}, picture_file::PackRows(p.width, p.height, indices));
}

// A screen colour as red, green and blue, as the window shows it.
std::array<uint8_t, 3> Rgb(int colour) {
  const uint32_t rgb = platform::VgaColour(static_cast<unsigned>(colour));
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

// Lines are drawn by the screen's own Line, so every picture is made on an
// open headless screen.
void OnHeadlessScreen(const std::function<void()>& make) {
  platform::HeadlessHost host({});
  const platform::ProgramEnd end = platform::RunProgram(host, [&] {
    platform::InitGraphVga();
    make();
  });
  if (end.waiting || end.status != 0) Fail("artgen", "the headless screen ended the run early");
}

// The icon's sizes in the desktop's hicolor theme. Each is the source
// scaled by the largest whole multiple that fits, nearest-neighbour, and
// centred on a clear square, so every source pixel stays an even square.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A maskable icon's launcher keeps only the circle of 80 % of its width
// about the centre (the safe zone): the picture goes, by whole multiples,
// into the square that circle holds (0.8 / sqrt 2 of the side, 113/200
// rounded down), on an opaque black square the launcher may cut as it likes.
void WriteIconPng(const Picture& p, int size, const fs::path& path, bool maskable = false) {
  const int room = maskable ? size * 113 / 200 : size;
  const int scale = std::max(1, std::min(room / p.width, room / p.height));
  const int left = (size - p.width * scale) / 2;
  const int top = (size - p.height * scale) / 2;
  std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4), 0);
  if (maskable) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  }
  for (int y = 0; y < p.height * scale; ++y) {
    for (int x = 0; x < p.width * scale; ++x) {
      const auto& rgb = Rgb(p.pixels[static_cast<size_t>(y / scale * p.width + x / scale)]);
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
      const auto& rgb = Rgb(colour);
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
      const auto& rgb = Rgb(p.pixels[static_cast<size_t>(y * p.width + x)]);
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
    OnHeadlessScreen([&] {
      const Picture icon = Render(argv[4], 0);
      const fs::path themes = fs::path(argv[3]) / "hicolor";
      for (const int size : kIconSizes) {
        const std::string side = std::to_string(size);
        WriteIconPng(icon, size, themes / (side + "x" + side) / "apps" / (std::string(argv[2]) + ".png"));
      }
      WriteIconSvg(icon, themes / "scalable" / "apps" / (std::string(argv[2]) + ".svg"));
    });
    return 0;
  }
  if ((mode == "--icon-png" || mode == "--icon-png-maskable") && argc == 5) {
    int size = 0;
    const std::string_view side = argv[2];
    if (std::from_chars(side.data(), side.data() + side.size(), size).ptr != side.data() + side.size() || size < 16 ||
        size > 1024) {
      Fail(argv[2], "is no icon size (16 to 1024)");
    }
    OnHeadlessScreen([&] { WriteIconPng(Render(argv[4], 0), size, argv[3], mode == "--icon-png-maskable"); });
    return 0;
  }
  if (mode == "--icon-table" && argc == 4) {
    OnHeadlessScreen([&] { WriteIconTable(Render(argv[3], 0), argv[2]); });
    return 0;
  }
  if (argc < 3 || mode.starts_with("--")) {
    std::fprintf(stderr,
                 "usage: artgen OUTDIR SOURCE...\n"
                 "       artgen --icon-files ID OUTDIR SOURCE\n"
                 "       artgen --icon-table FILE SOURCE\n"
                 "       artgen --icon-png SIZE FILE SOURCE\n"
                 "       artgen --icon-png-maskable SIZE FILE SOURCE\n");
    return 2;
  }
  const fs::path out_dir = argv[1];
  std::error_code error;
  fs::create_directories(out_dir, error);
  if (error) Fail(out_dir.string(), error.message());
  OnHeadlessScreen([&] {
    for (int i = 2; i < argc; ++i) {
      const Picture picture = Render(argv[i], 0);
      const fs::path out_path = out_dir / picture.name;
      if (!picture_file::Write(out_path, PictureFile(picture))) Fail(out_path.string(), "cannot be written");
    }
  });
  return 0;
}
