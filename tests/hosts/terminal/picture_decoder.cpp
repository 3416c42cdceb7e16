// Reading the terminal host's pictures back into colour numbers.
#include "picture_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "pc/vga_palette.h"

namespace terminal_test {

namespace {

// Splits at the commas, then each part at its first '=': "a=T,f=24" gives a -> T and f -> 24. A
// part without '=' is dropped, and of two parts with the same key the later one holds.
std::map<std::string, std::string> Keys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    const size_t equals = part.find('=');
    if (equals != std::string::npos) keys[part.substr(0, equals)] = part.substr(equals + 1);
  }
  return keys;
}

// A key that is there must hold a number, since std::stoi throws on text; so letter-valued keys
// such as a and o are read from the map directly.
int Number(const std::map<std::string, std::string>& keys, const std::string& name, int otherwise = 0) {
  const auto found = keys.find(name);
  return found == keys.end() ? otherwise : std::stoi(found->second);
}

// Each character adds six bits and a byte goes out as soon as eight are held: "TW" is 19 and 22,
// so 1238 in twelve bits, and 1238 >> 4 is 77, 'M'. Characters outside the alphabet, the '='
// padding among them, are skipped.
std::vector<uint8_t> FromBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

}  // namespace

// The colour number of an RGB triple; -1 for another colour.
int PictureDecoder::ColourOf(uint32_t rgb) const {
  for (int c = 0; c < 16; ++c) {
    if (colours_[c] == rgb) return c;
  }
  return -1;
}

// The palette is kept as a pointer, so the caller's array must outlive the decoder. The window
// starts at -1 throughout, which is what blank() looks for.
PictureDecoder::PictureDecoder(int width, int height, int cell_width, int cell_height, const uint32_t* colours)
    : width_(width),
      height_(height),
      cell_width_(cell_width),
      cell_height_(cell_height),
      colours_(colours),
      window_(static_cast<size_t>(width * height), -1) {}

// Only the first failure is kept, as later ones may merely follow from it. It stops nothing by
// itself: callers that must not go on return right after it.
void PictureDecoder::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
}

bool PictureDecoder::blank() const {
  return std::all_of(window_.begin(), window_.end(), [](int c) { return c < 0; });
}

// The rectangle is in the image's own pixels; it is cut to the part shown, then moved by left and
// top. The check against the window comes before the copying, so an image that reaches out paints
// nothing.
void PictureDecoder::PaintImage(const Image& image, int x0, int y0, int width, int height) {
  const int right = std::min(x0 + width, image.shown_width);
  const int bottom = std::min(y0 + height, image.shown_height);
  if (image.left + right > width_ || image.top + bottom > height_)
    return Fail("a kitty image reaches out of the window");
  for (int y = y0; y < bottom; ++y) {
    const int* from = &image.pixels[static_cast<size_t>(y * image.width)];
    int* to = &window_[static_cast<size_t>((image.top + y) * width_ + image.left)];
    std::copy(from + x0, from + right, to + x0);
  }
}

