#pragma once
// The pictures a session was played with, held against those found now.
#include <string>
#include <vector>

#include "session/session.h"

namespace history {

// The pictures a session names that the folders hold otherwise, or not at
// all, found as the program finds them.
std::vector<std::string> OtherPictures(const platform::Session& session, const std::vector<std::string>& folders);
// The same in the file folders set now.
std::vector<std::string> OtherPictures(const platform::Session& session);

}  // namespace history
