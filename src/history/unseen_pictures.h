#pragma once
// Pictures that nothing looks at. A history replays its games for what the
// program did, not for what the screen showed: a picture that draws whole,
// without a fault, plots the same first pixel and returns the same, wherever
// it is drawn, so the program goes on alike whatever its pixels. While the
// history replays, each such picture is served as a picture of one pixel
// instead, as long as its bytes stay those that were checked; any other
// (one that fails, draws nothing, or is read from its file each time) is
// served as it is.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos/file_source.h"

namespace history {

class UnseenPictures : public platform::FileSource {
 public:
  UnseenPictures();
  bool Open(std::string_view name, platform::OpenedFile& file, int& error) override;
  bool Reopen(platform::OpenedFile& file, int& error) override;
  // Checks the pictures first opened since the last call, each drawn once
  // in a run of its own; to be called between two runs. Until a picture is
  // checked, it is served as it is.
  void CheckNew();

 private:
  std::shared_ptr<const std::vector<uint8_t>> stand_in_;
  struct Whole {
    std::vector<uint8_t> bytes;  // checked to draw whole
    // The disk's kept copy they were last found in: the same copy is the
    // same bytes, with no need to compare them again.
    std::shared_ptr<const std::vector<uint8_t>> kept;
  };
  std::map<std::string, Whole, std::less<>> whole_;  // by path
  std::set<std::string, std::less<>> checked_;       // paths checked, whole or not
  std::map<std::string, std::string> to_check_;      // path -> the name it was opened by
};

}  // namespace history
