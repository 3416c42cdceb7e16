#include "history/pictures.h"

#include <algorithm>
#include <map>

#include "dos/record_file.h"
#include "session/recording_host.h"

namespace history {

// The pictures a session names that the art folder holds otherwise, or not
// at all, as the program would find them.
std::vector<std::string> OtherPictures(const platform::Session& session) {
  std::vector<std::string> other;
  // A name given again is the same file: its digest is made once, and the
  // name listed once.
  std::map<std::string, std::string, std::less<>> found;
  for (const platform::SessionPicture& picture : session.pictures) {
    auto known = found.find(picture.name);
    if (known == found.end()) {
      RecordFile file;
      std::string digest;
      if (OpenRecordFile(file, picture.name, 1)) {
        digest = file.opened.bytes != nullptr
                     ? platform::Digest(file.opened.bytes, static_cast<size_t>(file.opened.size))
                     : platform::FileDigest(file.opened.path);
      }
      known = found.emplace(picture.name, std::move(digest)).first;
    } else if (std::find(other.begin(), other.end(), picture.name) != other.end()) {
      continue;
    }
    if (known->second != picture.digest) other.push_back(picture.name);
  }
  return other;
}

std::vector<std::string> OtherPictures(const platform::Session& session, const std::vector<std::string>& folders) {
  if (session.pictures.empty()) return {};
  platform::SetFileFolders(folders);
  std::vector<std::string> other = OtherPictures(session);
  platform::SetFileFolders({"."});
  return other;
}

}  // namespace history
