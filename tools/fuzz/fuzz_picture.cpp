// Fuzzes the picture loader: the input is served from memory as a picture
// file (MemoryFiles, a file source of the fuzzer's own), through the same
// record-file code as a file on disk, and drawn at a
// few places, with and without transparency. The services are set up once
// for the whole process; between places only the screen rows a draw
// marked as drawn are compared and set back. A draw that ends with a run-time error (a read past
// the end is error 100) is a normal outcome; a crash, a sanitizer report, a
// file left open, a result the loader cannot give, or any pixel, result or
// error line other than the plain loop's (reference_picture) is a fault.
// fuzz_picture_file covers the file on disk.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/null_host.h"
#include "memory_files.h"
#include "picture/picture.h"
#include "reference_picture.h"

namespace {

// Colour 16 never comes out of a picture, so it marks a pixel left alone.
constexpr uint8_t kUntouched = 16;

// The lowest free file descriptor: it moves when a draw leaves a file open.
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

uint8_t expected[reference::kHeight][reference::kWidth];

// Every service reset and the screen opened, once: a program that only
// opens the screen, on the real run-time.
MemoryFiles memory_files;

platform::NullHost& SetUp() {
  static platform::NullHost host;
  platform::SetFileSource(&memory_files);
  platform::RunProgram(host, [] {
    int16_t driver = 9;
    int16_t mode = 2;
    InitGraph(driver, mode, "");
  });
  // The run is over, but its host stays the services' for the draws to come:
  // a run-time error is written to it.
  platform::SetCurrentHost(&host);
  std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
  std::memset(platform::Screen.drawn_rows, 0, sizeof platform::Screen.drawn_rows);
  std::memset(expected, kUntouched, sizeof expected);
  return host;
}

[[noreturn]] void Fault(const Place& place, const char* what, bool returned, int16_t result, int status) {
  std::fprintf(stderr, "fuzz_picture: at (%d, %d) transparent %u: %s; returned %d result %d status %d\n", place.x,
               place.y, unsigned{place.transparent}, what, int{returned}, int{result}, status);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::NullHost& host = SetUp();
  memory_files.Serve("fuzz.vlk", data, size);
  const int free_descriptor = LowestFreeDescriptor();

  const bool short_header = size < 30;
  const bool four_bits = !short_header && (data[28] | data[29] << 8) == 4;
  const auto height = static_cast<int16_t>(short_header ? 0 : (data[22] | data[23] << 8));

  for (const Place& place : kPlaces) {
    host.output.clear();
    int16_t result = 0;
    bool returned = false;
    int status = 0;
    try {
      result = DrawPicture(place.x, place.y, "fuzz.vlk", place.transparent);
      returned = true;
    } catch (const platform::ProgramEnded& ended) {
      status = ended.end.status;
    }
    // A short header always ends the program; a picture of other depth is
    // always refused; any other call returns h unless a file step failed.
    bool fine = false;
    if (short_header) {
      fine = !returned && status == 100;
    } else if (!four_bits) {
      fine = returned && result == -2 && status == 0;
    } else {
      fine = returned ? result == height : status != 0;
    }
    if (!fine) Fault(place, "not a result the loader gives", returned, result, status);
    if (LowestFreeDescriptor() != free_descriptor) Fault(place, "a file left open", returned, result, status);

    const reference::Outcome want = reference::DrawPicture(data, size, place.x, place.y, place.transparent, expected);
    char line[64] = "";
    if (!want.returned) std::snprintf(line, sizeof line, "Runtime error 100 at 0002:%04X.\n", want.place & 0xFFFFU);
    if (returned != want.returned || (returned && result != want.result) || host.output != line) {
      Fault(place, "not as the plain loop ends", returned, result, status);
    }
    // Every pixel drawn marks its row, so the rows the plain loop drew on
    // are the only ones to compare and to set back.
    for (int row = 0; row < reference::kHeight; ++row) {
      if (platform::Screen.drawn_rows[row] != 0 && (row < want.first_row || row >= want.end_row)) {
        Fault(place, "a row drawn that the plain loop leaves alone", returned, result, status);
      }
    }
    const size_t at = static_cast<size_t>(want.first_row) * reference::kWidth;
    const size_t length = static_cast<size_t>(want.end_row - want.first_row) * reference::kWidth;
    if (std::memcmp(&platform::Screen.pixels[0][0] + at, &expected[0][0] + at, length) != 0) {
      Fault(place, "pixels other than the plain loop's", returned, result, status);
    }
    std::memset(&platform::Screen.pixels[0][0] + at, kUntouched, length);
    std::memset(&expected[0][0] + at, kUntouched, length);
    std::memset(platform::Screen.drawn_rows, 0, sizeof platform::Screen.drawn_rows);
  }
  memory_files.Clear();
  return 0;
}
