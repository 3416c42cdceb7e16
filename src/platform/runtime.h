#pragma once
// The run-time: the random generator, files read in fixed-size records with
// every step checked, and ending the program.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Host;
}

// The generator's state: seed <- seed * 134775813 + 1 (mod 2^32).
extern uint32_t RandSeed;
// Seeds the generator from the clock, in hundredths of a second.
void Randomize();
// A uniform integer 0..n-1 (0 when n is 0).
uint16_t Random(uint16_t n);

// A file opened for reading in records of a fixed size.
// Closed by its destructor too, so that a program ended in the middle of a
// read leaves no file open.
struct RecordFile {
  int fd = -1;
  uint16_t record_size = 1;
  std::string path;  // the name as resolved, for a later opening
  // Read ahead within one opening, so that a 1-byte record costs a memory
  // read and not a system call; every opening starts it afresh.
  int64_t position = 0;      // of the next byte to read
  int64_t buffer_start = 0;  // file position of buffer[0]
  size_t buffer_length = 0;  // bytes of buffer that hold the file
  uint8_t buffer[4096];

  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();
};

// Opens an existing plain file by name. A name with a path separator stands
// as given; otherwise each file folder in turn is asked for the exact name
// and then for one that equals it ignoring ASCII letter case (the first in
// byte order). False when it cannot be opened: it is absent, not a plain
// file, or refused; nothing stays open then.
bool OpenRecordFile(RecordFile& file, std::string_view name, uint16_t record_size);
// Opening that must succeed: any failure is a run-time error.
void ReopenRecordFile(RecordFile& file, uint16_t record_size);
// Reads the next record; meeting the end of the file is run-time error 100.
void ReadRecord(RecordFile& file, void* record);
// Moves to record k (byte k * record size); past the end is no failure.
void SeekRecord(RecordFile& file, uint32_t record);
void CloseRecordFile(RecordFile& file);

// The file steps, named in the run-time error's place (the segment part).
enum class FileStep : uint16_t { Open = 1, Read = 2, Seek = 3, Close = 4 };

// Ends the program with "Runtime error NNN at SSSS:OOOO." on standard output
// and the code as exit status.
[[noreturn]] void RunError(uint16_t code, FileStep step, uint32_t position);
// Ends the program with this exit status; a noted Ctrl-Break takes its place.
[[noreturn]] void Halt(int status);

namespace platform {

// How a run of the program ended.
struct ProgramEnd {
  int status = 0;
  bool waiting = false;  // the host ran out of keys while the program waited
};

// Thrown to unwind to RunProgram; a host throws it with waiting set.
struct ProgramEnded {
  ProgramEnd end;
};

// Folders where a plain name is looked for, in order; "." by default.
void SetFileFolders(std::vector<std::string> folders);

// Runs the whole program on the host, from a fresh platform state to its end.
ProgramEnd RunProgram(Host& host, const std::function<void()>& program);

}  // namespace platform
