// The run-time: the generator, and the file steps with their error report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "dos/random.h"
#include "dos/record_file.h"
#include "support/test_support.h"

using test_support::RunHeadless;
using test_support::TempDir;

namespace {

// Checks the first five draws after each seed. They share one RandSeed, so a wrong step early in a
// row also spoils the values after it.
TEST(Random, FirstValuesForSeeds) {
  struct Case {
    uint32_t seed;
    std::vector<uint16_t> expected;  // Random(100) three times, Random(65535), Random(8)
  };
  // The rows for seeds 0 and 1 overlap: after its first draw, 0, seed 0 gives 3 and 86, which are
  // the first two draws of seed 1.
  const Case cases[] = {{0, {0, 3, 86, 13276, 2}},
                        {1, {3, 86, 20, 17885, 5}},
                        {12345, {38, 28, 7, 36280, 5}},
                        {4294967295U, {96, 20, 51, 8666, 6}}};
  for (const Case& c : cases) {
    // Setting the seed here restarts the sequence, so no case depends on the draws of the case
    // before.
    RandSeed = c.seed;
    std::vector<uint16_t> got;
    // The order of the limits is part of the expectation. The draw with limit 65535 also shows
    // that results are unsigned: 36280 would not fit a signed 16-bit value.
    for (const int n : {100, 100, 100, 65535, 8}) got.push_back(Random(static_cast<uint16_t>(n)));
    EXPECT_EQ(got, c.expected) << c.seed;
  }
}

// The run's clock starts at 700, the third argument of RunHeadless. The first Randomize takes 700
// as the seed and the second 701, so two calls in a row do not restart the same sequence.
TEST(Random, RandomizeTakesTheClockAndEachReadingAdvances) {
  uint32_t first = 0;
  uint32_t second = 0;
  RunHeadless(
      [&] {
        Randomize();
        first = RandSeed;
        Randomize();
        second = RandSeed;
      },
      "", 700);
  EXPECT_EQ(first, 700U);
  EXPECT_EQ(second, 701U);
}

// With records of 2 bytes the file holds three, numbered from 0. Record 0 is bytes 1, 2;
// SeekRecord to 2 skips to byte offset 4, so the next read gives 5, 6. A seek counted in bytes
// would give 3, 4 instead.
TEST(Files, ReadsRecordsAndMovesByRecordSize) {
  TempDir dir;
  dir.Write("data.bin", {1, 2, 3, 4, 5, 6});
  std::vector<int> got;
  const auto result = RunHeadless([&] {
    RecordFile file;
    // A failed ASSERT leaves only this lambda, not the test. The checks after the run still
    // execute, and got is then empty.
    ASSERT_TRUE(OpenRecordFile(file, "data.bin", 2));
    uint8_t rec[2];
    ReadRecord(file, rec);
    got.assign(rec, rec + 2);
    SeekRecord(file, 2);
    ReadRecord(file, rec);
    got.insert(got.end(), rec, rec + 2);
    CloseRecordFile(file);
  });
  EXPECT_EQ(result.end.status, 0);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 5, 6}));
}

// A file step that fails ends the program with the run-time's error line:
// the error's number, and where it happened as segment:offset.
struct FileErrorCase {
  const char* name;
  std::vector<uint8_t> bytes;                              // of the file f.bin
  std::function<void(RecordFile&, const TempDir&)> steps;  // after f.bin is opened
  // ReadRecord gets only a pointer, so the buffer used in steps must hold at least this many
  // bytes.
  uint16_t record_size;
  int status;
  // Compared whole, with the line end. The number is padded to three digits, so status 2 prints as
  // 002.
  const char* output;
};

class FileErrorTable : public ::testing::TestWithParam<FileErrorCase> {};

// Here went_on stays false only because the failing step never returns to the lambda. A step that
// merely reported its failure and carried on would set it.
TEST_P(FileErrorTable, EndsWithTheRunTimeErrorLine) {
  const FileErrorCase& c = GetParam();
  TempDir dir;
  dir.Write("f.bin", c.bytes);
  bool went_on = false;
  const auto result = RunHeadless([&] {
    RecordFile file;
    ASSERT_TRUE(OpenRecordFile(file, "f.bin", c.record_size));
    c.steps(file, dir);
    went_on = true;
  });
  EXPECT_FALSE(went_on);
  EXPECT_EQ(result.end.status, c.status);
  EXPECT_EQ(result.standard_output, c.output);
}

