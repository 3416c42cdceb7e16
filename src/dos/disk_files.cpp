// The file folders on disk: finding a name, opening only plain files, and
// the small files kept in memory while they stay the same.
#include "dos/disk_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "files/whole_file.h"

namespace platform {

namespace {

// Made at its first use: before main, running out of memory could only abort.
std::vector<std::string>& FileFolders() {
  static std::vector<std::string> folders = {"."};
  return folders;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

// The name in one folder that equals name ignoring ASCII letter case, the
// first in byte order; empty when there is none.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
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

// Advanced at each look for keys: a file or folder checked in this round is
// taken as it was found.
uint64_t check_round = 1;

struct KeptFile {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime, ctime;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  uint64_t checked_round;
};

KeptFileLimits kept_limits;
std::unordered_map<std::string, KeptFile> kept_files;
size_t kept_total = 0;

// A folder found to hold no file of a name, exact or in other case, as it was
// then: adding, removing or renaming an entry changes a folder's times.
struct Absence {
  dev_t dev;
  ino_t ino;
  timespec mtime, ctime;
  uint64_t checked_round;
};
std::map<std::pair<std::string, std::string>, Absence> absences;  // by folder and name

bool SameFile(const KeptFile& kept, const struct stat& st) {
  return kept.dev == st.st_dev && kept.ino == st.st_ino && kept.size == st.st_size &&
         kept.mtime.tv_sec == st.st_mtim.tv_sec && kept.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         kept.ctime.tv_sec == st.st_ctim.tv_sec && kept.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Whether the file was last changed long enough before now that a change
// after the reading would show in its times.
bool Settled(const struct stat& st) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t changed = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
  return Nanoseconds(now) - changed > kept_limits.settle;
}

bool SameTimes(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

const char* FolderPath(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// Whether the folder still holds no file of the name, as found before.
bool StillAbsent(const std::string& folder, std::string_view name) {
  if (absences.empty()) return false;
  const auto found = absences.find({folder, std::string(name)});
  if (found == absences.end()) return false;
  Absence& a = found->second;
  if (a.checked_round == check_round) return true;
  struct stat st {};
  if (stat(FolderPath(folder), &st) == 0 && a.dev == st.st_dev && a.ino == st.st_ino &&
      SameTimes(a.mtime, st.st_mtim) && SameTimes(a.ctime, st.st_ctim)) {
    a.checked_round = check_round;
    return true;
  }
  absences.erase(found);
  return false;
}

// The whole of a small plain file, read from its descriptor; empty when it
// is too large to keep or a read fails (the reads then go to the
// descriptor, which meets the failure again where the program reads).
// Shorter than its size said (cut meanwhile): the bytes there are; the
// changed times keep it from being kept.
std::shared_ptr<const std::vector<uint8_t>> ReadWhole(int fd) {
  WholeFile whole = ReadWholeFile(fd, kept_limits.per_file);
  if (whole.result != WholeFileRead::Read) return nullptr;
  return std::make_shared<const std::vector<uint8_t>>(std::move(whole.bytes));
}

void UseBytes(OpenedFile& file, std::shared_ptr<const std::vector<uint8_t>> bytes) {
  file.bytes = bytes->data();
  file.size = static_cast<int64_t>(bytes->size());
  file.hold = std::move(bytes);
}

// Never blocks: a FIFO or a device is opened without waiting and then
// refused, since only plain files count as pictures. On a plain file the
// non-blocking mode changes nothing.
int OpenPlainFile(const std::string& path, struct stat& st, int& error) {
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

// Opens file.path: from memory when it is kept and still the same file,
// otherwise from the file system, keeping a small file's bytes for later
// openings.
bool OpenPlain(OpenedFile& file, int& error) {
  file.fd = -1;
  file.bytes = nullptr;
  file.hold.reset();
  file.same_at_reopen = false;
  struct stat st {};
  const auto kept = kept_files.find(file.path);
  if (kept != kept_files.end()) {
    if (kept->second.checked_round == check_round ||
        (stat(file.path.c_str(), &st) == 0 && SameFile(kept->second, st))) {
      kept->second.checked_round = check_round;
      UseBytes(file, kept->second.bytes);
      file.same_at_reopen = true;
      return true;
    }
    kept_total -= kept->second.bytes->size();
    kept_files.erase(kept);
  }
  file.fd = OpenPlainFile(file.path, st, error);
  if (file.fd < 0) return false;
  file.size = st.st_size;
  auto bytes = ReadWhole(file.fd);
  if (bytes == nullptr) return true;  // read from the descriptor
  if (static_cast<int64_t>(bytes->size()) == st.st_size && Settled(st)) {
    if (kept_total + bytes->size() > kept_limits.total) ForgetKeptFiles();
    kept_total += bytes->size();
    kept_files[file.path] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, bytes, check_round};
    file.same_at_reopen = true;
  }
  UseBytes(file, std::move(bytes));
  return true;
}

class DiskFileSource : public FileSource {
 public:
  // A name with a path separator stands as given; otherwise each folder in
  // turn is asked for the exact name (by opening it) and then for one that
  // equals it ignoring ASCII letter case, the first in byte order.
  bool Open(std::string_view name, OpenedFile& file, int& error) override {
    if (name.find('/') != std::string_view::npos) {
      file.path = std::string(name);
      return OpenPlain(file, error);
    }
    for (const std::string& folder : FileFolders()) {
      // A folder that held neither name and has not changed since is not
      // asked again.
      if (StillAbsent(folder, name)) continue;
      file.path = Join(folder, name);
      if (OpenPlain(file, error)) return true;
      if (error != ENOENT) return false;  // there, but not a picture
      // The folder as it was before its search, which sees the exact name
      // too: a change after this shows in its times.
      struct stat before {};
      const bool folder_known = stat(FolderPath(folder), &before) == 0;
      file.path = FindIgnoringCase(folder, name);
      if (!file.path.empty()) return OpenPlain(file, error);
      if (folder_known && Settled(before)) {
        absences[{folder, std::string(name)}] = {before.st_dev, before.st_ino, before.st_mtim, before.st_ctim,
                                                 check_round};
      }
    }
    return false;
  }

  // Bytes checked at the opening before are taken as they were.
  bool Reopen(OpenedFile& file, int& error) override {
    if (file.same_at_reopen && file.hold != nullptr) {
      file.bytes = file.hold->data();
      file.size = static_cast<int64_t>(file.hold->size());
      file.same_at_reopen = false;
      return true;
    }
    return OpenPlain(file, error);
  }
};

}  // namespace

FileSource& DiskFiles() {
  static DiskFileSource source;
  return source;
}

void SetFileFolders(std::vector<std::string> folders) {
  FileFolders() = std::move(folders);
  ForgetKeptFiles();
}

void SetKeptFileLimits(const KeptFileLimits& limits) {
  kept_limits = limits;
  ForgetKeptFiles();
}

void RecheckFiles() { ++check_round; }

void ForgetKeptFiles() {
  kept_files.clear();
  kept_total = 0;
  absences.clear();
}

}  // namespace platform
