#pragma once
// The run-time's files: read in fixed-size records, every step checked; a
// failed step after the first opening is a run-time error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

namespace platform {
// Folders where a plain name is looked for, in order; "." by default.
void SetFileFolders(std::vector<std::string> folders);
}  // namespace platform
