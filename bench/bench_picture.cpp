// The picture loader's cost: the full backdrop (192 tiles of 40 x 40, the
// file opened and read for every tile) and one 20 x 20 cell.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/headless_host.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A 4-bit picture in the layout the loader reads: 54 bytes of headers, a
// 16-entry colour table, then the rows bottom first, each padded to a
// multiple of 4 bytes, with every pixel index in use.
std::vector<uint8_t> Picture4(int width, int height) {
  const size_t row_bytes = (static_cast<size_t>(width) + 7) / 8 * 4;
  std::vector<uint8_t> file(118, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put(file, 10, 118, 4);
  Put(file, 14, 40, 4);
  Put(file, 18, static_cast<uint32_t>(width), 4);
  Put(file, 22, static_cast<uint32_t>(height), 4);
  Put(file, 26, 1, 2);
  Put(file, 28, 4, 2);
  for (size_t i = 0; i < row_bytes * static_cast<size_t>(height); ++i) file.push_back(static_cast<uint8_t>(i * 17));
  Put(file, 2, static_cast<uint32_t>(file.size()), 4);
  return file;
}

// The pictures in a fresh folder, which plain names are looked up in.
class PictureFolder {
 public:
  PictureFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "minefield-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    Write("bomb.vlk", Picture4(40, 40));
    Write("OPCLET.vlk", Picture4(20, 20));
    platform::SetFileFolders({path_.string()});
  }
  ~PictureFolder() {
    platform::SetFileFolders({"."});
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

 private:
  void Write(const char* name, const std::vector<uint8_t>& bytes) const {
    FILE* out = std::fopen((path_ / name).c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
      std::abort();
    }
  }
  std::filesystem::path path_;
};

// Runs body with the graphics screen open on the headless host.
void WithScreen(benchmark::State& state, const std::function<bool()>& body) {
  PictureFolder folder;
  platform::HeadlessHost host({});
  const platform::ProgramEnd end = platform::RunProgram(host, [&] {
    int16_t driver = 9;
    int16_t mode = 2;
    InitGraph(driver, mode, "");
    for (auto _ : state) {
      if (!body()) {
        state.SkipWithError("a picture was not drawn");
        break;
      }
    }
  });
  if (end.status != 0) state.SkipWithError("the program ended with a run-time error");
}

void BM_Backdrop(benchmark::State& state) {
  WithScreen(state, [] {
    bool drawn = true;
    for (int16_t i = 0; i <= 15; ++i) {
      for (int16_t j = 0; j <= 11; ++j) {
        if (DrawPicture(static_cast<int16_t>(40 * i), static_cast<int16_t>(40 * j), "bomb.vlk", 0) != 40) drawn = false;
      }
    }
    benchmark::DoNotOptimize(platform::Screen.pixels[240][320]);
    return drawn;
  });
}
BENCHMARK(BM_Backdrop)->Unit(benchmark::kMillisecond);

void BM_Cell(benchmark::State& state) {
  WithScreen(state, [] {
    const bool drawn = DrawPicture(300, 200, "OPCLET.vlk", 0) == 20;
    benchmark::DoNotOptimize(platform::Screen.pixels[210][310]);
    return drawn;
  });
}
BENCHMARK(BM_Cell)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
