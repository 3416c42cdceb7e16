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
#include <string_view>
#include <utility>

#include "session/session.h"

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

// Games started within one millisecond take the names _002 to _999 after it.
constexpr int kMostNamesAMoment = 999;

// The moment a UTC or local time names, in seconds since 1970; false when
// the text isn't one. A kept game's name: "2026-12-24T17-20-05.123Z...";
// a started line: "2026-12-24T18:20:05+0100".
bool NameMoment(std::string_view name, int64_t& seconds) {
  std::tm utc{};
  if (std::sscanf(std::string(name.substr(0, 19)).c_str(), "%4d-%2d-%2dT%2d-%2d-%2d", &utc.tm_year, &utc.tm_mon,
                  &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 6) {
    return false;
  }
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  seconds = timegm(&utc);
  return true;
}

bool StartedMoment(std::string_view started, int64_t& seconds) {
  std::tm local{};
  char sign = 0;
  int hours = 0;
  int minutes = 0;
  if (std::sscanf(std::string(started.substr(0, 24)).c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d%2d", &local.tm_year,
                  &local.tm_mon, &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec, &sign, &hours,
                  &minutes) != 9 ||
      (sign != '+' && sign != '-')) {
    return false;
  }
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  const int64_t offset = (hours * 3600 + minutes * 60) * (sign == '-' ? -1 : 1);
  seconds = timegm(&local) - offset;
  return true;
}

// When a kept game started: its started line's moment, else its name's. The
// clock may be set back or on between games, and a name is taken from the
// clock, so the started line, read whole, orders them. A file that gives
// neither (and is no regular file: a pipe is never opened) counts as the oldest.
int64_t StartOf(const std::string& path) {
  int64_t seconds = INT64_MIN;
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  NameMoment(name, seconds);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return seconds;
  struct stat st {};
  char head[512];
  ssize_t got = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = pread(fd, head, sizeof head, 0);
  close(fd);
  const std::string_view text(head, got > 0 ? static_cast<size_t>(got) : 0);
  constexpr std::string_view kStarted = "\nstarted ";
  if (const size_t at = text.find(kStarted); at != std::string_view::npos) {
    int64_t started = 0;
    if (StartedMoment(text.substr(at + kStarted.size()), started)) seconds = started;
  }
  return seconds;
}

// The kept sessions, oldest start first (by name within one second).
std::vector<std::string> SessionsByStart(const std::string& folder) {
  std::vector<std::string> paths = KeptSessions(folder);
  std::vector<std::pair<int64_t, std::string>> games;
  games.reserve(paths.size());
  for (std::string& path : paths) games.emplace_back(StartOf(path), std::move(path));
  std::sort(games.begin(), games.end());
  paths.clear();
  for (auto& game : games) paths.push_back(std::move(game.second));
  return paths;
}

// The last session becomes this file under a fresh name, then takes the
// old name at once: a game still writing the last one keeps its own. A
// fresh name left by a game killed between the two goes first.
void MakeLastSession(const std::string& path, const std::string& last_path, const FailureReport& report) {
  const std::string state = last_path.substr(0, last_path.rfind('/'));
  const std::string prefix = last_path.substr(last_path.rfind('/') + 1) + ".";
  if (DIR* dir = opendir(state.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name.substr(0, prefix.size()) == prefix && IsSessionName(name.substr(prefix.size()))) {
        unlinkat(dirfd(dir), entry->d_name, 0);
      }
    }
    closedir(dir);
  }
  const std::string fresh = last_path + "." + path.substr(path.rfind('/') + 1);
  const auto tell = [&](int error) {
    if (report) report("can't make " + last_path + " the last session: " + std::strerror(error));
  };
  if (link(path.c_str(), fresh.c_str()) != 0 &&
      symlink(("sessions/" + path.substr(path.rfind('/') + 1)).c_str(), fresh.c_str()) != 0) {
    tell(errno);
  } else if (rename(fresh.c_str(), last_path.c_str()) != 0) {
    tell(errno);
    unlink(fresh.c_str());
  }
}

// A last session from before the games were kept (a file of its own, not a
// link into the folder) is kept with them, named by when it was last
// written; one that is no session (no game could come of it) is not.
void ImportEarlierLastSession(const std::string& folder, const std::string& last_path, const FailureReport& report) {
  struct stat st {};
  std::string error;
  if (lstat(last_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      !ReadSessionFile(last_path, error)) {
    return;
  }
  std::tm then{};
  gmtime_r(&st.st_mtim.tv_sec, &then);
  char name[64];
  std::strftime(name, sizeof name, "/%Y-%m-%dT%H-%M-%S.000Z.session", &then);
  if (link(last_path.c_str(), (folder + name).c_str()) != 0 && errno != EEXIST && report) {
    report("can't keep " + last_path + " with the games: " + std::strerror(errno));
  }
}

}  // namespace

