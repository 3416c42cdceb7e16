#pragma once
// The one reader of a whole file, up to a cap: the pictures kept in memory,
// a session, the digest of a picture, a key script from a file.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class WholeFileRead : uint8_t {
  Read,      // bytes holds the file
  TooLarge,  // more than the cap: a plain file's size says so, or a device or pipe gave more
  Unopened,  // opening it failed: error holds errno
  Failed,    // reading it failed: error holds errno
};

struct WholeFile {
  WholeFileRead result = WholeFileRead::Unopened;
  int error = 0;
  std::vector<uint8_t> bytes;
};

// Reads fd from its start to its end, at most most bytes. A plain file is
// read at its offsets (pread), so the descriptor's own position is left where
// it was; a pipe or a device is read on from where it stands, and one that
// never ends stops at the cap. A plain file cut while read gives the bytes
// there were.
WholeFile ReadWholeFile(int fd, uint64_t most);
// Whether opening a pipe waits for its writer: a session or a key script
// may come through one (a shell's <(...)); a picture never does, and a
// pipe or a device named as one is refused rather than waited for.
enum class Opening : uint8_t { Wait, DontWait };
// The same from the file at path, which never becomes the controlling
// terminal.
WholeFile ReadWholeFile(const std::string& path, uint64_t most, Opening opening);

}  // namespace platform