void PictureDecoder::Kitty(const std::string& key_text, const std::string& payload) {
  const auto keys = Keys(key_text);
  const std::string action = keys.count("a") != 0 ? keys.at("a") : "t";
  const auto id = static_cast<uint32_t>(Number(keys, "i"));
  std::vector<int> pixels;
  const int s = Number(keys, "s");
  const int v = Number(keys, "v");
  if (action == "T" || action == "f") {
    // Pixels are accepted only as 24-bit RGB packed by zlib, for a new image and for an edit
    // alike.
    if (Number(keys, "f") != 24 || keys.count("o") == 0 || keys.at("o") != "z") return Fail("kitty: not zlib RGB");
    const std::vector<uint8_t> packed = FromBase64(payload);
    std::vector<uint8_t> rgb(static_cast<size_t>(s * v * 3));
    // uncompress takes the buffer's room in size and leaves the bytes written there. Too much data
    // fails the call and too little fails the comparison: 10 x 2 pixels must give exactly 60
    // bytes.
    uLongf size = static_cast<uLongf>(rgb.size());
    if (uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || size != rgb.size()) {
      return Fail("kitty: the data is not s x v RGB");
    }
    pixels.resize(rgb.size() / 3);
    uint32_t last_rgb = 0;
    int last = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      const uint32_t value = (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
      // The last value and its number are kept, so a run of equal pixels costs at most one search
      // of the palette.
      if (value != last_rgb) {
        last_rgb = value;
        last = ColourOf(value);
        if (last < 0) return Fail("kitty: a colour that no colour number has");
      }
      pixels[i / 3] = last;
    }
  }
  if (action == "T") {
    Image image;
    image.width = s;
    image.height = v;
    image.pixels = std::move(pixels);
    // The cursor gives the cell and X, Y the pixel inside it: column 7 of 9-pixel cells with X=4
    // puts the left edge at 67.
    image.left = column_ * cell_width_ + Number(keys, "X");
    image.top = row_ * cell_height_ + Number(keys, "Y");
    if (Number(keys, "X") >= cell_width_ || Number(keys, "Y") >= cell_height_) Fail("kitty: an offset past its cell");
    image.shown_width = Number(keys, "w", s);
    image.shown_height = Number(keys, "h", v);
    image.placed = true;
    // An image sent under an id already in use replaces the stored one, and later edits and
    // placements find the new one.
    images_[id] = image;
    PaintImage(images_[id], 0, 0, s, v);
  } else if (action == "f") {
    if (Number(keys, "r") != 1 || images_.count(id) == 0) return Fail("kitty: an edit of no image's first frame");
    Image& image = images_[id];
    const int x0 = Number(keys, "x");
    const int y0 = Number(keys, "y");
    // Checked before the first write, as the loop below indexes the image's pixels without any
    // check of its own.
    if (x0 + s > image.width || y0 + v > image.height) return Fail("kitty: an edit out of its image");
    for (int y = 0; y < v; ++y) {
      for (int x = 0; x < s; ++x) {
        image.pixels[static_cast<size_t>((y0 + y) * image.width + x0 + x)] = pixels[static_cast<size_t>(y * s + x)];
      }
    }
    // The stored image is edited first and then only the edited rectangle is painted, at the place
    // the image already has.
    PaintImage(image, x0, y0, s, v);
  } else if (action == "p") {
    // The image placed again at the cursor: where it was, or a new place.
    if (images_.count(id) == 0) return Fail("kitty: a placement of no image");
    Image& image = images_[id];
    image.left = column_ * cell_width_ + Number(keys, "X");
    image.top = row_ * cell_height_ + Number(keys, "Y");
    image.shown_width = Number(keys, "w", image.width);
    image.shown_height = Number(keys, "h", image.height);
    PaintImage(image, 0, 0, image.width, image.height);
  } else if (action == "d") {
    const auto found = images_.find(id);
    // Deleting an id that isn't held is no error.
    if (found == images_.end()) return;
    const Image& image = found->second;
    for (int y = 0; y < image.shown_height; ++y) {
      for (int x = 0; x < image.shown_width; ++x)
        window_[static_cast<size_t>((image.top + y) * width_ + image.left + x)] = -1;
    }
    // Erased last, because image refers into this map entry.
    images_.erase(found);
  } else if (action != "q") {
    Fail("kitty: an action not expected: " + action);
  }
}

