/*
 * Looks a file's path up among the served names and hands out a pointer to the served bytes
 * themselves, without copying them.
 */
#include "memory_files.h"

#include <cerrno>

bool MemoryFiles::Open(std::string_view name, platform::OpenedFile& file, int& error) {
  file.path = std::string(name);
  return Reopen(file, error);
}

bool MemoryFiles::Reopen(platform::OpenedFile& file, int& error) {
  const auto found = files_.find(file.path);
  if (found == files_.end()) {
    error = ENOENT;
    return false;
  }
  file.bytes = found->second.data;
  file.size = static_cast<int64_t>(found->second.size);
  // No descriptor stands behind these bytes.
  file.fd = -1;
  return true;
}
