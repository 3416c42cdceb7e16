// The window's icon: the desktop's icon, and never read from a picture file.
#include "hosts/sdl/icon.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"

namespace {

namespace fs = std::filesystem;

// A 16-colour picture's headers for a 2 x 2 picture, with one field
// replaced; the pixels follow.
std::string PictureWith(size_t at, int32_t value) {
  std::vector<uint8_t> bytes(54 + 64 + 8, 0);
  auto put = [&](size_t where, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[where + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, static_cast<uint32_t>(bytes.size()), 4);
  put(10, 54 + 64, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, 4, 2);
  put(46, 16, 4);
  put(at, static_cast<uint32_t>(value), 4);
  return {bytes.begin(), bytes.end()};
}

class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("icon_test_" + std::to_string(getpid()))) {
    fs::create_directories(path_);
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~Folder() {
    fs::current_path(old_);
    fs::remove_all(path_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

 private:
  fs::path path_;
  fs::path old_;
};

// The window opens whatever a picture named like the backdrop holds in the
// current folder: the icon comes from no file.
TEST(SdlIcon, TheWindowOpensWhateverTheBackdropFileHolds) {
  const struct {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"height -2147483648", 22, INT32_MIN},
      {"width -2147483648", 18, INT32_MIN},
      {"height -2", 22, -2},
      {"colour table past the end", 14, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    std::ofstream("bomb.vlk", std::ios::binary) << PictureWith(c.at, c.value);
    platform::sdl::SdlHost host;
    ASSERT_TRUE(host.OpenScreen()) << SDL_GetError();
    host.CloseScreen();
  }
}

// The window's icon shows the desktop's 16 x 16 icon, each pixel a square.
TEST(SdlIcon, TheWindowShowsTheDesktopIcon) {
  const std::string path = std::string(MINEFIELD_ICON_DIR) + "/hicolor/16x16/apps/" + MINEFIELD_APP_ID + ".png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << path;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> desktop(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, desktop.data(), 0, nullptr), 0);
  ASSERT_EQ(image.width, 16U);

  SDL_Surface* icon = platform::sdl::GameIcon();
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->w, icon->h);
  ASSERT_EQ(icon->w % 16, 0);
  const int scale = icon->w / 16;
  int differ = 0;
  for (int y = 0; y < icon->h; ++y) {
    for (int x = 0; x < icon->w; ++x) {
      const uint32_t pixel =
          *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(icon->pixels) + y * icon->pitch + x * 4);
      uint8_t r = 0, g = 0, b = 0, a = 0;
      SDL_GetRGBA(pixel, icon->format, &r, &g, &b, &a);
      const uint8_t* want = &desktop[static_cast<size_t>(((y / scale) * 16 + x / scale) * 4)];
      if (r != want[0] || g != want[1] || b != want[2] || a != want[3]) ++differ;
    }
  }
  SDL_FreeSurface(icon);
  EXPECT_EQ(differ, 0);
}

}  // namespace
