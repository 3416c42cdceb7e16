// The one capped reader of a whole file: the cap to the byte, a file larger
// than its size said, devices and pipes that never end, and what failed.
#include "files/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::Opening;
using platform::ReadWholeFile;
using platform::WholeFileRead;

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("whole_file_test." + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path folder_;
};

TEST_F(WholeFile, TakesUpToTheCapToTheByte) {
  struct Case {
    size_t size;
    WholeFileRead result;
  };
  for (const Case& c : {Case{0, WholeFileRead::Read}, Case{9, WholeFileRead::Read}, Case{10, WholeFileRead::Read},
                        Case{11, WholeFileRead::TooLarge}, Case{100000, WholeFileRead::TooLarge}}) {
    const std::string text(c.size, 'k');
    const auto whole = ReadWholeFile(Write("f", text), 10, Opening::DontWait);
    EXPECT_EQ(whole.result, c.result) << c.size;
    EXPECT_EQ(std::string(whole.bytes.begin(), whole.bytes.end()), c.result == WholeFileRead::Read ? text : "")
        << c.size;
  }
}

// Read at its offsets: the descriptor is where it was, for the reads that
// come after.
TEST_F(WholeFile, LeavesAPlainFilesDescriptorWhereItWas) {
  const int fd = open(Write("f", "0123456789").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 4, SEEK_SET), 4);
  const auto whole = ReadWholeFile(fd, 100);
  EXPECT_EQ(std::string(whole.bytes.begin(), whole.bytes.end()), "0123456789");
  char next = 0;
  EXPECT_EQ(read(fd, &next, 1), 1);
  EXPECT_EQ(next, '4');
  close(fd);
}

TEST_F(WholeFile, StopsAtTheCapOnWhatNeverEnds) {
  EXPECT_EQ(ReadWholeFile("/dev/zero", 1 << 20, Opening::Wait).result, WholeFileRead::TooLarge);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "abcdef", 6), 6);
  const auto more = ReadWholeFile(ends[0], 5);
  EXPECT_EQ(more.result, WholeFileRead::TooLarge);
  ASSERT_EQ(write(ends[1], "gh", 2), 2);
  close(ends[1]);
  // The rest of a pipe that ends within the cap, from where it stands.
  const auto rest = ReadWholeFile(ends[0], 5);
  EXPECT_EQ(rest.result, WholeFileRead::Read);
  EXPECT_EQ(std::string(rest.bytes.begin(), rest.bytes.end()), "gh");
  close(ends[0]);
}

TEST_F(WholeFile, SaysWhatFailed) {
  const auto missing = ReadWholeFile((folder_ / "nowhere").string(), 10, Opening::Wait);
  EXPECT_EQ(missing.result, WholeFileRead::Unopened);
  EXPECT_EQ(missing.error, ENOENT);
  const auto folder = ReadWholeFile(folder_.string(), 10, Opening::Wait);
  EXPECT_EQ(folder.result, WholeFileRead::Failed);
  EXPECT_EQ(folder.error, EISDIR);
  // A pipe with nobody writing is refused, not waited for.
  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // holds it open, writes nothing
  ASSERT_GE(writer, 0);
  const auto waiting = ReadWholeFile(fifo, 10, Opening::DontWait);
  EXPECT_EQ(waiting.result, WholeFileRead::Failed);
  EXPECT_EQ(waiting.error, EAGAIN);
  close(writer);
}

}  // namespace
