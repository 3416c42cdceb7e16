// The kept sessions' folder: games started together keep one file each, a
// killed game leaves what it wrote, a full disk loses nothing already kept,
// and the folder stays within its limits, the oldest going first.
#include "session/history.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "dos/keyboard.h"
#include "dos/random.h"
#include "dos/run.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "support/test_support.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Look(int n) { return std::to_string(n) + " Enter\n"; }

// Runs with the time zone TZ, then puts the one before back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> before_;
};

// A session's started line: the local time, its offset from UTC east or
// west, whole hours or not, every field two digits.
TEST(KeptSessions, StartedLinesGiveTheLocalTimeAndItsOffset) {
  const struct {
    const char* zone;
    std::time_t seconds;
    const char* started;
  } cases[] = {
      {"UTC0", 0, "1970-01-01T00:00:00+0000"},
      {"<+0530>-5:30", 0, "1970-01-01T05:30:00+0530"},
      {"<-03>3", 0, "1969-12-31T21:00:00-0300"},
      {"<-0930>9:30", 1798761599, "2026-12-31T14:29:59-0930"},
      {"<+01>-1", 1798761599 - 3 * 86400 - 9 * 3600 - 3 * 60 - 4, "2026-12-28T15:56:55+0100"},
  };
  for (const auto& c : cases) {
    const TimeZone zone(c.zone);
    EXPECT_EQ(platform::LocalTime(c.seconds), c.started) << c.zone;
  }
}

TEST(KeptSessions, GamesStartedTogetherEachKeepTheirOwn) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  const std::string last = (folder.path() / "last-session").string();
  std::vector<std::unique_ptr<platform::SessionFile>> files;
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) {
    std::string started;
    files.push_back(platform::NewKeptSession(sessions, last, {}, started));
    ASSERT_FALSE(files.back()->failed());
    EXPECT_FALSE(started.empty());
  }
  // Written in turns, as games going on at once write.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < files.size(); ++i) files[i]->Write(Look(static_cast<int>(i)));
  }
  const std::vector<std::string> kept = platform::KeptSessions(sessions);
  ASSERT_EQ(kept.size(), files.size());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(Read(kept[i]), Look(int(i)) + Look(int(i)) + Look(int(i)));
  // The last session is the newest game's file.
  EXPECT_EQ(Read(last), Read(kept.back()));
  files.back()->Write("1 Down\n");
  EXPECT_EQ(Read(last), Read(kept.back()));
}

// A host that brings a key at each of the first reads and is killed
// outright at the next one, while it waits, as a player's game is.
class KilledAtTheThirdRead : public platform::Host {
 public:
  bool OpenScreen() override { return false; }
  void CloseScreen() override {}
  void ShowFrame(const platform::Frame&) override {}
  bool WaitForKeys(platform::KeyWait how) override {
    if (how != platform::KeyWait::Block) return false;
    if (++reads_ == 3) raise(SIGKILL);
    platform::PushKey(reads_ == 1 ? 13 : 0, reads_ == 1 ? 28 : 80);  // Enter, then Down
    return true;
  }
  uint32_t ClockHundredths() override { return 118; }
  void WriteStandardOutput(std::string_view) override {}
  void Finish(const platform::ProgramEnd&, const platform::Frame&) override {}

 private:
  int reads_ = 0;
};

// Killed while it waits for the next key, with its writes gathered as the
// game gathers them (written before each look that may sleep), or each
// written at once: the file holds every look before the kill.
class KilledGame : public ::testing::TestWithParam<bool> {};

