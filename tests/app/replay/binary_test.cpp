// The runner's binary: its arguments, the files it writes, what it says and
// its exit status. Every picture is a small solid block of its own colour.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_support.h"

namespace {

class Binary : public ::testing::Test {
 protected:
  void SetUp() override { test_support::WriteSolidArt(art_); }

  test_support::TempDir art_;
};

// The binary itself: its arguments, the files it writes and its exit status.
// redirect applies to the runner's standard output after its standard error
// has gone to the pipe.
int RunBinary(const std::string& args, std::string* output = nullptr, const std::string& redirect = "") {
  const std::string command = std::string(MINEFIELD_REPLAY_BINARY) + " " + args + " 2>&1 " + redirect;
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WEXITSTATUS(status);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Binary, WritesScreenConsoleReportAndFrames) {
  const auto out = art_.path() / "out";
  std::filesystem::create_directory(out);
  const std::string args = "--art " + art_.path().string() + " --seed 5 --keys 'x | Up Enter |' --screen " +
                           (out / "s.png").string() + " --frames " + (out / "f").string() + " --console " +
                           (out / "c.txt").string() + " --report " + (out / "r.txt").string();
  EXPECT_EQ(RunBinary(args), 0);
  EXPECT_EQ(ReadFile(out / "r.txt"), "end=waiting\ngraphics=closed\ncolor=4\n");
  const std::string console = ReadFile(out / "c.txt");
  EXPECT_NE(console.find("\ncursor=1,20\n"), std::string::npos);
  EXPECT_NE(console.find("если у тебя"), std::string::npos);  // shown as UTF-8
  EXPECT_EQ(ReadFile(out / "s.png").substr(1, 3), "PNG");
  // Waits with graphics open: the splash, and the main menu.
  EXPECT_TRUE(std::filesystem::exists(out / "f" / "0002.png"));
  EXPECT_FALSE(std::filesystem::exists(out / "f" / "0003.png"));
}

TEST_F(Binary, ReportsExitStatusAndPassesStandardOutput) {
  auto cell = test_support::SolidPicture(20, 20, 7);
  cell.resize(100);
  art_.Write("KLETKA.vlk", cell);
  const auto report = art_.path() / "r.txt";
  std::string output;
  EXPECT_EQ(
      RunBinary("--art " + art_.path().string() + " --keys 'x | Enter | Enter' --report " + report.string(), &output),
      0);
  EXPECT_EQ(output.rfind("Runtime error 100 at ", 0), 0U) << output;
  EXPECT_EQ(ReadFile(report), "end=exit\nstatus=100\ngraphics=open\ncolor=4\n");
}

TEST_F(Binary, RefusesArgumentsItCannotUse) {
  for (const char* args : {"--bogus", "--seed", "--seed x", "--keys 'Enterr'", "--art /nonexistent-folder",
                           "--console /nonexistent-folder/c.txt", "--frames /proc/frames"}) {
    std::string output;
    EXPECT_EQ(RunBinary(args, &output), 2) << args;
    EXPECT_EQ(output.rfind("minefield-replay: ", 0), 0U) << args << ": " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  }
}

// Asked for help, the runner prints its usage on standard output with
// status 0; given nothing to run, a line on standard error with status 2.
struct UsageCase {
  const char* name;
  const char* args;
  const char* redirect;  // which stream is read: the other goes
  int status;
  const char* starts;  // what the text read starts with
};

class Usage : public Binary, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(Usage, IsShownWhereAndWithTheStatusAsked) {
  std::string said;
  EXPECT_EQ(RunBinary(GetParam().args, &said, GetParam().redirect), GetParam().status) << said;
  EXPECT_EQ(said.rfind(GetParam().starts, 0), 0U) << said;
  if (GetParam().status == 0) {
    for (const char* option : {"--session FILE", "--keys SCRIPT", "--help", "--version"}) {
      EXPECT_NE(said.find(option), std::string::npos) << option;
    }
  } else {
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binary, Usage,
    ::testing::Values(
        UsageCase{"Help", "--help", "2>/dev/null", 0, "Usage: minefield-replay [OPTION]..."},
        UsageCase{"HelpWithMoreAfterIt", "--help --bogus", "2>/dev/null", 0, "Usage: minefield-replay"},
        UsageCase{"HelpWithAValue", "--help=yes", ">/dev/null", 2, "minefield-replay: --help takes no value"},
        UsageCase{"NoArguments", "", ">/dev/null", 2, "usage: minefield-replay [OPTION]... (try --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A session's bytes in the runner's message reach the terminal as printable
// text, and a long word only in part.
TEST_F(Binary, EchoesNoControlByteOfASession) {
  const auto session = art_.path() / "s";
  std::ofstream(session, std::ios::binary)
      << "minefield session 0.0.1\x1b[2J\x1b]0;owned\x07" << std::string(1 << 20, 'x') << "\n";
  std::string said;
  EXPECT_EQ(RunBinary("--session " + session.string(), &said), 2);
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_NE(said.find("\\x1b[2J\\x1b]0;owned\\x07xxx"), std::string::npos) << said;
  EXPECT_LT(said.size(), 400U);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Output that can't be had or is lost: the runner says so in one line and
// exits 2; refused outputs are refused before anything is written.
struct LostOutputCase {
  const char* name;
  const char* outputs;   // with OUT for the test's output folder
  const char* redirect;  // of standard output
  int status;
};

class LostOutput : public Binary, public ::testing::WithParamInterface<LostOutputCase> {};

TEST_P(LostOutput, IsToldAndEndsWithStatus2) {
  // A run-time error gives the program a line of standard output.
  auto cell = test_support::SolidPicture(20, 20, 7);
  cell.resize(100);
  art_.Write("KLETKA.vlk", cell);
  const auto out = art_.path() / "out";
  std::filesystem::create_directory(out);
  std::string outputs = GetParam().outputs;
  for (size_t at; (at = outputs.find("OUT")) != std::string::npos;) outputs.replace(at, 3, out.string());
  // A pipe that nobody reads any more, for "BROKEN".
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);
  std::string redirect = GetParam().redirect;
  if (redirect == "BROKEN") redirect = ">&" + std::to_string(pipe_ends[1]);
  std::string said;
  const int status =
      RunBinary("--art " + art_.path().string() + " --keys 'x | Enter | Enter' " + outputs, &said, redirect);
  close(pipe_ends[1]);
  EXPECT_EQ(status, GetParam().status) << said;
  if (GetParam().status == 0) {
    EXPECT_EQ(said, "");
    return;
  }
  EXPECT_EQ(said.rfind("minefield-replay: ", 0), 0U) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  if (std::string(GetParam().redirect).empty()) {
    EXPECT_TRUE(std::filesystem::is_empty(out)) << "written before the refusal";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binary, LostOutput,
    ::testing::Values(LostOutputCase{"ScreenAndConsoleOnOnePath", "--screen OUT/s.out --console OUT/s.out", "", 2},
                      LostOutputCase{"ConsoleAndReportOnOnePathSpelledTwoWays",
                                     "--console OUT/r.txt --report OUT/../out/r.txt", "", 2},
                      LostOutputCase{"ScreenOnTheFramesFolder", "--frames OUT/f --screen OUT/f", "", 2},
                      LostOutputCase{"ScreenOnAFrame", "--screen OUT/f/0002.png --frames OUT/f", "", 2},
                      LostOutputCase{"LaterOutputCannotBeWritten",
                                     "--screen OUT/left.png --console /nonexistent-folder/x", "", 2},
                      LostOutputCase{"StandardOutputFull", "--report OUT/r.txt", ">/dev/full", 2},
                      LostOutputCase{"StandardOutputClosed", "--report OUT/r.txt", ">&-", 2},
                      LostOutputCase{"StandardOutputABrokenPipe", "--report OUT/r.txt", "BROKEN", 2},
                      LostOutputCase{"AllWritten", "--report OUT/r.txt", ">/dev/null", 0},
                      // A device takes every output given to it, as before.
                      LostOutputCase{"OutputsIntoOneDevice",
                                     "--screen /dev/null --console /dev/null --report /dev/null", ">/dev/null", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Text that came from a file (a session's start, its path, a picture's name)
// reaches the terminal as printable bytes, the others as \xNN, in every
// message and list that shows it.
struct FileTextCase {
  const char* name;
  const char* file_name;  // of the session, in the test's folder
  const char* session;
  const char* args;  // before the session's path
  const char* shown;
};

class FileText : public Binary, public ::testing::WithParamInterface<FileTextCase> {};

TEST_P(FileText, ReachesTheTerminalAsPrintableBytes) {
  const FileTextCase& c = GetParam();
  const auto session = art_.path() / c.file_name;
  std::ofstream(session, std::ios::binary) << c.session;
  std::string said;
  RunBinary("--art " + art_.path().string() + " " + c.args + " '" + session.string() + "'", &said);
  for (const char byte : said) {
    EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << "a control byte in: " << said;
  }
  EXPECT_NE(said.find(c.shown), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Binary, FileText,
    ::testing::Values(
        FileTextCase{"SummaryOfAStart", "s",
                     "minefield session format 2.0\nstarted \x1b]0;PWNED\x07\x1b[31m2026-01-01T00:00:00+0000\n1 x\n",
                     "--summary", R"(\x1b]0;PWNED\x07\x1b[31m2026)"},
        FileTextCase{"SummaryOfAPath", "s\x1b[31m\\", "minefield session format 2.0\n1 x\n", "--summary",
                     R"(s\x1b[31m\\)"},
        FileTextCase{"APathThatCantBeRead", "s\x1b[31m", "not a session\n", "--summary", R"(s\x1b[31m)"},
        FileTextCase{"OtherPicturesNamed", "s",
                     "minefield session format 2.0\npicture \x1b]0;PWNED\x07.vlk "
                     "xxh128:00000000000000000000000000000000\n1 x\n",
                     "--verify --session", R"(\x1b]0;PWNED\x07.vlk)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the runner writes on standard output (a summary's list, a
// printed command, its help), lost on the way is told, status 2, however
// much of it went before the loss.
struct LostListCase {
  const char* name;
  const char* args;      // SESSIONS: many sessions' paths, LONG: a long session
  const char* redirect;  // BROKEN: a pipe nobody reads
};

class LostList : public Binary, public ::testing::WithParamInterface<LostListCase> {};

TEST_P(LostList, IsToldWithStatus2) {
  std::string sessions;
  for (int i = 0; i < 200; ++i) {
    const auto path = art_.path() / std::string("s").append(std::to_string(i));
    std::ofstream(path) << "minefield session format 2.0\nstarted 2026-01-01T00:00:00+0000\n1 x\n";
    sessions.append(" ").append(path.string());
  }
  std::string long_keys = "minefield session format 2.0\n1 x\n";
  for (int i = 0; i < 30000; ++i) long_keys += "1 Right\n";
  std::ofstream(art_.path() / "long") << long_keys;
  std::string args = GetParam().args;
  if (const size_t at = args.find("SESSIONS"); at != std::string::npos) args.replace(at, 8, sessions);
  if (const size_t at = args.find("LONG"); at != std::string::npos)
    args.replace(at, 4, (art_.path() / "long").string());
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);
  std::string redirect = GetParam().redirect;
  if (redirect == "BROKEN") redirect = ">&" + std::to_string(pipe_ends[1]);
  std::string said;
  const int status = RunBinary("--art " + art_.path().string() + " " + args, &said, redirect);
  close(pipe_ends[1]);
  EXPECT_EQ(status, 2) << said;
  EXPECT_NE(said.find("minefield-replay: cannot write the standard output"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Binary, LostList,
                         ::testing::Values(LostListCase{"SummaryIntoAFullDisk", "--summary SESSIONS", ">/dev/full"},
                                           LostListCase{"SummaryIntoABrokenPipe", "--summary SESSIONS", "BROKEN"},
                                           LostListCase{"LongCommandIntoAFullDisk", "--session LONG --print-command",
                                                        ">/dev/full"},
                                           LostListCase{"HelpIntoABrokenPipe", "--help", "BROKEN"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the runner refuses, with its reason: --summary with options it
// would ignore (and no file made for them); a keys file that can't be read;
// a long session's files beside a session that is no file of its own.
struct RefusalCase {
  const char* name;
  const char* args;      // HERE: the test's folder
  const char* input;     // standard input, when not empty: a long session
  const char* says;      // in the one line
  const char* not_made;  // a file that must not be there afterwards
};

class Refusal : public Binary, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, IsOneLineWithItsReason) {
  const RefusalCase& c = GetParam();
  std::string long_keys = "minefield session format 2.0\n1 x\n";
  for (int i = 0; i < 30000; ++i) long_keys += "1 Right\n";
  std::ofstream(art_.path() / "long") << long_keys;
  std::ofstream(art_.path() / "s") << "minefield session format 2.0\n1 x\n";
  const std::string here = art_.path().string();
  std::string args = c.args;
  for (size_t at; (at = args.find("HERE")) != std::string::npos;) args.replace(at, 4, here);
  std::string said;
  const std::string redirect = c.input[0] != '\0' ? std::string("<") + here + "/" + c.input : "";
  EXPECT_EQ(RunBinary(args, &said, redirect), 2) << said;
  EXPECT_EQ(said.rfind("minefield-replay: ", 0), 0U) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
  std::string not_made = c.not_made;
  for (size_t at; (at = not_made.find("HERE")) != std::string::npos;) not_made.replace(at, 4, here);
  if (!not_made.empty()) {
    EXPECT_FALSE(std::filesystem::exists(not_made)) << not_made;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binary, Refusal,
    ::testing::Values(
        RefusalCase{"SummaryWithAnOutput", "--report HERE/r.txt --summary HERE/s", "", "only --art goes with it",
                    "HERE/r.txt"},
        RefusalCase{"SummaryWithASession", "--session HERE/s --summary HERE/s", "", "only --art goes with it", ""},
        RefusalCase{"SummaryWithPrintCommand", "--print-command --summary HERE/s", "", "only --art goes with it", ""},
        RefusalCase{"KeysFileMissing", "--keys-file HERE/none", "", "No such file or directory", ""},
        RefusalCase{"KeysFileAFolder", "--keys-file HERE", "", "Is a directory", ""},
        RefusalCase{"ClockFileMissing", "--clock-file HERE/none", "", "No such file or directory", ""},
        RefusalCase{"LongSessionFromStandardInput", "--session /dev/stdin --print-command", "long",
                    "not a file to put them beside", "/dev/stdin.keys"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
