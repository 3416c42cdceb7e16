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

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// Killed while it waits for the next key, with its writes gathered as the
// game gathers them, or each written at once.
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
    writer.Clock(118);
    writer.Look({{13, 28}}, 100);
    writer.Look({{0, 80}}, 101);
    // The player pauses longer than the writes are gathered.
    usleep(10 * 1000 * platform::SessionFile::kGatherMilliseconds);
    raise(SIGKILL);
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

// A process with too little room left for a thread's stack still records
// the whole session, written at once, and takes its signals as before.
TEST(KeptSessions, NoThreadForTheWritesLosesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own mappings need the room this test takes away";
#endif
  test_support::TempDir folder;
  const std::string path = (folder.path() / "session").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for a few more small blocks, not for the 8 MB of a stack.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    const rlim_t room = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 2 * 1024 * 1024;
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    try {
      platform::SessionFile file(path, false);
      file.GatherWrites();
      file.Write("5 Enter\n");
      sigset_t blocked;
      sigprocmask(SIG_BLOCK, nullptr, &blocked);
      _exit(file.failed() ? 4 : sigismember(&blocked, SIGINT) ? 5 : 0);
    } catch (...) {
      _exit(6);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "3: no limit set, 4: the file failed, 5: signals left blocked, 6: the recording threw";
  EXPECT_EQ(Read(path), "5 Enter\n");
}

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
  for (int i = 0; i < 100 && !second->failed(); ++i) second->Write(std::string(4096, '0') + "\n");
  EXPECT_TRUE(second->failed());
  EXPECT_NE(said.find("the game goes on without it"), std::string::npos) << said;
  second.reset();
  EXPECT_EQ(Read(platform::KeptSessions(sessions)[0]), kept_text);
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

}  // namespace