TEST_P(KilledGame, LeavesWhatItWrote) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  const std::string last = (folder.path() / "last-session").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string started;
    auto file = platform::NewKeptSession(sessions, last, {}, started);
    if (GetParam()) file->GatherWrites();
    platform::SessionWriter writer([&](std::string_view text) { file->Write(text); }, started);
    KilledAtTheThirdRead inner;
    platform::RecordingHost host(inner, writer);
    host.SetGatheredFile(file.get());
    platform::RunProgram(host, [] {
      Randomize();  // a clock reading
      for (;;) (void)ReadKey();
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> kept = platform::KeptSessions(sessions);
  ASSERT_EQ(kept.size(), 1U);
  std::string error;
  const auto session = platform::ReadSessionFile(kept[0], error);
  ASSERT_TRUE(session.has_value()) << error;
  EXPECT_EQ(platform::SessionKeyScript(*session), "Enter | Down");
  EXPECT_EQ(session->clock, std::vector<uint32_t>{118});
  EXPECT_FALSE(session->end.has_value());
  EXPECT_EQ(Read(last), Read(kept[0]));
}

INSTANTIATE_TEST_SUITE_P(Writes, KilledGame, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "gathered" : "at_once"); });

// The last session of a game from before the games were kept joins them
// when the next game starts.
TEST(KeptSessions, AnEarlierLastSessionIsKeptWithThem) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  const std::string last = (folder.path() / "last-session").string();
  const std::string earlier = "minefield session 1.0.0\n5 Enter\n";
  std::ofstream(last) << earlier;
  std::string started;
  auto file = platform::NewKeptSession(sessions, last, {}, started);
  file->Write("new\n");
  const std::vector<std::string> kept = platform::KeptSessions(sessions);
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_EQ(Read(kept[0]), earlier);
  EXPECT_EQ(Read(kept[1]), "new\n");
  EXPECT_EQ(Read(last), "new\n");
}

// A full disk: the session that can't be written says so and is given up;
// the sessions kept before stay whole.
TEST(KeptSessions, AFullDiskLosesNothingKeptBefore) {
  test_support::TempDir folder;
  const std::string disk = (folder.path() / "disk").string();
  std::filesystem::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here (needs root)";
  }
  // Unmounted however the test ends, before its folder goes.
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string sessions = disk + "/sessions";
  std::string started;
  auto first = platform::NewKeptSession(sessions, disk + "/last-session", {}, started);
  first->Write(Look(1));
  first.reset();
  const std::string kept_text = Read(platform::KeptSessions(sessions)[0]);
  // The rest of the disk filled.
  {
    std::ofstream fill(disk + "/fill", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  std::string said;
  auto second = platform::NewKeptSession(sessions, disk + "/last-session", {}, started,
                                         [&said](const std::string& line) { said += line + "\n"; });
  second->GatherWrites();  // no room for a mapping: written as it is gathered
  for (int i = 0; i < 100 && !second->failed(); ++i) {
    second->Write(std::string(4096, '0') + "\n");
    second->WriteGathered();
  }
  EXPECT_TRUE(second->failed());
  EXPECT_NE(said.find("the game goes on without it"), std::string::npos) << said;
  second.reset();
  // The game that wrote nothing left no entry, and the last session is
  // still the last game that could be read.
  ASSERT_EQ(platform::KeptSessions(sessions).size(), 1U);
  EXPECT_EQ(Read(platform::KeptSessions(sessions)[0]), kept_text);
  EXPECT_EQ(Read(disk + "/last-session"), kept_text);
}

// Gathered writes to a kept game's file go through a mapping of it: a
// reader sees each look at once, the file ends as exactly the text however
// much room was set aside, and a disk too full for the room still takes
// the plain writes.
TEST(KeptSessions, GatheredWritesKeepExactlyTheText) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  std::string started;
  auto file = platform::NewKeptSession(sessions, "", {}, started);
  file->GatherWrites();
  std::string text;
  for (int i = 0; i < 100; ++i) {  // 100 KB: past the first room
    const std::string line = std::to_string(i) + " " + std::string(996, 'x') + "\n";
    file->Write(line);
    text += line;
    if (i == 10) {
      const std::string now = Read(platform::KeptSessions(sessions)[0]);
      EXPECT_EQ(now.substr(0, text.size()), text);
    }
  }
  EXPECT_FALSE(file->failed());
  file.reset();
  EXPECT_EQ(Read(platform::KeptSessions(sessions)[0]), text);
}

