#pragma once
// The program's files: plain files in the file folders on disk, found by
// name as a DOS file system finds them (ignoring letter case), small ones
// kept in memory while they stay the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/file_source.h"

namespace platform {

// The file folders on disk, the source record files read from unless
// another is set (SetFileSource in record_file.h).
FileSource& DiskFiles();

// Folders where a plain name is looked for, in order; "." by default. Forgets
// the kept files.
void SetFileFolders(std::vector<std::string> folders);

// Small files are kept in memory after their first reading and read from
// there while the file stays the same: the same device, inode, size,
// modification and change time, from one stat at the first opening after
// each look for keys (RecheckFiles). A file changed
// less than `settle` nanoseconds before it was read is not kept, since a
// change within the same tick of the file system's clock would leave all of
// these the same. Files over `per_file` bytes are read from the file each
// time; when the kept files would pass `total` bytes, all are forgotten.
struct KeptFileLimits {
  size_t per_file = 256 * 1024;  // a full-screen 4-bit picture is 150 KiB
  size_t total = 2 * 1024 * 1024;
  int64_t settle = 2'000'000'000;
};
void SetKeptFileLimits(const KeptFileLimits& limits);
// A look for keys, or a new run: each kept file, and each folder known to
// lack a name, is checked again at its next opening. Between two looks the
// program waits on nothing outside, so a file changed meanwhile is one
// changed a moment later, at the next look: an order of the two that the
// DOS game could meet as well. A Tab draws 673 pictures; one stat each was
// most of its time.
void RecheckFiles();
void ForgetKeptFiles();

}  // namespace platform