void PictureDecoder::Sixel(const std::string& body) {
  const size_t q = body.find('q');
  if (q == std::string::npos || body.substr(0, q) != "0;1;0") return Fail("sixel: not P2=1 with the aspect given");
  // The registers live for one picture only, so each picture must define the ones it uses; -1
  // marks one not yet set.
  int registers[256];
  std::fill(std::begin(registers), std::end(registers), -1);
  const int left = column_ * cell_width_;
  int x = left;
  int y = row_ * cell_height_;
  int colour = -1;
  bool aspect_given = false;
  // Leaves i on the first byte that is no digit, and gives 0 where there are no digits.
  auto number = [&](size_t& i) {
    int n = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') n = n * 10 + (body[i++] - '0');
    return n;
  };
  auto paint = [&](char sixel, int count) {
    // Six pixels downwards, the lowest bit on top: '?' is 0 and paints none, 'A' is 2 and paints
    // the second, '~' is 63 and paints all six.
    const int bits = sixel - 63;
    for (int k = 0; k < count; ++k, ++x) {
      for (int r = 0; r < 6; ++r) {
        // A clear bit leaves the pixel as it was, so several colours can be laid over the same six
        // rows in turn. Clear bits may also run past the window's edge without a failure.
        if ((bits & (1 << r)) == 0) continue;
        if (x >= width_ || y + r >= height_) return Fail("sixel: a pixel out of the window");
        window_[static_cast<size_t>((y + r) * width_ + x)] = colour;
      }
    }
  };
  for (size_t i = q + 1; i < body.size();) {
    const char c = body[i];
    if (c == '"') {
      ++i;
      aspect_given = number(i) == 1 && body[i] == ';';
      ++i;
      aspect_given = aspect_given && number(i) == 1;
      while (i < body.size() && (body[i] == ';' || (body[i] >= '0' && body[i] <= '9'))) ++i;
    } else if (c == '#') {
      ++i;
      const int n = number(i);
      // With a ';' the register is being defined, as in "#3;2;67;33;0"; without one it is chosen
      // for the sixels that follow. Defining one doesn't choose it.
      if (i < body.size() && body[i] == ';') {
        ++i;
        if (number(i) != 2) return Fail("sixel: a colour not in RGB");
        int percent[3] = {};
        for (int& p : percent) {
          ++i;
          p = number(i);
        }
        // The colour whose channels, rounded to the nearest percent, are
        // these.
        for (int k = 0; k < 16; ++k) {
          // Percents are too coarse to give back the exact channel, so the palette is rounded the
          // same way and compared: 0xAA5500 becomes 67, 33, 0.
          const uint32_t rgb = colours_[k];
          const long want[3] = {std::lround((rgb >> 16) * 100.0 / 255), std::lround(((rgb >> 8) & 255) * 100.0 / 255),
                                std::lround((rgb & 255) * 100.0 / 255)};
          if (want[0] == percent[0] && want[1] == percent[1] && want[2] == percent[2]) registers[n & 255] = k;
        }
        if (registers[n & 255] < 0) return Fail("sixel: a register of no colour of the palette");
      } else {
        colour = registers[n & 255];
        if (colour < 0) return Fail("sixel: a register chosen before it was set");
      }
    } else if (c == '!') {
      ++i;
      const int count = number(i);
      paint(body[i++], count);
    } else if (c >= '?' && c <= '~') {
      paint(c, 1);
      ++i;
    } else if (c == '$') {
      // Back to the left edge on the same six rows, for the next colour's pass; '-' goes on to the
      // six rows below.
      x = left;
      ++i;
    } else if (c == '-') {
      x = left;
      y += 6;
      ++i;
    } else {
      return Fail(std::string("sixel: a byte not expected: ") + c);
    }
  }
  if (!aspect_given) Fail("sixel: square pixels not asked for");
}

// The cursor, the images and a half-received kitty command last from call to call, but a single
// escape sequence must arrive whole within one call.
void PictureDecoder::Feed(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
      ++i;
      continue;
    }
    const char kind = bytes[i + 1];
    if (kind == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      const std::string params = bytes.substr(i + 2, end - i - 2);
      const char final = end < bytes.size() ? bytes[end] : 0;
      if (final == 'H') {
        // Rows and columns count from 1 and default to 1, while the fields count from 0: "5;8"
        // sets row_ 4 and column_ 7, and a bare CSI H sets both to 0.
        int row = 1, column = 1;
        const size_t semicolon = params.find(';');
        if (!params.empty()) row = std::stoi(params.substr(0, semicolon));
        if (semicolon != std::string::npos) column = std::stoi(params.substr(semicolon + 1));
        row_ = row - 1;
        column_ = column - 1;
      } else if (final == 'J' && params == "2") {
        // Only the window's pixels are wiped; the kitty images stay stored and can be placed
        // again.
        std::fill(window_.begin(), window_.end(), -1);
      }
      i = end + 1;
    } else if (kind == '_' || kind == 'P') {
      const size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string::npos) return Fail("a picture's string not ended");
      const std::string body = bytes.substr(i + 2, end - i - 2);
      if (kind == 'P') {
        Sixel(body);
      } else if (!body.empty() && body[0] == 'G') {
        const size_t semicolon = body.find(';');
        const std::string keys = body.substr(1, semicolon == std::string::npos ? std::string::npos : semicolon - 1);
        const std::string payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
        // The keys come with the first chunk; m=1 says more follow.
        const auto chunk_keys = Keys(keys);
        // Only m is read from the later chunks' keys. The base64 is joined before it is decoded,
        // and a command without m is complete at once.
        if (kitty_keys_.empty()) {
          kitty_keys_ = keys;
        }
        kitty_payload_ += payload;
        if (Number(chunk_keys, "m") == 0) {
          Kitty(kitty_keys_, kitty_payload_);
          kitty_keys_.clear();
          kitty_payload_.clear();
        }
      }
      i = end + 2;
    } else {
      i += 2;
    }
  }
}

}  // namespace terminal_test
