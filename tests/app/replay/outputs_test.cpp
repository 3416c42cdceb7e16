// Where the replay runner's outputs go: a descriptor it was handed written
// where it stands, two outputs on one file refused however they are
// spelled, the frames folder holding one run's frames. Each case is a shell
// line run in a folder of its own, the runner as "$R".
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// "r": the runner with the keys of a run that ends at the closing screen,
// waiting; a --keys after them takes their place.
constexpr const char* kRunner = "r() { \"$R\" --seed 1 --keys 'x | Up Enter |' \"$@\"; }";
constexpr const char* kReport = "end=waiting\ngraphics=closed\ncolor=4\n";

struct Shell {
  int status;
  std::string said;  // standard output and standard error
};

Shell RunShell(const fs::path& folder, const std::string& line) {
  // Lines, not one list in braces: dash drops a subshell's redirection
  // inside a redirected brace group.
  const std::string command = "cd '" + folder.string() + "' || exit 125\nexec 2>&1\nR='" + MINEFIELD_REPLAY_BINARY +
                              "'\n" + kRunner + "\n" + line;
  FILE* pipe = popen(command.c_str(), "r");
  std::string said;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) said.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A descriptor named as an output (/dev/stdout, /dev/fd/N) is written on
// where it stands: what the log held before stays, what comes after
// follows. A file named as itself is written from its start.
struct DescriptorCase {
  const char* name;
  const char* line;      // leaves its result in "log"
  const char* expected;  // with REPORT for the report's text, CONSOLE for the text screen's
};