std::string SessionsFolder() {
  std::string last = LastSessionPath();
  if (last.empty()) return last;
  return last.substr(0, last.rfind('/')) + "/sessions";
}

// strftime's "%Y-%m-%dT%H:%M:%S%z", written by hand: on the page the
// library's strftime is a large part of the module's script.
std::string LocalTime(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string when = std::to_string(1900L + local.tm_year);
  const auto two = [&when](long value) {
    when += static_cast<char>('0' + value / 10 % 10);
    when += static_cast<char>('0' + value % 10);
  };
  when += '-';
  two(local.tm_mon + 1);
  when += '-';
  two(local.tm_mday);
  when += 'T';
  two(local.tm_hour);
  when += ':';
  two(local.tm_min);
  when += ':';
  two(local.tm_sec);
  const long east = local.tm_gmtoff / 60;  // minutes east of UTC
  when += east < 0 ? '-' : '+';
  two((east < 0 ? -east : east) / 60);
  two((east < 0 ? -east : east) % 60);
  return when;
}

std::string LocalTimeNow() { return LocalTime(std::time(nullptr)); }

std::unique_ptr<SessionFile> NewKeptSession(const std::string& folder, const std::string& last_path,
                                            const HistoryLimits& limits, std::string& started,
                                            const FailureReport& report, std::chrono::system_clock::time_point now) {
  auto tell = [&report](const std::string& line) {
    if (report) report(line);
  };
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
  for (int n = 1; n <= kMostNamesAMoment && fd < 0 && error == 0; ++n) {
    char count[8];
    std::snprintf(count, sizeof count, "_%03d", n);
    path = base + (n == 1 ? "" : count) + std::string(kSuffix);
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) error = errno;
  }
  if (fd < 0) {
    if (error == 0) {
      tell("can't record the session: the " + std::to_string(kMostNamesAMoment) + " names of games started at " + base +
           std::string(kSuffix) + " are all taken; the game goes on without it");
    } else {
      tell("can't record the session in " + path + ": " + std::strerror(error) + "; the game goes on without it");
    }
    return std::make_unique<SessionFile>(path, -1, report);
  }
  PruneSessions(folder, limits, path);
  auto file = std::make_unique<SessionFile>(path, fd, report);
  // The last session changes once the game's first text is written: a game
  // that could write nothing (a full disk) leaves the last one as it was.
  if (!last_path.empty()) {
    file->KeepWhenWritten([folder, last_path, path, report] {
      ImportEarlierLastSession(folder, last_path, report);
      MakeLastSession(path, last_path, report);
    });
  }
  return file;
}

void ForgetKeptSession(const std::string& path, const std::string& folder, const std::string& last_path,
                       const FailureReport& report) {
  struct stat game {};
  struct stat last {};
  const bool was_last = !last_path.empty() && stat(path.c_str(), &game) == 0 && stat(last_path.c_str(), &last) == 0 &&
                        game.st_dev == last.st_dev && game.st_ino == last.st_ino;
  // A file that stays would be listed as a game that never was.
  if (unlink(path.c_str()) != 0 && errno != ENOENT && report) {
    report("can't remove " + path + ", which holds no game: " + std::strerror(errno));
  }
  if (!was_last) return;
  // The last session goes back to the newest game kept.
  const std::vector<std::string> kept = SessionsByStart(folder);
  if (kept.empty()) {
    if (unlink(last_path.c_str()) != 0 && errno != ENOENT && report) {
      report("can't remove " + last_path + ", which names no game: " + std::strerror(errno));
    }
  } else {
    MakeLastSession(kept.back(), last_path, report);
  }
}

bool IsKeptGame(const std::string& path) {
  const std::string last = LastSessionPath();
  if (last.empty()) return false;
  struct stat file {};
  struct stat other {};
  // A file still to be made in the folder is the folder's too.
  const size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
  if (stat(parent.c_str(), &file) == 0 && stat(SessionsFolder().c_str(), &other) == 0 && file.st_dev == other.st_dev &&
      file.st_ino == other.st_ino) {
    return true;
  }
  return stat(path.c_str(), &file) == 0 && stat(last.c_str(), &other) == 0 && file.st_dev == other.st_dev &&
         file.st_ino == other.st_ino;
}

std::vector<std::string> KeptSessions(const std::string& folder, std::string* error) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    // No folder yet is no game yet; any other failure is told.
    if (errno != ENOENT && error != nullptr) *error = std::strerror(errno);
    return names;
  }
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
  std::vector<std::string> paths = KeptSessions(folder);
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) total += static_cast<uint64_t>(st.st_size);
  }
  if (paths.size() <= limits.most_games && total <= limits.most_bytes) return;
  // Only now the games' starts are read: the oldest played go first.
  paths = SessionsByStart(folder);
  std::vector<uint64_t> sizes(paths.size());
  total = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    struct stat st {};
    if (lstat(paths[i].c_str(), &st) == 0) sizes[i] = static_cast<uint64_t>(st.st_size);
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
