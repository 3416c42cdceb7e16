// minefield: the game in an SDL2 window, its text screen in the terminal.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "platform/run.h"
#include "platform/sdl/sdl_host.h"
#include "shell/art_folder.h"
#include "shell/options.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  std::string error;
  const auto choices = game_options::Parse(std::vector<std::string_view>(argv + 1, argv + argc), error);
  if (!choices) {
    std::fprintf(stderr, "minefield: %s\n", error.c_str());
    return 2;
  }
  if (choices->help || choices->version) {
    const std::string text = choices->help ? game_options::Usage() : "minefield " MINEFIELD_VERSION "\n";
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }

  // A picture is looked for in the current directory first, as the game
  // always did, so a folder of other pictures is a skin, whole or partial;
  // then among the game's own.
  std::vector<std::string> folders = {"."};
  for (std::string& folder : art_folder::OwnArtFolders(MINEFIELD_BUILD_BINARY_DIR, MINEFIELD_BUILD_ART_DIR,
                                                       MINEFIELD_RELATIVE_ART_DIR, MINEFIELD_INSTALLED_ART_DIR)) {
    folders.push_back(std::move(folder));
  }
  platform::SetFileFolders(std::move(folders));
  // A failure outside the program's own steps (no memory, no thread) ends
  // it with one line and status 1, never an abort.
  try {
    platform::sdl::SdlHost host;
    host.set_whole_pixels(choices->whole_pixels);
    return platform::RunProgram(host, MinefieldProgram).status;
  } catch (const std::exception& failure) {
    platform::sdl::ReportError(failure.what());
  } catch (...) {
    platform::sdl::ReportError("an unknown failure");
  }
  return 1;
}