// Another program cutting the file short while the game writes through
// its mapping: the file is reported once and the game goes on without it,
// not killed by the bus error.
TEST(KeptSessions, AFileCutShortBehindTheGamesBackIsReported) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  std::string started;
  std::string said;
  auto file =
      platform::NewKeptSession(sessions, "", {}, started, [&said](const std::string& line) { said += line + "\n"; });
  file->GatherWrites();
  file->Write(Look(1));
  ASSERT_EQ(truncate(platform::KeptSessions(sessions)[0].c_str(), 0), 0);
  file->Write(Look(2));
  file->Write(Look(3));
  EXPECT_TRUE(file->failed());
  EXPECT_EQ(said.find("can't write the session to"), 0U) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Only the names the game gives its kept games are kept games: a copy, a
// player's own session or notes in the folder are neither counted nor
// removed.
TEST(KeptSessions, OnlyTheGamesOwnNamesAreKeptGames) {
  test_support::TempDir folder;
  const std::string sessions = folder.path().string();
  const char* const kept[] = {"2026-12-24T17-20-05.123Z.session", "2026-12-24T17-20-05.123Z_002.session",
                              "2026-12-25T08-00-00.000Z.session"};
  const char* const others[] = {"notes.session",
                                "2copy.session",
                                "2026-12-24T17-20-05.123Z (copy).session",
                                "2026-12-24T17-20-05.123Z.session.keys",
                                "2026-12-24T17-20-05Z.session",
                                "2026-12-24T17-20-05.123Z_2.session",
                                "2026-12-24T17-20-05.123Z.session~"};
  for (const char* name : kept) std::ofstream(folder.path() / name) << "x";
  for (const char* name : others) std::ofstream(folder.path() / name) << "x";
  std::vector<std::string> want;
  for (const char* name : kept) want.push_back(sessions + "/" + name);
  EXPECT_EQ(platform::KeptSessions(sessions), want);
  platform::PruneSessions(sessions, {1, 1000}, want.back());
  EXPECT_EQ(platform::KeptSessions(sessions), std::vector<std::string>{want.back()});
  for (const char* name : others) EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
}

struct LimitCase {
  const char* name;
  int games;  // sessions in the folder, one of size bytes each
  size_t size;
  platform::HistoryLimits limits;
  int kept;  // the newest this many stay
};

class KeptSessionLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(KeptSessionLimits, TheOldestGoFirst) {
  const LimitCase& c = GetParam();
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  std::filesystem::create_directory(sessions);
  std::vector<std::string> names;
  for (int i = 0; i < c.games; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/2026-01-01T00-00-%02d.000Z.session", i);
    names.push_back(sessions + name);
    std::ofstream(names.back()) << std::string(c.size, 'x');
  }
  std::ofstream(sessions + "/notes.txt") << "not a session";
  platform::PruneSessions(sessions, c.limits, names.back());
  const std::vector<std::string> want(names.end() - c.kept, names.end());
  EXPECT_EQ(platform::KeptSessions(sessions), want);
  EXPECT_TRUE(std::filesystem::exists(sessions + "/notes.txt"));
}

