// A whole game recorded as a session and replayed by the runner from the
// file: every frame, the last screen, the text screen and the ending are
// what the recorded run showed.
#include "session/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/replay/replay.h"
#include "dos/record_file.h"
#include "dos/run.h"
#include "session/recording_host.h"
#include "shell/program.h"
#include "support/sessions.h"
#include "support/test_support.h"

namespace {

using test_support::ArtDir;

// What a run showed: a hash of each frame, the last screen, the text screen
// and the ending.
struct Shown {
  std::vector<uint64_t> frames;
  std::vector<uint8_t> screen;
  std::string console;
  std::string report;
};

uint64_t ScreenHash() {
  uint64_t hash = 1469598103934665603ULL;
  for (const auto& row : platform::Screen.pixels) {
    for (const uint8_t pixel : row) hash = (hash ^ pixel) * 1099511628211ULL;
  }
  return hash;
}

Shown Capture(const platform::ProgramEnd& end, std::vector<uint64_t> frames) {
  Shown shown;
  shown.frames = std::move(frames);
  const auto* first = &platform::Screen.pixels[0][0];
  shown.screen.assign(first, first + sizeof platform::Screen.pixels);
  shown.console = replay::ConsoleText();
  shown.report = replay::ReportText(end);
  return shown;
}

struct GameCase {
  const char* name;
  const char* keys;
  uint32_t seed;
};

class RecordedGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(RecordedGame, ReplaysFromItsSessionIntoTheSameScreens) {
  const GameCase& c = GetParam();
  ASSERT_FALSE(ArtDir().empty());
  std::string error;
  platform::HeadlessHost played(*platform::ParseKeyScript(c.keys, error), c.seed);
  std::vector<uint64_t> frames;
  played.on_frame = [&] { frames.push_back(ScreenHash()); };
  std::string text;
  platform::SessionWriter writer([&](std::string_view part) { text += part; });
  platform::RecordingHost recorder(played, writer);
  platform::SetFileFolders({ArtDir()});
  const platform::ProgramEnd end = platform::RunProgram(recorder, MinefieldProgram);
  platform::SetFileFolders({"."});
  const Shown recorded = Capture(end, frames);

  test_support::TempDir folder;
  const std::string path = (folder.path() / "session").string();
  std::ofstream(path, std::ios::binary) << text;
  auto options = replay::ParseArguments({"--art", ArtDir(), "--session", path}, error);
  ASSERT_TRUE(options.has_value()) << error;
  std::vector<uint64_t> replayed_frames;
  options->on_wait = [&] { replayed_frames.push_back(ScreenHash()); };
  const replay::Result result = replay::Run(*options);
  const Shown replayed = Capture(result.end, replayed_frames);

