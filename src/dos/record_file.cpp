// The run-time's files read in records: every step checked as the DOS
// run-time checks it, the bytes from the file source's opening.
#include "dos/record_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/ending.h"
#include "dos/host.h"

namespace platform {

static FileSource* file_source = nullptr;

void SetFileSource(FileSource* source) { file_source = source; }

static FileSource& Source() { return file_source != nullptr ? *file_source : DefaultFileSource(); }

}  // namespace platform

static void StartReading(RecordFile& file, uint16_t record_size) {
  file.record_size = record_size;
  file.position = 0;
  file.buffer_start = 0;
  file.buffer_length = 0;
}

RecordFile::~RecordFile() {
  if (opened.fd >= 0) close(opened.fd);
}

// Every file opened is told to the host, for one that notes what a run read.
bool OpenRecordFile(RecordFile& file, std::string_view name, uint16_t record_size) {
  StartReading(file, record_size);
  if (file.opened.fd >= 0) close(file.opened.fd);
  file.opened = {};
  if (name.empty()) return false;
  int error = 0;
  if (!platform::Source().Open(name, file.opened, error)) return false;
  if (platform::Host* host = platform::CurrentHostIfAny()) {
    host->FileOpened(name, file.opened.path, file.opened.bytes,
                     static_cast<size_t>(file.opened.bytes != nullptr ? file.opened.size : 0));
  }
  return true;
}

void ReopenRecordFile(RecordFile& file, uint16_t record_size) {
  StartReading(file, record_size);
  int error = 0;
  if (!platform::Source().Reopen(file.opened, error)) RunError(static_cast<uint16_t>(error), FileStep::Open, 0);
}

void ReadRecordFromFile(RecordFile& file, void* record) {
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(record);
  const bool in_memory = file.opened.bytes != nullptr;
  if (in_memory && file.position < file.opened.size) {
    done = static_cast<size_t>(std::min<int64_t>(file.record_size, file.opened.size - file.position));
    std::memcpy(bytes, file.opened.bytes + file.position, done);
    file.position += static_cast<int64_t>(done);
  }
  while (!in_memory && done < file.record_size) {
    const int64_t ahead = file.buffer_start + static_cast<int64_t>(file.buffer_length) - file.position;
    if (file.position >= file.buffer_start && ahead > 0) {
      const size_t take = std::min(static_cast<size_t>(ahead), file.record_size - done);
      std::memcpy(bytes + done, file.buffer + (file.position - file.buffer_start), take);
      done += take;
      file.position += static_cast<int64_t>(take);
      continue;
    }
    const ssize_t got = pread(file.opened.fd, file.buffer, sizeof file.buffer, static_cast<off_t>(file.position));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RunError(static_cast<uint16_t>(errno), FileStep::Read, 0);
    file.buffer_start = file.position;
    file.buffer_length = static_cast<size_t>(got);
    if (got == 0) break;
  }
  // The place is where the short read left the file: its end, or the
  // position moved to when that lies past the end.
  if (done < file.record_size) RunError(100, FileStep::Read, static_cast<uint32_t>(file.position));
}

// Whether each read succeeds follows from the size: a plain file ends there.
void SkipRecords(RecordFile& file, uint32_t count) {
  const int64_t end = file.position + int64_t{count} * file.record_size;
  if (end <= file.opened.size) {
    file.position = end;
    return;
  }
  // The reads would stop at the end, or at once when the position lies past it.
  file.position = std::max(file.position, file.opened.size);
  RunError(100, FileStep::Read, static_cast<uint32_t>(file.position));
}

// Reads go by position, so a move only sets it; past the end is no failure,
// and no position can fail, as with the DOS move.
void SeekRecord(RecordFile& file, uint32_t record) { file.position = int64_t{record} * file.record_size; }

// The bytes a source shares stay held for a reopening that takes them again.
void CloseRecordFile(RecordFile& file) {
  const int fd = file.opened.fd;
  file.opened.fd = -1;
  file.opened.bytes = nullptr;
  if (fd >= 0 && close(fd) != 0) RunError(static_cast<uint16_t>(errno), FileStep::Close, 0);
}
