/*
 * Reads a descriptor or a path into memory up to a cap; the path form opens the file, hands its
 * descriptor to the other form and closes it, and bytes stay in the result only on success.
 */
#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

WholeFile ReadWholeFile(int fd, uint64_t most) {
  WholeFile file;
  file.result = WholeFileRead::Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    file.error = errno;
    return file;
  }
  const bool plain = S_ISREG(st.st_mode);
  if (plain && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) > most) {
    file.result = WholeFileRead::TooLarge;
    return file;
  }
  // One byte past the cap tells a larger file from one of the cap's size.
  const size_t room = static_cast<size_t>(most) + 1;
  // A plain file gets one byte of room beyond its size: 10 bytes are read into 11, and the next
  // read, of 1 byte, meets the end without growing the buffer.
  file.bytes.resize(plain ? static_cast<size_t>(st.st_size) + 1 : std::min(room, size_t{65536}));
  size_t done = 0;
  for (;;) {
    // Here done is at most the cap, so the buffer does grow and want is never 0, which would pass
    // for the end.
    if (done == file.bytes.size()) file.bytes.resize(std::min(room, file.bytes.size() * 2));
    const size_t want = file.bytes.size() - done;
    const ssize_t got = plain ? pread(fd, file.bytes.data() + done, want, static_cast<off_t>(done))
                              : read(fd, file.bytes.data() + done, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      file.error = errno;
      file.bytes.clear();
      return file;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
    if (done > most) {
      file.result = WholeFileRead::TooLarge;
      file.bytes.clear();
      return file;
    }
  }
  file.bytes.resize(done);
  file.result = WholeFileRead::Read;
  return file;
}

WholeFile ReadWholeFile(const std::string& path, uint64_t most, Opening opening) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (opening == Opening::DontWait ? O_NONBLOCK : 0));
  if (fd < 0) {
    // The result keeps its default, Unopened.
    WholeFile file;
    file.error = errno;
    return file;
  }
  WholeFile file = ReadWholeFile(fd, most);
  close(fd);
  return file;
}

}  // namespace platform
