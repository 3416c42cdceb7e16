// The run-time's files read in records: finding a name, opening only plain
// files, reading ahead within one opening.
#include "platform/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ending.h"

namespace platform {

static std::vector<std::string> file_folders = {"."};

void SetFileFolders(std::vector<std::string> folders) { file_folders = std::move(folders); }

static bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

static std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

// The name in one folder that equals name ignoring ASCII letter case, the
// first in byte order; empty when there is none.
static std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (EqualIgnoringCase(entry_name, name) && (best.empty() || entry_name < best)) best = entry_name;
  }
  closedir(dir);
  return best.empty() ? best : Join(folder, best);
}

}  // namespace platform

// Never blocks: a FIFO or a device is opened without waiting and then
// refused, since only plain files count as pictures. On a plain file the
// non-blocking mode changes nothing.
static int OpenPlainFile(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    return -1;
  }
  return fd;
}

RecordFile::~RecordFile() {
  if (fd >= 0) close(fd);
}

// A name with a path separator stands as given; otherwise each folder in
// turn is asked for the exact name (by opening it) and then for one that
// equals it ignoring ASCII letter case, the first in byte order.
bool OpenRecordFile(RecordFile& file, std::string_view name, uint16_t record_size) {
  file.fd = -1;
  file.record_size = record_size;
  file.position = 0;
  file.buffer_length = 0;
  if (name.empty()) return false;
  int error = 0;
  const bool plain_name = name.find('/') == std::string_view::npos;
  for (const std::string& folder : plain_name ? platform::file_folders : std::vector<std::string>{""}) {
    file.path = plain_name ? platform::Join(folder, name) : std::string(name);
    file.fd = OpenPlainFile(file.path, error);
    if (file.fd >= 0) return true;
    if (error != ENOENT || !plain_name) return false;  // there, but not a picture
    file.path = platform::FindIgnoringCase(folder, name);
    if (!file.path.empty()) {
      file.fd = OpenPlainFile(file.path, error);
      return file.fd >= 0;
    }
  }
  return false;
}

void ReopenRecordFile(RecordFile& file, uint16_t record_size) {
  int error = 0;
  file.fd = OpenPlainFile(file.path, error);
  file.record_size = record_size;
  file.position = 0;
  file.buffer_length = 0;
  if (file.fd < 0) RunError(static_cast<uint16_t>(error), FileStep::Open, 0);
}

void ReadRecord(RecordFile& file, void* record) {
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(record);
  while (done < file.record_size) {
    const int64_t ahead = file.buffer_start + static_cast<int64_t>(file.buffer_length) - file.position;
    if (file.position >= file.buffer_start && ahead > 0) {
      const size_t take = std::min(static_cast<size_t>(ahead), file.record_size - done);
      std::memcpy(bytes + done, file.buffer + (file.position - file.buffer_start), take);
      done += take;
      file.position += static_cast<int64_t>(take);
      continue;
    }
    const ssize_t got = pread(file.fd, file.buffer, sizeof file.buffer, static_cast<off_t>(file.position));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RunError(static_cast<uint16_t>(errno), FileStep::Read, 0);
    file.buffer_start = file.position;
    file.buffer_length = static_cast<size_t>(got);
    if (got == 0) break;
  }
  // The place is where the short read left the file: its end, or the
  // position moved to when that lies past the end.
  if (done < file.record_size) RunError(100, FileStep::Read, static_cast<uint32_t>(file.position));
}

// Reads go by position, so a move only sets it; past the end is no failure,
// and no position can fail, as with the DOS move.
void SeekRecord(RecordFile& file, uint32_t record) { file.position = int64_t{record} * file.record_size; }

void CloseRecordFile(RecordFile& file) {
  const int fd = file.fd;
  file.fd = -1;
  if (fd >= 0 && close(fd) != 0) RunError(static_cast<uint16_t>(errno), FileStep::Close, 0);
}
