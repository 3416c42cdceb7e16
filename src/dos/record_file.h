#pragma once
// The run-time's files: read in fixed-size records, every step checked; a
// failed step after the first opening is a run-time error. Where the bytes
// come from is the file source's (file_source.h): the file folders on disk
// unless another is set.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/disk_files.h"
#include "dos/file_source.h"

// A file opened for reading in records of a fixed size: its bytes in memory
// or read ahead from its descriptor within one opening. Closed by its
// destructor too, so that a program ended in the middle of a read leaves no
// file open.
struct RecordFile {
  platform::OpenedFile opened;
  uint16_t record_size = 1;
  int64_t position = 0;  // of the next byte to read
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

// Opens an existing plain file by name, as the file source finds it (on
// disk: in the file folders, ignoring letter case). False when it cannot be
// opened; nothing stays open then.
bool OpenRecordFile(RecordFile& file, std::string_view name, uint16_t record_size);
// Opening that must succeed: any failure is a run-time error. After an
// opening whose bytes the source checked it takes the same bytes without
// looking at the file again, so a draw checks its file once.
void ReopenRecordFile(RecordFile& file, uint16_t record_size);
// Reads the next record; meeting the end of the file is run-time error 100.
void ReadRecordFromFile(RecordFile& file, void* record);
inline void ReadRecord(RecordFile& file, void* record) {
  // The loader's byte from memory, without a call.
  if (file.opened.bytes != nullptr && file.record_size == 1 && file.position < file.opened.size) {
    *static_cast<uint8_t*>(record) = file.opened.bytes[file.position++];
    return;
  }
  ReadRecordFromFile(file, record);
}
// The next count records as reading them one by one would give them, when
// the file is in memory and holds them all; null otherwise (read them then).
// Nothing is read: SkipRecords moves over them.
inline const uint8_t* RecordsInMemory(const RecordFile& file, uint32_t count) {
  if (file.opened.bytes == nullptr || file.position < 0 ||
      file.position + int64_t{count} * file.record_size > file.opened.size) {
    return nullptr;
  }
  return file.opened.bytes + file.position;
}
// Moves over the next count records as reading them one by one would: when
// the file ends among them, the same run-time error 100 at the same place.
void SkipRecords(RecordFile& file, uint32_t count);
// Moves to record k (byte k * record size); past the end is no failure.
void SeekRecord(RecordFile& file, uint32_t record);
void CloseRecordFile(RecordFile& file);

namespace platform {
// Where every later opening takes its files from; null for the program's
// own (DefaultFileSource). A program's tools may serve files of their own.
void SetFileSource(FileSource* source);
// The program's own source: the file folders on disk (DiskFiles, in
// default_file_source.cpp), unless the program defines its own, as the
// page does, which has no disk: a definition of the program's own comes
// first at the link, and the disk's code stays out of it.
FileSource& DefaultFileSource();
}  // namespace platform