class Descriptor : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptor, IsWrittenWhereItStands) {
  const test_support::TempDir folder;
  const Shell shell = RunShell(folder.path(), GetParam().line);
  EXPECT_EQ(shell.status, 0) << shell.said;
  ASSERT_EQ(RunShell(folder.path(), "r --console console.txt").status, 0);
  std::string expected = GetParam().expected;
  for (size_t at; (at = expected.find("REPORT")) != std::string::npos;) expected.replace(at, 6, kReport);
  const std::string console = ReadFile(folder.path() / "console.txt");
  for (size_t at; (at = expected.find("CONSOLE")) != std::string::npos;) expected.replace(at, 7, console);
  EXPECT_EQ(ReadFile(folder.path() / "log"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Descriptor,
    ::testing::Values(
        DescriptorCase{"DevStdout", "( echo before; r --report /dev/stdout; echo after ) >log",
                       "before\nREPORTafter\n"},
        DescriptorCase{"DevFd", "( echo before; r --report /dev/fd/1; echo after ) >log", "before\nREPORTafter\n"},
        DescriptorCase{"ProcSelfFd", "( echo before; r --report /proc/self/fd/1; echo after ) >log",
                       "before\nREPORTafter\n"},
        DescriptorCase{"DevStderr", "( echo before >&2; r --report /dev/stderr; echo after >&2 ) 2>log",
                       "before\nREPORTafter\n"},
        DescriptorCase{"AnotherDescriptor", "( echo before >&3; r --report /dev/fd/3; echo after >&3 ) 3>log",
                       "before\nREPORTafter\n"},
        DescriptorCase{"AppendedLog", "echo first >log; ( echo before; r --report /dev/stdout; echo after ) >>log",
                       "first\nbefore\nREPORTafter\n"},
        DescriptorCase{"TwoOutputsOnStandardOutput",
                       "( echo before; r --console /dev/stdout --report /dev/stdout; echo after ) >log",
                       "before\nCONSOLEREPORTafter\n"},
        DescriptorCase{"APipe", "( echo before; r --report /dev/stdout; echo after ) | cat >log",
                       "before\nREPORTafter\n"},
        // A socket can't be opened by its name in /proc: it is written as
        // handed over.
        DescriptorCase{"ASocket",
                       "python3 -c 'import socket, subprocess, sys\n"
                       "a, b = socket.socketpair()\n"
                       "p = subprocess.Popen(sys.argv[1:], stdout=a)\n"
                       "a.close()\n"
                       "data = b\"\".join(iter(lambda: b.recv(65536), b\"\"))\n"
                       "open(\"log\", \"wb\").write(data)\n"
                       "sys.exit(p.wait())' \"$R\" --seed 1 --keys 'x | Up Enter |' --report /dev/stdout",
                       "REPORT"},
        DescriptorCase{"AFileFromItsStart", "seq 1 1000 >log; r --report log", "REPORT"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two outputs on one file, however spelled, are refused before anything is
// written: a file still to be made by its folder and name, one that is
// there by its inode.
struct OnePlaceCase {
  const char* name;
  const char* setup;  // in the folder "here"
  const char* outputs;
};

class OnePlace : public ::testing::TestWithParam<OnePlaceCase> {};

TEST_P(OnePlace, IsRefusedBeforeAnythingIsWritten) {
  const test_support::TempDir top;
  const fs::path here = top.path() / "here";
  fs::create_directory(here);
  ASSERT_EQ(RunShell(here, GetParam().setup).status, 0);
  const std::set<std::string> before = Names(here);
  const Shell shell = RunShell(here, std::string("r ") + GetParam().outputs);
  EXPECT_EQ(shell.status, 2) << shell.said;
  EXPECT_EQ(shell.said.rfind("minefield-replay: ", 0), 0U) << shell.said;
  EXPECT_EQ(std::count(shell.said.begin(), shell.said.end(), '\n'), 1) << shell.said;
  EXPECT_EQ(Names(here), before) << "written before the refusal";
  if (fs::exists(here / "old")) {
    EXPECT_EQ(ReadFile(here / "old"), "old\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OnePlace,
    ::testing::Values(OnePlaceCase{"NewFileAndDotSlash", "true", "--report a.txt --console ./a.txt"},
                      OnePlaceCase{"NewFileAbsoluteAndRelative", "true", "--report x.txt --console \"$PWD/x.txt\""},
                      OnePlaceCase{"NewFileThroughTheParent", "true", "--report y.txt --console ../here/y.txt"},
                      OnePlaceCase{"NewFileThroughALinkedFolder", "ln -s . same", "--report z.txt --screen same/z.txt"},
                      OnePlaceCase{"HardLinks", "echo old >old && ln old other", "--report old --console other"},
                      OnePlaceCase{"ALinkToAFileToBeMade", "ln -s new.txt link", "--report link --console new.txt"},
                      OnePlaceCase{"NewFrameSpelledAnotherWay", "true", "--frames f --screen ./f/0001.png"},
                      OnePlaceCase{"FramesFolderSpelledAnotherWay", "mkdir f", "--frames ./f --screen \"$PWD/f\""},
                      OnePlaceCase{"ADescriptorAndTheFileBehindIt", "echo old >old",
                                   "--console old --report /dev/fd/3 3>>old"},
                      // Known one only once made, as on a folder that ignores
                      // case (a.txt and A.TXT): a link up through a linked
                      // folder, which its spelling doesn't show.
                      OnePlaceCase{"OneOnlyOnceMade",
                                   "mkdir -p ../other/deep && ln -s ../other/deep sub && ln -s sub/../new.txt link",
                                   "--report link --console ../other/new.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A frames folder that holds an earlier run's frames holds this run's
// alone afterwards; what else it holds stays.
TEST(Outputs, AnEarlierRunsFramesGoWhatElseTheFolderHoldsStays) {
  const test_support::TempDir folder;
  // Ten waits with graphics open, then four.
  ASSERT_EQ(RunShell(folder.path(),
                     "r --keys 'x | Enter | Enter | Right | Right | Right | Right | Right | Esc' "
                     "--frames f")
                .status,
            0);
  ASSERT_TRUE(fs::exists(folder.path() / "f" / "0010.png"));
  ASSERT_EQ(RunShell(folder.path(),
                     "echo notes >f/notes.txt && echo mine >f/0077.png && mkdir f/0078.png && "
                     "cp f/0001.png f/shot.png")
                .status,
            0);
  const Shell shell = RunShell(folder.path(), "r --keys 'x | Enter | Enter' --frames f");
  EXPECT_EQ(shell.status, 0) << shell.said;
  EXPECT_EQ(Names(folder.path() / "f"), (std::set<std::string>{"0001.png", "0002.png", "0003.png", "0004.png",
                                                               "0077.png", "0078.png", "notes.txt", "shot.png"}));
  EXPECT_EQ(ReadFile(folder.path() / "f" / "0077.png"), "mine\n");
}

// A frame that can't be written (a full disk) is told in the runner's one
// line, nothing of libpng's own, and leaves no file of it behind.
TEST(Outputs, AFrameThatCantBeWrittenLeavesNoFile) {
  const test_support::TempDir folder;
  const fs::path disk = folder.path() / "disk";
  fs::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=12k") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here (needs root)";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk.string()};
  const Shell shell = RunShell(folder.path(), "r --frames disk/f");
  EXPECT_EQ(shell.status, 2) << shell.said;
  EXPECT_EQ(shell.said.rfind("minefield-replay: cannot write ", 0), 0U) << shell.said;
  EXPECT_EQ(std::count(shell.said.begin(), shell.said.end(), '\n'), 1) << shell.said;
  ASSERT_TRUE(fs::exists(disk / "f" / "0001.png")) << "the disk was too small for one frame";
  for (const auto& entry : fs::directory_iterator(disk / "f")) {
    ASSERT_GE(ReadFile(entry.path()).size(), 12U) << entry.path();
    EXPECT_EQ(ReadFile(entry.path()).substr(1, 3), "PNG") << entry.path();
    EXPECT_EQ(ReadFile(entry.path()).substr(ReadFile(entry.path()).size() - 8, 4), "IEND") << entry.path();
  }
}

}  // namespace
