// Fuzzes the picture loader on a real file: the input is written as a
// picture file (in /dev/shm unless TMPDIR names a folder) and drawn as a whole program on the headless host, once read
// ahead through the file's descriptor (nothing kept in memory) and once read
// whole into memory at its opening. Each must open and close its file, give
// a result the loader can give, and end as the plain loop (reference_picture)
// does: the same result, error line and pixels.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "picture/picture.h"
#include "reference_picture.h"

namespace {

constexpr uint8_t kUntouched = 16;

// Where the folder goes: a file system in memory when there is one, since
// on a disk every input's writing waits for the disk (a third of the speed).
std::filesystem::path FolderParent() {
  std::error_code ignored;
  if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ignored) &&
      access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

// One folder per process, reused by every input; removed at exit.
struct FuzzFolder {
  std::string path;
  FuzzFolder() {
    std::string pattern = (FolderParent() / "minefield-fuzz-XXXXXX").string();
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

int LowestFreeDescriptor() {
  const int fd = dup(0);
  if (fd >= 0) close(fd);
  return fd;
}

uint8_t expected[reference::kHeight][reference::kWidth];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  WritePicture(folder.path + "/fuzz.vlk", data, size);
  const int free_descriptor = LowestFreeDescriptor();

  struct Way {
    const char* name;
    size_t kept_per_file;  // 0: every byte through the descriptor
    int16_t x, y;
    uint8_t transparent;
  };
  const Way ways[] = {{"read ahead", 0, -3, 10, 1}, {"read whole", platform::KeptFileLimits{}.per_file, 600, 470, 0}};
  for (const Way& way : ways) {
    platform::KeptFileLimits limits;
    limits.per_file = way.kept_per_file;
    platform::SetKeptFileLimits(limits);
    platform::HeadlessHost host({});
    int16_t result = 0;
    bool returned = false;
    const platform::ProgramEnd end = platform::RunProgram(host, [&] {
      int16_t driver = 9;
      int16_t mode = 2;
      InitGraph(driver, mode, "");
      std::memset(platform::Screen.pixels, kUntouched, sizeof platform::Screen.pixels);
      result = DrawPicture(way.x, way.y, "fuzz.vlk", way.transparent);
      returned = true;
    });
    std::memset(expected, kUntouched, sizeof expected);
    const reference::Outcome want = reference::DrawPicture(data, size, way.x, way.y, way.transparent, expected);
    char line[64] = "";
    if (!want.returned) std::snprintf(line, sizeof line, "Runtime error 100 at 0002:%04X.\n", want.place & 0xFFFFU);
    const bool fine = returned == want.returned && (!returned || (result == want.result && end.status == 0)) &&
                      (returned || end.status == 100) && host.standard_output() == line &&
                      std::memcmp(platform::Screen.pixels, expected, sizeof expected) == 0;
    if (!fine || LowestFreeDescriptor() != free_descriptor) {
      std::fprintf(stderr, "fuzz_picture_file: %s: returned %d result %d status %d output \"%s\"\n", way.name,
                   int{returned}, int{result}, end.status, host.standard_output().c_str());
      std::abort();
    }
  }
  platform::SetKeptFileLimits({});
  return 0;
}