  EXPECT_EQ(replayed.frames, recorded.frames);
  EXPECT_TRUE(replayed.screen == recorded.screen);
  EXPECT_EQ(replayed.console, recorded.console);
  EXPECT_EQ(replayed.report, recorded.report);
  EXPECT_GE(recorded.frames.size(), 2U);
}

// Bursts at the splash and in the menus, deals and Tab, floods, a lost game,
// a break, the closing screen; bursts several keys long and looks that bring
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Games, RecordedGame,
    ::testing::Values(GameCase{"splash_burst", "x y z | Enter | Down Down Up | Enter | Down Enter", 0},
                      GameCase{"tab_and_flood", "Enter | Enter | Enter | Space | Tab | Right Right Space Tab | Space",
                               4},
                      GameCase{"big_board", "Enter | Enter | Down Down Enter | Idle*3 Space Space | Tab Tab | Left", 9},
                      GameCase{"lost_then_menu",
                               "Enter | Enter | Enter | Space Down Space Right Space Right Space "
                               "Down Space Down Space | Idle Enter | Esc",
                               42},
                      GameCase{"break_mid_game", "Enter | Enter | Enter | Right Down | Enter Break", 7},
                      GameCase{"closing_screen", "Enter | Down Down Enter | q", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionOption, RefusesWhatItCannotReplay) {
  test_support::TempDir folder;
  const std::string session = (folder.path() / "s").string();
  std::ofstream(session) << "minefield session 0.0.1\n";
  const std::string missing = (folder.path() / "none").string();
  const std::vector<std::vector<std::string>> bad = {
      {"--session", session},
      {"--session", missing},
      {"--session", session, "--keys", "Enter"},
      {"--session", session, "--seed", "4"},
      {"--clock", "5,x"},
      {"--clock", ""},
      {"--clock", "5", "--seed", "4"},
      {"--print-command=yes"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(replay::ParseArguments(args, error).has_value()) << args[0] << " " << args[1];
    EXPECT_FALSE(error.empty());
  }
}

// Every option keeps its meaning: the run each command line asks for,
// printed back as one command line.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> args;
  std::string command;  // after "minefield-replay"
};

class Arguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, AskForTheSameRunAsBefore) {
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--art", ArtDir()});
  std::string error;
  const auto options = replay::ParseArguments(args, error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(replay::CommandLine(*options), "minefield-replay" + GetParam().command + " --art " + ArtDir() + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    SessionOption, Arguments,
    ::testing::Values(ArgumentsCase{"ValueAfterEquals", {"--seed=7", "--keys=Enter x"}, " --seed 7 --keys 'Enter x'"},
                      ArgumentsCase{"LastSeedCounts", {"--seed", "7", "--seed", "8"}, " --seed 8"},
                      ArgumentsCase{"SeedModulo2To32", {"--seed", "4294967303"}, " --seed 7"},
                      ArgumentsCase{"SeedOfTwentyDigits", {"--seed", "99999999999999999999"}, " --seed 1661992959"},
                      ArgumentsCase{"SeedPast2To64", {"--seed", "18446744073709551617"}, " --seed 1"},
                      ArgumentsCase{"ClockReadingsModulo2To32", {"--clock", "4294967296,01,2"}, " --clock 0,1,2"},
                      ArgumentsCase{"LastClockCounts", {"--clock", "5,6", "--clock", "9"}, " --clock 9"},
                      ArgumentsCase{"FlagAmongTheOutputs",
                                    {"--report=/dev/null", "--no-graphics", "--console", "/dev/null"},
                                    " --report /dev/null --no-graphics --console /dev/null"}),
    [](const auto& info) { return std::string(info.param.name); });

// A session turns into one command line that replays the same game.
TEST(SessionOption, PrintsTheSessionAsOneCommandLine) {
  test_support::TempDir folder;
  const std::string session = (folder.path() / "s").string();
  // A file of the first format, which named the game's first version.
  std::ofstream(session) << "minefield session 1.0.0\n16 Idle\n900 Enter\nclock 123\n5 Idle*3\n7 #124 Down\nclock 4\n";
  std::string error;
  // The probe of --screen makes the file: in the test's own folder.
  const std::string screen = (folder.path() / "it's.png").string();
  const auto options = replay::ParseArguments({"--session", session, "--screen", screen}, error);
  ASSERT_TRUE(options.has_value()) << error;
  const std::string quoted = screen.substr(0, screen.size() - 8) + "it'\\''s.png'";
  EXPECT_EQ(replay::CommandLine(*options),
            "minefield-replay --clock 123,4 --keys 'Idle Enter Idle*3 #124 Down' --screen '" + quoted + "\n");
  const auto plain = replay::ParseArguments({"--clock", "123,4", "--keys", "Idle Enter Idle*3 #124 Down"}, error);
  ASSERT_TRUE(plain.has_value()) << error;
  EXPECT_EQ(replay::CommandLine(*plain), "minefield-replay --clock 123,4 --keys 'Idle Enter Idle*3 #124 Down'\n");
  EXPECT_EQ(plain->played.clock, options->played.clock);
}

// A key script the runner can't use is refused with why, before anything
// runs.
TEST(Run, RefusesAKeyScriptItCannotUse) {
  std::string error;
  EXPECT_FALSE(replay::ParseArguments({"--keys", "x | Enterr"}, error).has_value());
  EXPECT_NE(error.find("Enterr"), std::string::npos) << error;
}

}  // namespace
