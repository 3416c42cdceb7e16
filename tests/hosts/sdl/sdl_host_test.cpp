// The window host when its screen can't be had: no memory for the frame
// the window keeps, or none for SDL's window surface. The program goes on
// without graphics, as without a display, and the reason is told once.
#include "hosts/sdl/sdl_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "dos/disk_files.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "picture/picture.h"
#include "support/test_support.h"

namespace {

// Allocations of at least this many bytes fail while a case runs.
std::atomic<size_t> cpp_limit{SIZE_MAX};
std::atomic<size_t> sdl_limit{SIZE_MAX};

SDL_malloc_func sdl_malloc = nullptr;
SDL_calloc_func sdl_calloc = nullptr;
SDL_realloc_func sdl_realloc = nullptr;
SDL_free_func sdl_free = nullptr;

void* LimitedMalloc(size_t size) { return size >= sdl_limit ? nullptr : sdl_malloc(size); }
void* LimitedCalloc(size_t n, size_t size) { return n * size >= sdl_limit ? nullptr : sdl_calloc(n, size); }
void* LimitedRealloc(void* p, size_t size) { return size >= sdl_limit ? nullptr : sdl_realloc(p, size); }

}  // namespace

// Every C++ allocation of the test goes through these, so that one can fail.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  void* p = size >= cpp_limit ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct ShortOfMemory {
  const char* name;
  size_t cpp_limit;
  size_t sdl_limit;
};

class ScreenThatCannotBeHad : public testing::TestWithParam<ShortOfMemory> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_GetOriginalMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
    SDL_SetMemoryFunctions(LimitedMalloc, LimitedCalloc, LimitedRealloc, sdl_free);
  }
  void TearDown() override {
    cpp_limit = SIZE_MAX;
    sdl_limit = SIZE_MAX;
    SDL_SetMemoryFunctions(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free);
  }
};

// The first drawing finds no graphics: the DOS game's error line, status 1.
TEST_P(ScreenThatCannotBeHad, IsTheNoGraphicsPath) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  platform::ProgramEnd end;
  std::vector<std::string> told;
  {
    platform::sdl::SdlHost host([&told](const std::string& line) { told.push_back(line); });  // no terminal now
    cpp_limit = GetParam().cpp_limit;
    sdl_limit = GetParam().sdl_limit;
    end = platform::RunProgram(host, [] {
      int16_t driver = 9;
      int16_t mode = 2;
      InitGraph(driver, mode, "");
      ClearDevice();
    });
    cpp_limit = SIZE_MAX;
    sdl_limit = SIZE_MAX;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(out, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(err, "") << "the host prints nothing itself";
  ASSERT_EQ(told.size(), 1U) << "the reason once";
  EXPECT_NE(told[0], "");
}

// The window keeps a 640x480 frame; SDL's surface for a 640x480 window is
// four times that.
INSTANTIATE_TEST_SUITE_P(Sdl, ScreenThatCannotBeHad,
                         testing::Values(ShortOfMemory{"NoMemoryForTheFrame", 640 * 480, SIZE_MAX},
                                         ShortOfMemory{"NoMemoryForTheWindowSurface", SIZE_MAX, 640 * 480 * 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged picture (in a skin folder, say) ends the game with the DOS
// game's line, and the file is named after it.
TEST(SdlHost, NamesThePictureARunTimeErrorIsAbout) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "minefield-skin-test";
  std::filesystem::create_directories(folder);
  // A header that promises more pixels than the file holds.
  std::vector<uint8_t> damaged = test_support::SolidPicture(20, 20, 7);
  damaged.resize(damaged.size() - 30);
  std::ofstream(folder / "bomb.vlk", std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  platform::SetFileFolders({folder.string()});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  platform::ProgramEnd end;
  std::vector<std::string> told;
  {
    platform::sdl::SdlHost host([&told](const std::string& line) { told.push_back(line); });
    end = platform::RunProgram(host, [] {
      int16_t driver = 9;
      int16_t mode = 2;
      InitGraph(driver, mode, "");
      DrawPicture(0, 0, "bomb.vlk", 255);
    });
  }
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  platform::SetFileFolders({"."});
  std::filesystem::remove_all(folder);
  EXPECT_EQ(end.status, 100);
  EXPECT_EQ(out.rfind("Runtime error 100 at ", 0), 0U) << out;
  EXPECT_EQ(err, "") << "the host prints nothing itself";
  EXPECT_EQ(told, std::vector<std::string>{"the picture " + (folder / "bomb.vlk").string() +
                                           " could not be read (run-time error 100)"});
}

}  // namespace
