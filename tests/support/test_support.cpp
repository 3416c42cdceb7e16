// Running programs on the headless host, temporary folders and small pictures for the tests.
#include "support/test_support.h"

#include <unistd.h>

#include <stdexcept>

#include "dos/record_file.h"
#include "dos/run.h"
#include "picture_file.h"

namespace test_support {

RunResult RunHeadless(const std::function<void()>& body, std::string_view keys, uint32_t seed, bool graphics) {
  std::string error;
  auto bursts = platform::ParseKeyScript(keys, error);
  // A script that does not parse throws here, before a host is made, so the test fails with the
  // parser's reason.
  if (!bursts) throw std::invalid_argument(error);
  platform::HeadlessHost host(std::move(*bursts), seed, graphics);
  RunResult result;
  result.end = platform::RunProgram(host, body);
  // Taken after the run, so it holds all of the output; the host itself ends with this function.
  result.standard_output = host.standard_output();
  return result;
}

RunResult RunWithScreen(const std::function<void()>& body) {
  return RunHeadless([&] {
    platform::InitGraphVga();
    body();
  });
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "minefield-test-XXXXXX").string();
  // mkdtemp writes the real name over the six X's in place, so the pattern has to be a writable
  // string.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  platform::SetFileFolders({path_.string()});
}

TempDir::~TempDir() {
  // The lookup goes back to ".", not to what it was before: with two of these alive, the end of
  // one also takes the lookup from the other.
  platform::SetFileFolders({"."});
  std::error_code ignored;
  // The error_code form reports a failed removal instead of throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
  if (!picture_file::Write(path_ / std::string(name), bytes)) throw std::runtime_error("cannot write test picture");
}

std::vector<uint8_t> PictureFile(const PictureFields& fields, const std::vector<uint8_t>& pixel_bytes) {
  return picture_file::File(fields, pixel_bytes);
}

static uint8_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  throw std::invalid_argument("picture rows take hexadecimal digits");
}

std::vector<uint8_t> Picture4(const std::vector<std::string>& rows) {
  // The first row sets the width that the others must match; no rows at all make a 0 x 0 picture.
  const size_t width = rows.empty() ? 0 : rows[0].size();
  std::vector<uint8_t> indices;
  for (const std::string& row : rows) {
    if (row.size() != width) throw std::invalid_argument("picture rows differ in length");
    for (const char digit : row) indices.push_back(HexDigit(digit));
  }
  const auto w = static_cast<int32_t>(width);
  const auto h = static_cast<int32_t>(rows.size());
  return PictureFile({w, h}, picture_file::PackRows(w, h, indices));
}

std::vector<uint8_t> PatternPicture(int width, int height) {
  const size_t size = picture_file::RowBytes(width, 4) * static_cast<size_t>(height);
  std::vector<uint8_t> data(size);
  // 17 is 0x11, so bytes 0 to 15 hold the same index in both halves: 0x00, 0x11, up to 0xFF. Then
  // the cast cuts the product: byte 16 is 272, kept as 0x10, and byte 17 is 0x21.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 17);
  return PictureFile({width, height}, data);
}

std::vector<uint8_t> SolidPicture(int width, int height, uint8_t index) {
  // Only the low four bits count, so index 17 gives the digit 1.
  const char digit = "0123456789ABCDEF"[index & 15];
  return Picture4(
      std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), digit)));
}

std::string TextRow(int row) {
  std::string text;
  // The row is used as it comes, counted from 0, so the caller keeps it on the screen.
  for (int col = 0; col < kTextColumns; ++col) text += static_cast<char>(platform::Console.cells[row][col].ch);
  return text;
}

void WriteSolidArt(const TempDir& folder) {
  folder.Write("bomb.vlk", SolidPicture(40, 40, 8));
  folder.Write("kelvarn.vlk", SolidPicture(100, 50, 15));
  // Covers the three entry frames, so a frame not yet drawn shows the picture.
  folder.Write("menu.vlk", SolidPicture(221, 170, 4));
  folder.Write("menu2.vlk", SolidPicture(221, 170, 6));
  folder.Write("help.vlk", SolidPicture(64, 32, 5));
  folder.Write("PANEL.vlk", SolidPicture(640, 20, 14));
  // These three share a colour, so a test cannot tell them apart by their pixels.
  for (const char* cell : {"KLETKA.vlk", "OPCLET.vlk", "mina.vlk"}) folder.Write(cell, SolidPicture(20, 20, 7));
  folder.Write("POPAL.vlk", SolidPicture(20, 20, 11));
}

}  // namespace test_support