INSTANTIATE_TEST_SUITE_P(Limits, KeptSessionLimits,
                         ::testing::Values(LimitCase{"within_both", 5, 10, {10, 1000}, 5},
                                           LimitCase{"too_many", 12, 10, {10, 1000}, 10},
                                           LimitCase{"too_large", 12, 100, {10, 550}, 5},
                                           LimitCase{"the_newest_stays_alone", 3, 1000, {10, 10}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kept game: its name, its started line (none when empty) and its size.
struct KeptGame {
  const char* name;
  const char* started;
  size_t size;
};

struct StartCase {
  const char* name;
  std::vector<KeptGame> games;  // the last one is the game just started
  platform::HistoryLimits limits;
  std::vector<const char*> stay;  // by name, in the order of their names
};

class KeptSessionStarts : public ::testing::TestWithParam<StartCase> {};

// The clock may be set back or on between games, so the names don't tell
// which game was played first: the started lines do.
TEST_P(KeptSessionStarts, TheOldestPlayedGoFirstAndNoMoreThanNeeded) {
  const StartCase& c = GetParam();
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  std::filesystem::create_directory(sessions);
  for (const KeptGame& game : c.games) {
    std::string text = "minefield session format 2.0\ngame 1.0.0\n";
    if (game.started[0] != '\0') text += std::string("started ") + game.started + "\n";
    text.resize(std::max(text.size(), game.size), '\n');
    std::ofstream(sessions + "/" + game.name) << text;
  }
  platform::PruneSessions(sessions, c.limits, sessions + "/" + c.games.back().name);
  std::vector<std::string> want;
  for (const char* name : c.stay) want.push_back(sessions + "/" + name);
  EXPECT_EQ(platform::KeptSessions(sessions), want);
}

INSTANTIATE_TEST_SUITE_P(Starts, KeptSessionStarts,
                         ::testing::Values(
                             // Games named on a later day than they were played; then two games
                             // with the clock set back: the one played just before stays.
                             StartCase{"clock_set_back",
                                       {{"2026-06-01T10-00-00.000Z.session", "2024-01-01T10:00:00+0000", 100},
                                        {"2026-06-02T10-00-00.000Z.session", "2024-01-02T10:00:00+0000", 100},
                                        {"2025-03-01T10-00-00.000Z.session", "2025-03-01T11:00:00+0100", 100},
                                        {"2025-03-01T11-00-00.000Z.session", "2025-03-01T12:00:00+0100", 100}},
                                       {3, 1000000},
                                       {"2025-03-01T10-00-00.000Z.session", "2025-03-01T11-00-00.000Z.session",
                                        "2026-06-02T10-00-00.000Z.session"}},
                             // A large game named after the small ones but played before them:
                             // it alone goes, which brings the folder within its size.
                             StartCase{"the_large_one_played_first",
                                       {{"2026-01-01T00-00-01.000Z.session", "2026-01-01T00:00:01+0000", 100},
                                        {"2026-01-01T00-00-02.000Z.session", "2026-01-01T00:00:02+0000", 100},
                                        {"2026-01-01T00-00-03.000Z.session", "2025-12-31T00:00:00+0000", 5000},
                                        {"2026-01-02T00-00-00.000Z.session", "2026-01-02T00:00:00+0000", 100}},
                                       {10, 1000},
                                       {"2026-01-01T00-00-01.000Z.session", "2026-01-01T00-00-02.000Z.session",
                                        "2026-01-02T00-00-00.000Z.session"}},
                             // An offset counts: 01:30+0200 is before 00:00 UTC; a file with no
                             // started line counts by its name (UTC).
                             StartCase{"offsets_and_names",
                                       {{"2026-01-01T00-00-00.000Z.session", "2026-01-01T01:30:00+0200", 100},
                                        {"2026-01-01T00-30-00.000Z.session", "", 100},
                                        {"2025-12-31T00-00-00.000Z.session", "2026-01-01T00:10:00+0000", 100},
                                        {"2026-01-02T00-00-00.000Z.session", "2026-01-02T00:00:00+0000", 100}},
                                       {2, 1000000},
                                       {"2026-01-01T00-30-00.000Z.session", "2026-01-02T00-00-00.000Z.session"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs check in a child process as a user who owns nothing here (when run
// as root), so that modes are kept to; its exit status is the result.
int AsAnotherUser(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(check());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// What the folder's failures say: a folder that can't be read is told, not
// taken for no games; a state folder that can't be written to is the reason
// the game isn't kept, not a file missing.
TEST(KeptSessions, AFolderThatCantBeReadIsTold) {
  test_support::TempDir folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  const std::string sessions = (folder.path() / "sessions").string();
  std::filesystem::create_directory(sessions);
  std::ofstream(sessions + "/2026-01-01T00-00-00.000Z.session") << "minefield session format 2.0\n";
  chmod(sessions.c_str(), 0700);
  EXPECT_EQ(AsAnotherUser([&] {
              std::string error;
              const bool none = platform::KeptSessions(sessions, &error).empty();
              return none && error == std::strerror(EACCES) ? 0 : 1;
            }),
            0);
  std::string error;
  EXPECT_TRUE(platform::KeptSessions((folder.path() / "none").string(), &error).empty());
  EXPECT_EQ(error, "") << "a folder not made yet holds no games";

  const std::string state = (folder.path() / "state").string();
  std::filesystem::create_directory(state);
  chmod(state.c_str(), 0555);
  EXPECT_EQ(AsAnotherUser([&] {
              std::string started;
              std::string told;
              const auto file = platform::NewKeptSession(state + "/sessions", state + "/last-session", {}, started,
                                                         [&](const std::string& line) { told += line; });
              return file->failed() && told.find(std::strerror(EACCES)) != std::string::npos ? 0 : 1;
            }),
            0)
      << "the folder's own reason, not a file missing in it";
}

// Every name of one millisecond taken (games started together, or a clock
// set back onto kept names): the game is told so, not "File exists".
TEST(KeptSessions, NamesRunOutTellWhy) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  std::filesystem::create_directory(sessions);
  const auto moment = std::chrono::system_clock::from_time_t(1767225600) + std::chrono::milliseconds(123);
  std::ofstream(sessions + "/2026-01-01T00-00-00.123Z.session");
  for (int n = 2; n <= 999; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "/2026-01-01T00-00-00.123Z_%03d.session", n);
    std::ofstream(sessions + name);
  }
  std::string started;
  std::string told;
  const auto file = platform::NewKeptSession(
      sessions, "", {}, started, [&](const std::string& line) { told += line; }, moment);
  EXPECT_TRUE(file->failed());
  EXPECT_NE(told.find("names of games started at"), std::string::npos) << told;
  EXPECT_EQ(told.find("File exists"), std::string::npos) << told;
}

// What a start finds in the state folder from before: a last session that is
// no session is not taken for a game; a fresh name left by a game killed as
// it made its last session goes.
TEST(KeptSessions, LeftoversOfEarlierGamesAreNotKept) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  const std::string last = (folder.path() / "last-session").string();
  const std::string leftover = last + ".2026-01-01T00-00-00.000Z.session";
  std::ofstream(last) << "not a session\n";
  std::ofstream(leftover) << "minefield session format 2.0\n";
  std::string started;
  auto file = platform::NewKeptSession(sessions, last, {}, started);
  file->Write("new\n");
  const std::vector<std::string> kept = platform::KeptSessions(sessions);
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_EQ(Read(last), "new\n");
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

// A game not worth keeping goes, and the last session is the newest kept
// game again.
TEST(KeptSessions, AForgottenGameGivesBackTheLastSession) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  const std::string last = (folder.path() / "last-session").string();
  std::string started;
  auto first = platform::NewKeptSession(sessions, last, {}, started);
  first->Write("first\n");
  first.reset();
  auto second = platform::NewKeptSession(sessions, last, {}, started);
  second->Write("second\n");
  const std::string path = second->path();
  second.reset();
  EXPECT_EQ(Read(last), "second\n");
  platform::ForgetKeptSession(path, sessions, last);
  ASSERT_EQ(platform::KeptSessions(sessions).size(), 1U);
  EXPECT_EQ(Read(last), "first\n");
}

// A game not worth keeping that can't be removed (here a folder by its
// name) is told, not left in the list unsaid.
TEST(KeptSessions, AForgottenGameThatStaysIsTold) {
  test_support::TempDir folder;
  const std::string sessions = (folder.path() / "sessions").string();
  const std::string path = sessions + "/2026-01-01T00-00-00.000Z.session";
  std::filesystem::create_directories(path);
  std::vector<std::string> told;
  platform::ForgetKeptSession(path, sessions, (folder.path() / "last-session").string(),
                              [&told](const std::string& line) { told.push_back(line); });
  EXPECT_EQ(told, std::vector<std::string>{"can't remove " + path + ", which holds no game: Is a directory"});
}

// A stray named pipe is read as nothing at once, not waited on for ever.
TEST(KeptSessions, APipeAmongThemIsNoSession) {
  test_support::TempDir folder;
  const std::string fifo = (folder.path() / "2026-01-01T00-00-00.000Z.session").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = fork();
  if (child == 0) {
    alarm(5);
    std::string error;
    _exit(!platform::ReadSessionFile(fifo, error) && !error.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "waited, or took the pipe for a session";
}

}  // namespace
