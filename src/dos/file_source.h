#pragma once
// Where the run-time's files come from: a source finds a file by name and
// hands over one opening of it, its bytes in memory or a descriptor to read
// them from. The record files (record_file.h) read records from an opening,
// whatever its source; the file folders on disk (disk_files.h) are the
// program's source.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One opening of a file.
struct OpenedFile {
  std::string path;  // as the source found the name, for opening it again
  int64_t size = 0;  // at the opening: what a move over records is checked against
  // The whole file, when it is in memory; `hold` keeps it alive when the
  // source shares it.
  const uint8_t* bytes = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> hold;
  // Otherwise the descriptor its bytes are read from.
  int fd = -1;
  // Whether the next opening may take these same bytes: the source found
  // the file unchanged at this opening, a moment before.
  bool same_at_reopen = false;
};

class FileSource {
 public:
  virtual ~FileSource() = default;
  // Finds an existing plain file by name and opens it. False, with the
  // system's error number, when it cannot be opened: it is absent, not a
  // plain file, or refused; nothing stays open then.
  virtual bool Open(std::string_view name, OpenedFile& file, int& error) = 0;
  // Opens file.path again after file's descriptor, if any, was closed;
  // false with the error number when that fails.
  virtual bool Reopen(OpenedFile& file, int& error) = 0;
};

}  // namespace platform
