#pragma once
// Where an executable finds the game's own pictures: beside the build when
// it is the file built there; otherwise where the install put them relative
// to the executable (so a moved or unpacked tree still works), and then at
// the prefix it was built for.
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace art_folder {

// The folder of the running executable, or empty when it can't be known.
inline std::string ExecutableFolder() {
  char exe[PATH_MAX];
  if (realpath("/proc/self/exe", exe) == nullptr) return {};
  const std::string path(exe);
  return path.substr(0, path.rfind('/'));
}

// The folders to look in, best first. build_binary_dir is the folder the
// executable is built in, relative is the pictures' path from the installed
// executable's folder, installed the absolute one.
inline std::vector<std::string> OwnArtFolders(const char* build_binary_dir, const char* build_art, const char* relative,
                                              const char* installed) {
  const std::string here = ExecutableFolder();
  char built[PATH_MAX];
  if (!here.empty() && realpath(build_binary_dir, built) != nullptr && here == built) return {build_art};
  std::vector<std::string> folders;
  if (!here.empty()) folders.push_back(here + "/" + relative);
  folders.emplace_back(installed);
  return folders;
}

}  // namespace art_folder
