#pragma once
// A file source that serves files from memory: each step on one of them
// behaves as on a plain file holding its bytes; any other name is absent.
// The fuzzer serves its input this way, with no file system in between.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dos/file_source.h"

class MemoryFiles : public platform::FileSource {
 public:
  // Serves name (exactly as the program opens it) from the bytes given,
  // which must stay valid while they are served.
  void Serve(std::string name, const uint8_t* data, size_t size) { files_[std::move(name)] = {data, size}; }
  void Clear() { files_.clear(); }

  bool Open(std::string_view name, platform::OpenedFile& file, int& error) override;
  bool Reopen(platform::OpenedFile& file, int& error) override;

 private:
  struct Bytes {
    const uint8_t* data;
    size_t size;
  };
  std::unordered_map<std::string, Bytes> files_;
};