INSTANTIATE_TEST_SUITE_P(Files, FileErrorTable,
                         ::testing::Values(FileErrorCase{"ReadPastEnd",
                                                         {1, 2, 3},
                                                         [](RecordFile& file, const TempDir&) {
                                                           // One record is 30 bytes and the file has 3, so the
                                                           // read falls short. The expected offset, 0003,
                                                           // equals the bytes that were there.
                                                           uint8_t record[30];
                                                           ReadRecord(file, record);
                                                         },
                                                         30,
                                                         100,
                                                         "Runtime error 100 at 0002:0003.\n"},
                                           // Seeking past the end is no failure; the read after it is.
                                           FileErrorCase{"SeekPastEnd",
                                                         {1},
                                                         [](RecordFile& file, const TempDir&) {
                                                           // With records of 1 byte, record 1000 is byte 1000,
                                                           // which is 03E8 in the expected line.
                                                           SeekRecord(file, 1000);
                                                           uint8_t b = 0;
                                                           ReadRecord(file, &b);
                                                         },
                                                         1,
                                                         100,
                                                         "Runtime error 100 at 0002:03E8.\n"},
                                           FileErrorCase{"ReopenAFileThatWentAway",
                                                         {1},
                                                         [](RecordFile& file, const TempDir& dir) {
                                                           // The file is closed before it is removed, so the
                                                           // reopening has to find the name on disk again, and
                                                           // fails there.
                                                           CloseRecordFile(file);
                                                           std::filesystem::remove(dir.path() / "f.bin");
                                                           ReopenRecordFile(file, 1);
                                                         },
                                                         1,
                                                         2,
                                                         "Runtime error 002 at 0001:0000.\n"}),  // ENOENT
                         [](const auto& info) { return std::string(info.param.name); });

// Opening is the one step here that reports failure by its result instead of ending the program.
// Since opened starts as true, a run that ended before the assignment would fail the test too.
TEST(Files, NamesThatCannotBeOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "dir.vlk");
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
  // the test here instead of failing.
  ASSERT_EQ(mkfifo((dir.path() / "fifo.vlk").c_str(), 0600), 0);
  for (const char* name : {"absent.vlk", "dir.vlk", "fifo.vlk", ""}) {
    bool opened = true;
    RunHeadless([&] {
      RecordFile file;
      opened = OpenRecordFile(file, name, 1);
    });
    EXPECT_FALSE(opened) << name;
  }
}

// The three panel files differ only in case, so this needs a file system that tells case apart.
// The first byte of each file shows which one was opened.
TEST(Files, NameLookupIgnoresCaseWhenNoExactMatch) {
  TempDir dir;
  dir.Write("panel.VLK", {'b'});
  dir.Write("PANEL.vlk", {'a'});
  dir.Write("Panel.vlk", {'c'});
  dir.Write("Mina.vlk", {'m'});
  struct Case {
    const char* name;
    int expected;  // first byte, or -1 for not opened
  };
  // An exact name wins. For panel.vlk there is none, and of the three candidates PANEL.vlk is
  // taken: it was written second but comes first in byte order, as capitals sort before small
  // letters. The name mina.vl shows that a mere beginning of a name is no match.
  for (const Case& c : {Case{"PANEL.vlk", 'a'}, Case{"panel.vlk", 'a'}, Case{"mina.vlk", 'm'}, Case{"MINA.VLK", 'm'},
                        Case{"mina.vl", -1}}) {
    int got = -1;
    RunHeadless([&] {
      RecordFile file;
      if (OpenRecordFile(file, c.name, 1)) {
        uint8_t b;
        ReadRecord(file, &b);
        got = b;
      }
    });
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Both flags start with the value the test rejects, so neither check can pass unless its open was
// reached. The second name differs from the file only in case, and no lookup by case rescues it.
TEST(Files, NameWithPathSeparatorIsTakenAsGiven) {
  TempDir dir;
  dir.Write("Upper.vlk", {'u'});
  bool exact = false;
  bool other_case = true;
  RunHeadless([&] {
    RecordFile file;
    exact = OpenRecordFile(file, (dir.path() / "Upper.vlk").string(), 1);
    RecordFile other;
    other_case = OpenRecordFile(other, (dir.path() / "upper.vlk").string(), 1);
  });
  EXPECT_TRUE(exact);
  EXPECT_FALSE(other_case);
}

}  // namespace
