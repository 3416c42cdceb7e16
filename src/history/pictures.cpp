#include "history/pictures.h"

#include "dos/record_file.h"
#include "session/recording_host.h"

namespace history {

// The pictures a session names that the art folder holds otherwise, or not
// at all, as the program would find them.
std::vector<std::string> OtherPictures(const platform::Session& session) {
  std::vector<std::string> other;
  for (const platform::SessionPicture& picture : session.pictures) {
    RecordFile file;
    std::string digest;
    if (OpenRecordFile(file, picture.name, 1)) {
      digest = file.opened.bytes != nullptr ? platform::Digest(file.opened.bytes, static_cast<size_t>(file.opened.size))
                                            : platform::FileDigest(file.opened.path);
    }
    if (digest != picture.digest) other.push_back(picture.name);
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
