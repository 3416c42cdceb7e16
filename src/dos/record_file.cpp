// The run-time's files read in records: finding a name, opening only plain
// files, reading ahead within one opening.
#include "dos/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <unordered_map>
#include <utility>

#include "dos/ending.h"
#include "dos/host.h"

namespace platform {

// Made at its first use: before main, running out of memory could only abort.
static std::vector<std::string>& FileFolders() {
  static std::vector<std::string> folders = {"."};
  return folders;
}

void SetFileFolders(std::vector<std::string> folders) {
  FileFolders() = std::move(folders);
  ForgetKeptFiles();
}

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

struct KeptFile {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime, ctime;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};

static KeptFileLimits kept_limits;
static std::unordered_map<std::string, KeptFile> kept_files;
static size_t kept_total = 0;

// A folder found to hold no file of a name, exact or in other case, as it was
// then: adding, removing or renaming an entry changes a folder's times.
struct Absence {
  dev_t dev;
  ino_t ino;
  timespec mtime, ctime;
};
static std::map<std::pair<std::string, std::string>, Absence> absences;  // by folder and name

void SetKeptFileLimits(const KeptFileLimits& limits) {
  kept_limits = limits;
  ForgetKeptFiles();
}

void ForgetKeptFiles() {
  kept_files.clear();
  kept_total = 0;
  absences.clear();
}

struct MemoryFile {
  const uint8_t* data;
  size_t size;
};
static std::unordered_map<std::string, MemoryFile> memory_files;

void ServeFromMemory(std::string path, const uint8_t* data, size_t size) {
  memory_files[std::move(path)] = {data, size};
}

void StopServingFromMemory() { memory_files.clear(); }

static bool SameFile(const KeptFile& kept, const struct stat& st) {
  return kept.dev == st.st_dev && kept.ino == st.st_ino && kept.size == st.st_size &&
         kept.mtime.tv_sec == st.st_mtim.tv_sec && kept.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         kept.ctime.tv_sec == st.st_ctim.tv_sec && kept.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

static int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Whether the file was last changed long enough before now that a change
// after the reading would show in its times.
static bool Settled(const struct stat& st) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t changed = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
  return Nanoseconds(now) - changed > kept_limits.settle;
}

static bool SameTimes(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

static const char* FolderPath(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// Whether the folder still holds no file of the name, as found before.
static bool StillAbsent(const std::string& folder, std::string_view name) {
  if (absences.empty()) return false;
  const auto found = absences.find({folder, std::string(name)});
  if (found == absences.end()) return false;
  struct stat st {};
  const Absence& a = found->second;
  if (stat(FolderPath(folder), &st) == 0 && a.dev == st.st_dev && a.ino == st.st_ino &&
      SameTimes(a.mtime, st.st_mtim) && SameTimes(a.ctime, st.st_ctim)) {
    return true;
  }
  absences.erase(found);
  return false;
}

// The whole of a small plain file, read from its descriptor; empty when it
// is too large to keep or a read fails (the reads then go to the
// descriptor, which meets the failure again where the program reads).
static std::shared_ptr<const std::vector<uint8_t>> ReadWhole(int fd, const struct stat& st) {
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kept_limits.per_file) return nullptr;
  auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got = pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return nullptr;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  // Shorter than its size said (cut meanwhile): the bytes there are; the
  // changed times keep it from being kept.
  bytes->resize(done);
  return bytes;
}

}  // namespace platform

static void StartReading(RecordFile& file, uint16_t record_size) {
  file.reopen_kept.reset();
  file.record_size = record_size;
  file.position = 0;
  file.buffer_start = 0;
  file.buffer_length = 0;
  file.in_memory = false;
  file.bytes = nullptr;
  file.kept.reset();
}

static void UseBytes(RecordFile& file, std::shared_ptr<const std::vector<uint8_t>> bytes) {
  file.in_memory = true;
  file.bytes = bytes->data();
  file.size = static_cast<int64_t>(bytes->size());
  file.kept = std::move(bytes);
}

// Never blocks: a FIFO or a device is opened without waiting and then
// refused, since only plain files count as pictures. On a plain file the
// non-blocking mode changes nothing.
static int OpenPlainFile(const std::string& path, struct stat& st, int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  st = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    return -1;
  }
  return fd;
}

