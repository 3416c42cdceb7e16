// minefield: the game in an SDL2 window, its text screen in the terminal.
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "platform/run.h"
#include "platform/sdl/sdl_host.h"
#include "shell/program.h"

// Whether this is the binary in the build tree rather than an installed one.
static bool RunFromBuildTree() {
  char exe[PATH_MAX];
  char here[PATH_MAX];
  if (realpath("/proc/self/exe", exe) == nullptr || realpath(MINEFIELD_BUILD_BINARY_DIR, here) == nullptr) {
    return false;
  }
  const std::string path(exe);
  const std::string dir(here);
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/' &&
         path.find('/', dir.size() + 1) == std::string::npos;
}

int main(int argc, char** argv) {
  // A picture is looked for in the current directory first, as the game
  // always did, so a folder of other pictures is a skin, whole or partial;
  // then among the game's own pictures.
  std::vector<std::string> folders = {"."};
  folders.emplace_back(RunFromBuildTree() ? MINEFIELD_BUILD_ART_DIR : MINEFIELD_INSTALLED_ART_DIR);
  platform::SetFileFolders(std::move(folders));
  platform::sdl::SdlHost host;
  // --whole-pixels: the picture only at whole multiples, as in a window
  // that is one.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--whole-pixels") host.set_whole_pixels(true);
  }
  return platform::RunProgram(host, MinefieldProgram).status;
}
