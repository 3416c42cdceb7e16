#pragma once
// The page's files, served to the game from memory with no file system in
// between: the build's pictures, compiled into the module, and over them a
// dropped skin's, each found by name ignoring case as the file folders
// find theirs.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_source.h"

namespace platform::web {

// One of the build's files, as embed_files.js writes them.
struct BuiltFile {
  const char* name;
  const uint8_t* bytes;
  size_t size;
};

class PageFiles : public FileSource {
 public:
  PageFiles(const BuiltFile* built, size_t count);
  // A dropped picture, served from the next opening on in place of the
  // build's of that name.
  void AddSkin(std::string_view name, std::vector<uint8_t> bytes);

  bool Open(std::string_view name, OpenedFile& file, int& error) override;
  bool Reopen(OpenedFile& file, int& error) override;

  // The name the game opened last ("" after ForgetOpened): the picture a
  // run-time error is about, asked for only then.
  const std::string& last_opened() const { return last_opened_; }
  void ForgetOpened() { last_opened_.clear(); }

 private:
  std::string last_opened_;
  // By the name in lower case.
  std::map<std::string, BuiltFile, std::less<>> built_;
  std::map<std::string, const std::vector<uint8_t>*, std::less<>> skin_;
  // Every skin's bytes, kept while the page lasts: a file opened on a
  // picture that another drop replaced still reads what it opened.
  std::list<std::vector<uint8_t>> skin_bytes_;
};

}  // namespace platform::web
