#pragma once
// The run-time's files: read in fixed-size records, every step checked; a
// failed step after the first opening is a run-time error.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A file opened for reading in records of a fixed size. Its bytes come
// either from memory (a small file kept since an earlier reading, or a file
// served from memory) or from its descriptor, read ahead within one opening.
// Closed by its destructor too, so that a program ended in the middle of a
// read leaves no file open.
struct RecordFile {
  int fd = -1;
  uint16_t record_size = 1;
  std::string path;      // the name as resolved, for a later opening
  int64_t position = 0;  // of the next byte to read
  int64_t size = 0;      // of the file at its opening: what a move over records is checked against
  // The bytes in memory, when in_memory; `kept` holds them alive when they
  // are a kept copy.
  bool in_memory = false;
  const uint8_t* bytes = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> kept;
  // Kept bytes checked at this opening, for the reopening that follows it.
  std::shared_ptr<const std::vector<uint8_t>> reopen_kept;
  // Read ahead from the descriptor, so that a 1-byte record costs a memory
  // read and not a system call; every opening starts it afresh.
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
// Opening that must succeed: any failure is a run-time error. After an
// opening from kept bytes it takes the same bytes without looking at the file
// again, so a draw checks its file once.
void ReopenRecordFile(RecordFile& file, uint16_t record_size);
// Reads the next record; meeting the end of the file is run-time error 100.
void ReadRecordFromFile(RecordFile& file, void* record);
inline void ReadRecord(RecordFile& file, void* record) {
  // The loader's byte from memory, without a call.
  if (file.in_memory && file.record_size == 1 && file.position < file.size) {
    *static_cast<uint8_t*>(record) = file.bytes[file.position++];
    return;
  }
  ReadRecordFromFile(file, record);
}
// Moves over the next count records as reading them one by one would: when
// the file ends among them, the same run-time error 100 at the same place.
void SkipRecords(RecordFile& file, uint32_t count);
// Moves to record k (byte k * record size); past the end is no failure.
void SeekRecord(RecordFile& file, uint32_t record);
void CloseRecordFile(RecordFile& file);

namespace platform {
// Folders where a plain name is looked for, in order; "." by default. Forgets
// the kept files.
void SetFileFolders(std::vector<std::string> folders);

// Small files are kept in memory after their first reading and read from
// there while the file stays the same: the same device, inode, size,
// modification and change time, from one stat at each opening. A file changed
// less than `settle` nanoseconds before it was read is not kept, since a
// change within the same tick of the file system's clock would leave all of
// these the same. Files over `per_file` bytes are read from the file each
// time; when the kept files would pass `total` bytes, all are forgotten.
struct KeptFileLimits {
  size_t per_file = 256 * 1024;  // a full-screen 4-bit picture is 150 KiB
  size_t total = 2 * 1024 * 1024;
  int64_t settle = 2'000'000'000;
};
void SetKeptFileLimits(const KeptFileLimits& limits);
void ForgetKeptFiles();

// Serves the file at this path (as resolved from a plain name, so "fuzz.vlk"
// in the folder ".") from the bytes given, which must stay valid until
// StopServingFromMemory. Every step behaves as with a plain file holding the
// bytes. For the fuzzer.
void ServeFromMemory(std::string path, const uint8_t* data, size_t size);
void StopServingFromMemory();
}  // namespace platform
