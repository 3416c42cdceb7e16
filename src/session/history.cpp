// The kept sessions' folder.
#include "session/history.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

constexpr std::string_view kSuffix = ".session";

// A kept game's name, as NewKeptSession makes it:
// "2026-12-24T17-20-05.123Z.session", or "...Z_002.session" and on. Any
// other file in the folder (a copy, notes, a player's own session) is no
// kept game: it is neither counted nor removed.
bool IsSessionName(std::string_view name) {
  constexpr std::string_view kForm = "dddd-dd-ddTdd-dd-dd.dddZ";
  if (name.size() < kForm.size() + kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  for (size_t i = 0; i < kForm.size(); ++i) {
    if (kForm[i] == 'd' ? name[i] < '0' || name[i] > '9' : name[i] != kForm[i]) return false;
  }
  const std::string_view count = name.substr(kForm.size(), name.size() - kForm.size() - kSuffix.size());
  return count.empty() ||
         (count.size() == 4 && count[0] == '_' && count.find_first_not_of("0123456789", 1) == std::string_view::npos);
}

}  // namespace

std::string SessionsFolder() {
  std::string last = LastSessionPath();
  if (last.empty()) return last;
  return last.substr(0, last.rfind('/')) + "/sessions";
}

std::string LocalTime(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S%z", &local);
  return when;
}

std::string LocalTimeNow() { return LocalTime(std::time(nullptr)); }

std::unique_ptr<SessionFile> NewKeptSession(const std::string& folder, const std::string& last_path,
                                            const HistoryLimits& limits, std::string& started,
                                            const FailureReport& report) {
  auto tell = [&report](const std::string& line) {
    if (report) report(line);
  };
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &utc);
  started = LocalTime(seconds);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(ms));
  const std::string base = folder + "/" + stamp + millis + "Z";
  std::string path;
  int fd = -1;
  int error = 0;
  if (!MakeFoldersFor(base)) {
    const int error = errno;
    tell("can't record the session in " + folder + ": " + std::strerror(error) + "; the game goes on without it");
    return std::make_unique<SessionFile>(base + std::string(kSuffix), -1, report);
  }
  // A name another game took first is never opened: the next one is tried.
  for (int n = 1; n <= 1000 && fd < 0; ++n) {
    char count[8];
    std::snprintf(count, sizeof count, "_%03d", n);
    path = base + (n == 1 ? "" : count) + std::string(kSuffix);
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    error = errno;
    if (fd < 0 && error != EEXIST) break;
  }
  if (fd < 0) {
    tell("can't record the session in " + path + ": " + std::strerror(error) + "; the game goes on without it");
    return std::make_unique<SessionFile>(path, -1, report);
  }
  if (!last_path.empty()) {
    // A last session from before the games were kept (a file of its own,
    // not a link into the folder) is kept with them, named by when it was
    // last written.
    struct stat st {};
    if (lstat(last_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
      std::tm then{};
      gmtime_r(&st.st_mtim.tv_sec, &then);
      char name[64];
      std::strftime(name, sizeof name, "/%Y-%m-%dT%H-%M-%S.000Z.session", &then);
      if (link(last_path.c_str(), (folder + name).c_str()) != 0 && errno != EEXIST) {
        const int error = errno;
        tell("can't keep " + last_path + " with the games: " + std::strerror(error));
      }
    }
    // The last session becomes this file under a fresh name, then takes the
    // old name at once: a game still writing the last one keeps its own.
    const std::string fresh = last_path + "." + path.substr(path.rfind('/') + 1);
    if (link(path.c_str(), fresh.c_str()) != 0 &&
        symlink(("sessions/" + path.substr(path.rfind('/') + 1)).c_str(), fresh.c_str()) != 0) {
      const int error = errno;
      tell("can't make " + last_path + " the last session: " + std::strerror(error));
    } else if (rename(fresh.c_str(), last_path.c_str()) != 0) {
      const int error = errno;
      tell("can't make " + last_path + " the last session: " + std::strerror(error));
      unlink(fresh.c_str());
    }
  }
  PruneSessions(folder, limits, path);
  return std::make_unique<SessionFile>(path, fd, report);
}

std::vector<std::string> KeptSessions(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    if (IsSessionName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  // The names are start times, so their order is the games'.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name.insert(0, folder + "/");
  return names;
}

void PruneSessions(const std::string& folder, const HistoryLimits& limits, const std::string& keep) {
  const std::vector<std::string> paths = KeptSessions(folder);
  std::vector<uint64_t> sizes(paths.size());
  uint64_t total = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    struct stat st {};
    if (stat(paths[i].c_str(), &st) == 0) sizes[i] = static_cast<uint64_t>(st.st_size);
    total += sizes[i];
  }
  size_t count = paths.size();
  for (size_t i = 0; i < paths.size() && (count > limits.most_games || total > limits.most_bytes); ++i) {
    if (paths[i] == keep) continue;
    // Another game may have removed it first: it is gone either way.
    if (unlink(paths[i].c_str()) == 0 || errno == ENOENT) {
      --count;
      total -= sizes[i];
    }
  }
}

}  // namespace platform
