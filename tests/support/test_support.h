#pragma once
// Helpers for running programs on the headless host and for building small
// picture files in a test.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/console.h"
#include "dos/host.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "picture_file.h"

namespace test_support {

struct RunResult {
  platform::ProgramEnd end;
  std::string standard_output;
};

// Runs body as a whole program on a headless host: the keys come from the
// script, the clock starts at seed.
RunResult RunHeadless(const std::function<void()>& body, std::string_view keys = "", uint32_t seed = 0,
                      bool graphics = true);

// Runs body with the graphics screen open and no keys.
RunResult RunWithScreen(const std::function<void()>& body);

// A fresh folder, made the only folder that plain file names are looked up
// in; removed, and the lookup set back to ".", at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void Write(std::string_view name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// The fields of a picture file that the loader reads, and a file of them
// with its pixel bytes exactly as stored.
using PictureFields = picture_file::Header;
std::vector<uint8_t> PictureFile(const PictureFields& fields, const std::vector<uint8_t>& pixel_bytes);

// A 4-bit picture from rows of hexadecimal digits, one a pixel (picture
// colour indices), top row first; stored bottom-up, each row padded to a
// multiple of 4 bytes.
std::vector<uint8_t> Picture4(const std::vector<std::string>& rows);

// A 4-bit width x height picture whose pixel bytes run through every index.
std::vector<uint8_t> PatternPicture(int width, int height);

// A width x height picture of one picture colour index.
std::vector<uint8_t> SolidPicture(int width, int height, uint8_t index);

// Every picture the game reads into folder, each a small solid block of a
// colour of its own (picture index 8 the splash's bomb, 4 the main menu, 6
// the level menu, 5 the help page, 14 the panel, 7 the cells, 11 the loss),
// so the screen tells which picture shows where.
void WriteSolidArt(const TempDir& folder);

inline uint8_t Pixel(int x, int y) { return platform::Screen.pixels[y][x]; }

// The text screen row as characters, 80 of them.
std::string TextRow(int row);

}  // namespace test_support