// Opens file.path: from memory when it is served from there or kept and
// still the same file, otherwise from the file system, keeping a small
// file's bytes for later openings.
static bool OpenPlain(RecordFile& file, uint16_t record_size, int& error) {
  StartReading(file, record_size);
  file.fd = -1;
  if (!platform::memory_files.empty()) {
    const auto served = platform::memory_files.find(file.path);
    if (served != platform::memory_files.end()) {
      file.in_memory = true;
      file.bytes = served->second.data;
      file.size = static_cast<int64_t>(served->second.size);
      return true;
    }
  }
  struct stat st {};
  const auto kept = platform::kept_files.find(file.path);
  if (kept != platform::kept_files.end()) {
    if (stat(file.path.c_str(), &st) == 0 && platform::SameFile(kept->second, st)) {
      UseBytes(file, kept->second.bytes);
      file.reopen_kept = kept->second.bytes;
      return true;
    }
    platform::kept_total -= kept->second.bytes->size();
    platform::kept_files.erase(kept);
  }
  file.fd = OpenPlainFile(file.path, st, error);
  if (file.fd < 0) return false;
  file.size = st.st_size;
  auto bytes = platform::ReadWhole(file.fd, st);
  if (bytes == nullptr) return true;  // read from the descriptor
  if (static_cast<int64_t>(bytes->size()) == st.st_size && platform::Settled(st)) {
    if (platform::kept_total + bytes->size() > platform::kept_limits.total) platform::ForgetKeptFiles();
    platform::kept_total += bytes->size();
    platform::kept_files[file.path] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, bytes};
    file.reopen_kept = bytes;
  }
  UseBytes(file, std::move(bytes));
  return true;
}

RecordFile::~RecordFile() {
  if (fd >= 0) close(fd);
}

// A name with a path separator stands as given; otherwise each folder in
// turn is asked for the exact name (by opening it) and then for one that
// equals it ignoring ASCII letter case, the first in byte order.
static bool OpenByName(RecordFile& file, std::string_view name, uint16_t record_size);

// Every file opened is told to the host, for one that notes what a run read.
bool OpenRecordFile(RecordFile& file, std::string_view name, uint16_t record_size) {
  if (!OpenByName(file, name, record_size)) return false;
  if (platform::Host* host = platform::CurrentHostIfAny()) {
    host->FileOpened(name, file.path, file.in_memory ? file.bytes : nullptr,
                     static_cast<size_t>(file.in_memory ? file.size : 0));
  }
  return true;
}

static bool OpenByName(RecordFile& file, std::string_view name, uint16_t record_size) {
  StartReading(file, record_size);
  file.fd = -1;
  if (name.empty()) return false;
  int error = 0;
  const bool plain_name = name.find('/') == std::string_view::npos;
  for (const std::string& folder : plain_name ? platform::FileFolders() : std::vector<std::string>{""}) {
    // A folder that held neither name and has not changed since is not
    // asked again.
    if (plain_name && platform::StillAbsent(folder, name)) continue;
    file.path = plain_name ? platform::Join(folder, name) : std::string(name);
    if (OpenPlain(file, record_size, error)) return true;
    if (error != ENOENT || !plain_name) return false;  // there, but not a picture
    // The folder as it was before its search, which sees the exact name too:
    // a change after this shows in its times.
    struct stat before {};
    const bool folder_known = stat(platform::FolderPath(folder), &before) == 0;
    file.path = platform::FindIgnoringCase(folder, name);
    if (!file.path.empty()) return OpenPlain(file, record_size, error);
    if (folder_known && platform::Settled(before)) {
      platform::absences[{folder, std::string(name)}] = {before.st_dev, before.st_ino, before.st_mtim, before.st_ctim};
    }
  }
  return false;
}

// A reopening of kept bytes uses them as they were checked at the opening
// before: one stat a draw.
void ReopenRecordFile(RecordFile& file, uint16_t record_size) {
  if (file.reopen_kept != nullptr) {
    auto bytes = std::move(file.reopen_kept);
    StartReading(file, record_size);
    UseBytes(file, std::move(bytes));
    return;
  }
  int error = 0;
  if (!OpenPlain(file, record_size, error)) RunError(static_cast<uint16_t>(error), FileStep::Open, 0);
}

void ReadRecordFromFile(RecordFile& file, void* record) {
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(record);
  if (file.in_memory) {
    if (file.position < file.size) {
      done = static_cast<size_t>(std::min<int64_t>(file.record_size, file.size - file.position));
      std::memcpy(bytes, file.bytes + file.position, done);
      file.position += static_cast<int64_t>(done);
    }
  }
  while (!file.in_memory && done < file.record_size) {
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

// Whether each read succeeds follows from the size: a plain file ends there.
void SkipRecords(RecordFile& file, uint32_t count) {
  const int64_t end = file.position + int64_t{count} * file.record_size;
  if (end <= file.size) {
    file.position = end;
    return;
  }
  // The reads would stop at the end, or at once when the position lies past it.
  file.position = std::max(file.position, file.size);
  RunError(100, FileStep::Read, static_cast<uint32_t>(file.position));
}

// Reads go by position, so a move only sets it; past the end is no failure,
// and no position can fail, as with the DOS move.
void SeekRecord(RecordFile& file, uint32_t record) { file.position = int64_t{record} * file.record_size; }

void CloseRecordFile(RecordFile& file) {
  const int fd = file.fd;
  file.fd = -1;
  file.in_memory = false;
  file.bytes = nullptr;
  file.kept.reset();
  if (fd >= 0 && close(fd) != 0) RunError(static_cast<uint16_t>(errno), FileStep::Close, 0);
}
