// The games seen again by the runner: the first format's files replaying as
// they always did, a replay with other pictures saying so, --verify, the
// bounded reading of a session and a command line for a session of any
// length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/replay/replay.h"
#include "dos/record_file.h"
#include "session/session.h"
#include "support/sessions.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::ArtDir;
using test_support::LostGame;
using test_support::RecordedSession;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files that the first format's writer made replay into the screens the
// runner showed for them then.
class FirstFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstFormat, ReplaysAsBefore) {
  const fs::path fixtures = fs::path(MINEFIELD_TEST_SOURCE_DIR) / "session" / "format-1.0.0";
  const std::string name = GetParam();
  test_support::TempDir out;
  std::string error;
  auto options = replay::ParseArguments({"--art", ArtDir(), "--session", (fixtures / (name + ".session")).string(),
                                         "--screen", (out.path() / "s.png").string(), "--console",
                                         (out.path() / "c").string(), "--report", (out.path() / "r").string()},
                                        error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->session_note, "");
  const replay::Result result = replay::Run(*options);
  EXPECT_EQ(result.write_error, "");
  EXPECT_TRUE(Read(out.path() / "s.png") == Read(fixtures / (name + ".png")));
  EXPECT_EQ(Read(out.path() / "c"), Read(fixtures / (name + ".console")));
  EXPECT_EQ(Read(out.path() / "r"), Read(fixtures / (name + ".report")));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FirstFormat, ::testing::Values("idle-quit", "lost-esc-break", "won-quit"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// --verify: the session's own replay is reproduced; one with a change
// planted, in a picture the game draws or in what the session recorded, is
// not.
struct VerifyCase {
  const char* name;
  const char* picture;  // a picture of the art folder to change, or none
  const char* from;     // a change to the session's text, or none
  const char* to;
  bool reproduced;
  const char* says;
};

class Verify : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(Verify, SaysWhetherTheReplayReproducedTheEnding) {
  const VerifyCase& c = GetParam();
  test_support::TempDir folder;
  const fs::path art = folder.path() / "art";
  fs::copy(ArtDir(), art);
  std::string text = RecordedSession(LostGame(), 39595);
  if (c.from != nullptr) {
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(c.from).size(), c.to);
  }
  if (c.picture != nullptr) {
    std::fstream picture(art / c.picture, std::ios::in | std::ios::out | std::ios::binary);
    picture.seekp(-40, std::ios::end);
    picture.write("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
  }
  const std::string session = (folder.path() / "s").string();
  std::ofstream(session) << text;
  std::string error;
  auto options = replay::ParseArguments({"--art", art.string(), "--session", session, "--verify"}, error);
  ASSERT_TRUE(options.has_value()) << error;
  // A changed picture is told before the run.
  EXPECT_EQ(options->session_note.find("other pictures") != std::string::npos, c.picture != nullptr)
      << options->session_note;
  const replay::Result result = replay::Run(*options);
  std::string line;
  EXPECT_EQ(replay::Verify(*options, result, line), c.reproduced) << line;
  EXPECT_NE(line.find(c.says), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Plants, Verify,
    ::testing::Values(
        VerifyCase{"untouched", nullptr, nullptr, nullptr, true, "reproduced: status 0"},
        // A file of the format before the from line verifies as it did.
        VerifyCase{"format_2_0", nullptr, "format 2.1\n", "format 2.0\n", true, "reproduced: status 0"},
        // A game gone on from another replays and verifies alike.
        VerifyCase{"continued", nullptr, "\ngame ", "\nfrom link\ngame ", true, "reproduced: status 0"},
        VerifyCase{"a_picture_drawn_last", "menu.vlk", nullptr, nullptr, false,
                   "not reproduced: its last graphics screen differs"},
        VerifyCase{"another_status", nullptr, "end status 0", "end status 1", false, "ended with status 0, not 1"},
        VerifyCase{"another_key", nullptr, " Space\n", " Right\n", false, "not reproduced"},
        VerifyCase{"no_ending", nullptr, "end status", "stopped by hand, status", false, "no ending recorded"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bounded reading: a session larger than any the game writes, an endless
// device and an endless pipe are refused in one line.
TEST(SessionReading, RefusesWhatIsTooLargeOrNeverEnds) {
  test_support::TempDir folder;
  const std::string large = (folder.path() / "large").string();
  { std::ofstream(large) << "minefield session format 2.0\n"; }
  fs::resize_file(large, platform::kMostSessionBytes + 1);
  const std::string fifo = (folder.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader stops reading before the writer stops writing.
  std::signal(SIGPIPE, SIG_IGN);
  std::atomic<bool> stop = false;
  std::thread endless([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string line = "1 Enter\n";
    std::string block = "minefield session format 2.0\n";
    while (block.size() < 65536) block += line;
    while (!stop && write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  });
  for (const std::string& path : {large, std::string("/dev/zero"), fifo}) {
    std::string error;
    EXPECT_FALSE(replay::ParseArguments({"--session", path}, error).has_value()) << path;
    EXPECT_NE(error.find("larger than 64 MB"), std::string::npos) << path << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  stop = true;
  endless.join();
}

// A session too long for one command line prints one that reads its keys
// (and its clock readings, when they are many too) from files beside it,
// and that command replays the same game.
struct LongCase {
  const char* name;
  bool many_keys;
  bool many_readings;
};

class LongSession : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongSession, PrintsACommandThatRuns) {
  const LongCase& c = GetParam();
  test_support::TempDir folder;
  std::string text = "minefield session format 2.0\nclock 118\n1 x\n1 Enter\n1 Enter\n";
  for (int i = 0; c.many_keys && i < 30000; ++i) text += i % 2 == 0 ? "1 Right\n" : "1 Left\n";
  for (int i = 0; c.many_readings && i < 30000; ++i) text += "clock " + std::to_string(1000000 + i) + "\n";
  const std::string session = (folder.path() / "long").string();
  std::ofstream(session) << text;
  const std::string art = "--art=" + ArtDir();
  std::string error;
  auto options = replay::ParseArguments({art, "--session", session, "--print-command"}, error);
  ASSERT_TRUE(options.has_value()) << error;
  std::string line;
  std::string note;
  ASSERT_TRUE(replay::PrintedCommand(*options, line, note, error)) << error;
  EXPECT_LT(line.size(), 1000U);
  // Only what makes the line too long goes into a file.
  EXPECT_EQ(line.find("--keys-file") != std::string::npos, c.many_keys) << line;
  EXPECT_EQ(note.find(session + ".keys") != std::string::npos, c.many_keys) << note;
  EXPECT_EQ(line.find("--clock-file") != std::string::npos, c.many_readings) << line;
  EXPECT_EQ(note.find(session + ".clock") != std::string::npos, c.many_readings) << note;
  const std::string screen = (folder.path() / "printed.png").string();
  const std::string command = std::string(MINEFIELD_REPLAY_BINARY) +
                              line.substr(std::string("minefield-replay").size(), line.size() - 17) + " --screen " +
                              screen;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string direct = (folder.path() / "direct.png").string();
  const std::string session_command =
      std::string(MINEFIELD_REPLAY_BINARY) + " " + art + " --session " + session + " --screen " + direct;
  EXPECT_EQ(std::system(session_command.c_str()), 0);
  EXPECT_TRUE(Read(screen) == Read(direct));
  EXPECT_GT(Read(direct).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(SessionOption, LongSession,
                         ::testing::Values(LongCase{"many_keys", true, false}, LongCase{"many_readings", false, true},
                                           LongCase{"many_keys_and_readings", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
