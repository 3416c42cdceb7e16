#include "support/test_support.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "platform/record_file.h"
#include "platform/run.h"

namespace test_support {

RunResult RunHeadless(const std::function<void()>& body, std::string_view keys, uint32_t seed, bool graphics) {
  std::string error;
  auto bursts = platform::ParseKeyScript(keys, error);
  if (!bursts) throw std::invalid_argument(error);
  platform::HeadlessHost host(std::move(*bursts), seed, graphics);
  RunResult result;
  result.end = platform::RunProgram(host, body);
  result.standard_output = host.standard_output();
  return result;
}

RunResult RunWithScreen(const std::function<void()>& body) {
  return RunHeadless([&] {
    int16_t driver = 9;
    int16_t mode = 2;
    InitGraph(driver, mode, "");
    body();
  });
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "minefield-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  platform::SetFileFolders({path_.string()});
}

TempDir::~TempDir() {
  platform::SetFileFolders({"."});
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(path_ / std::string(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test picture");
}

static void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

static void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  Put16(out, at, value & 0xFFFFU);
  Put16(out, at + 2, value >> 16);
}

std::vector<uint8_t> PictureFile(const PictureFields& fields, const std::vector<uint8_t>& pixel_bytes) {
  // An offset far past any real file leaves the pixel bytes after the
  // colour table, where nothing reads them.
  const size_t data_at = fields.data_offset <= (1U << 20) ? fields.data_offset : 118;
  std::vector<uint8_t> file(std::max<size_t>(data_at, 54), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size() + pixel_bytes.size()));
  Put32(file, 10, fields.data_offset);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(fields.width));
  Put32(file, 22, static_cast<uint32_t>(fields.height));
  Put16(file, 26, 1);
  Put16(file, 28, fields.bits_per_pixel);
  file.resize(data_at);
  file.insert(file.end(), pixel_bytes.begin(), pixel_bytes.end());
  return file;
}

static uint8_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  throw std::invalid_argument("picture rows take hexadecimal digits");
}

std::vector<uint8_t> Picture4(const std::vector<std::string>& rows) {
  const size_t width = rows.empty() ? 0 : rows[0].size();
  const size_t row_bytes = (width + 7) / 8 * 4;
  std::vector<uint8_t> data;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    std::vector<uint8_t> stored(row_bytes, 0);
    for (size_t i = 0; i < row->size(); ++i) {
      const uint8_t index = HexDigit((*row)[i]);
      stored[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? index << 4 : index);
    }
    data.insert(data.end(), stored.begin(), stored.end());
  }
  return PictureFile({static_cast<int32_t>(width), static_cast<int32_t>(rows.size())}, data);
}

std::vector<uint8_t> PatternPicture(int width, int height) {
  const size_t size = static_cast<size_t>((width + 7) / 8 * 4) * static_cast<size_t>(height);
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 17);
  return PictureFile({width, height}, data);
}

std::vector<uint8_t> SolidPicture(int width, int height, uint8_t index) {
  const char digit = "0123456789ABCDEF"[index & 15];
  return Picture4(
      std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), digit)));
}

std::string TextRow(int row) {
  std::string text;
  for (int col = 0; col < kTextColumns; ++col) text += static_cast<char>(platform::Console.cells[row][col].ch);
  return text;
}

}  // namespace test_support
