// Fuzzes the picture loader: the input is written as a picture file and
// drawn at a few places, with and without transparency, each time as a whole
// program on the headless host. A run that ends with a run-time error (a
// read past the end is error 100) is a normal outcome; a crash, a sanitizer
// report, a file left open or a result the loader cannot give is a fault.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "picture/picture.h"
#include "platform/headless_host.h"
#include "platform/record_file.h"
#include "platform/run.h"
#include "platform/screen.h"

namespace {

// One folder per process, reused by every input; removed at exit.
struct FuzzFolder {
  std::string path;
  FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "minefield-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
    platform::SetFileFolders({path});
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

void WritePicture(const std::string& path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || (size > 0 && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

// The lowest free file descriptor: it moves when a run leaves a file open.
int LowestFreeDescriptor() {
  const int fd = dup(0);
  if (fd >= 0) close(fd);
  return fd;
}

struct Place {
  int16_t x, y;
  uint8_t transparent;
};

// Ordinary places, the screen's edges, and coordinates where screen x and
// screen y wrap around in 16 bits.
constexpr Place kPlaces[] = {{0, 0, 0},     {123, 60, 1},    {-7, -3, 1},       {620, 440, 0},
                             {639, 479, 2}, {32760, 100, 1}, {-32768, 32767, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  WritePicture(folder.path + "/fuzz.vlk", data, size);
  const int free_descriptor = LowestFreeDescriptor();

  const bool short_header = size < 30;
  const bool four_bits = !short_header && (data[28] | data[29] << 8) == 4;
  const auto height = static_cast<int16_t>(short_header ? 0 : (data[22] | data[23] << 8));

  for (const Place& place : kPlaces) {
    platform::HeadlessHost host({});
    int16_t result = 0;
    bool returned = false;
    const platform::ProgramEnd end = platform::RunProgram(host, [&] {
      int16_t driver = 9;
      int16_t mode = 2;
      InitGraph(driver, mode, "");
      result = DrawPicture(place.x, place.y, "fuzz.vlk", place.transparent);
      returned = true;
    });
    // A short header always ends the program; a picture of other depth is
    // always refused; any other call returns h unless a file step failed.
    bool fine = false;
    if (short_header) {
      fine = !returned && end.status == 100;
    } else if (!four_bits) {
      fine = returned && result == -2 && end.status == 0;
    } else {
      fine = returned ? (result == height && end.status == 0) : end.status != 0;
    }
    if (!fine || LowestFreeDescriptor() != free_descriptor) {
      std::fprintf(stderr, "fuzz_picture: at (%d, %d) transparent %u: returned %d result %d status %d\n", place.x,
                   place.y, unsigned{place.transparent}, int{returned}, int{result}, end.status);
      std::abort();
    }
  }
  return 0;
}
