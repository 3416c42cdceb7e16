// Serving the pictures nothing looks at as one pixel.
#include "history/unseen_pictures.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/disk_files.h"
#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/null_host.h"
#include "picture/picture.h"

namespace history {

namespace {

// A 4-bit picture of 1 x 1 pixels: the fields the loader reads, then its
// one row of 4 bytes.
std::vector<uint8_t> OnePixel() {
  std::vector<uint8_t> bytes(34, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  bytes[10] = 30;  // where the rows begin
  bytes[18] = 1;   // width
  bytes[22] = 1;   // height
  bytes[28] = 4;   // bits a pixel
  return bytes;
}

int32_t Field(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
                              uint32_t{b[at + 3]} << 24);
}

// The picture checked, served alone from memory.
class OneFile : public platform::FileSource {
 public:
  OneFile(std::string name, const std::vector<uint8_t>& bytes) : name_(std::move(name)), bytes_(bytes) {}
  bool Open(std::string_view name, platform::OpenedFile& file, int& error) override {
    file.path = std::string(name);
    return Reopen(file, error);
  }
  bool Reopen(platform::OpenedFile& file, int& error) override {
    if (file.path != name_) {
      error = ENOENT;
      return false;
    }
    file.bytes = bytes_.data();
    file.size = static_cast<int64_t>(bytes_.size());
    file.fd = -1;
    file.same_at_reopen = true;
    return true;
  }

 private:
  std::string name_;
  const std::vector<uint8_t>& bytes_;
};

// Whether the picture draws whole and plots a pixel: a 4-bit picture of at
// least one row and column (its height's low 16 bits read as signed, as the
// loader reads it) whose every read succeeds.
bool DrawsWhole(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 30 || (bytes[28] | bytes[29] << 8) != 4 || Field(bytes, 18) < 1 ||
      static_cast<int16_t>(Field(bytes, 22)) < 1) {
    return false;
  }
  OneFile one(name, bytes);
  platform::SetFileSource(&one);
  platform::NullHost quiet;
  int16_t drawn = -1;
  const platform::ProgramEnd end = platform::RunProgram(quiet, [&] {
    platform::InitGraphVga();
    drawn = DrawPicture(0, 0, name, 0);
  });
  platform::SetFileSource(nullptr);
  return end.status == 0 && !end.waiting && drawn == static_cast<int16_t>(Field(bytes, 22));
}

}  // namespace

UnseenPictures::UnseenPictures() : stand_in_(std::make_shared<const std::vector<uint8_t>>(OnePixel())) {}

bool UnseenPictures::Open(std::string_view name, platform::OpenedFile& file, int& error) {
  if (!platform::DiskFiles().Open(name, file, error)) return false;
  if (!checked_.count(file.path)) {
    to_check_.emplace(file.path, std::string(name));
    return true;
  }
  const auto found = whole_.find(file.path);
  // Only bytes in memory are compared; a file read each time is served as it is.
  if (found == whole_.end() || file.bytes == nullptr) return true;
  Whole& whole = found->second;
  if (file.hold == nullptr || file.hold != whole.kept) {
    if (static_cast<size_t>(file.size) != whole.bytes.size() ||
        std::memcmp(file.bytes, whole.bytes.data(), whole.bytes.size()) != 0) {
      return true;
    }
    whole.kept = file.hold;
  }
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.hold = stand_in_;
  file.bytes = stand_in_->data();
  file.size = static_cast<int64_t>(stand_in_->size());
  file.same_at_reopen = true;
  return true;
}

bool UnseenPictures::Reopen(platform::OpenedFile& file, int& error) {
  if (file.bytes == stand_in_->data()) return true;
  return platform::DiskFiles().Reopen(file, error);
}

void UnseenPictures::CheckNew() {
  for (const auto& [path, name] : to_check_) {
    checked_.insert(path);
    platform::OpenedFile file;
    int error = 0;
    platform::SetFileSource(nullptr);
    if (!platform::DiskFiles().Open(name, file, error) || file.path != path || file.bytes == nullptr) {
      if (file.fd >= 0) close(file.fd);
      continue;
    }
    std::vector<uint8_t> bytes(file.bytes, file.bytes + file.size);
    if (DrawsWhole(name, bytes)) whole_.emplace(path, Whole{std::move(bytes), nullptr});
  }
  to_check_.clear();
}

}  // namespace history
