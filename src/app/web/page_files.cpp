#include "app/web/page_files.h"

#include <cerrno>
#include <utility>

namespace platform::web {

namespace {

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

PageFiles::PageFiles(const BuiltFile* built, size_t count) {
  for (size_t i = 0; i < count; ++i) built_.emplace(Lower(built[i].name), built[i]);
}

void PageFiles::AddSkin(std::string_view name, std::vector<uint8_t> bytes) {
  const std::vector<uint8_t>*& skin = skin_[Lower(name)];
  // The same picture dropped again takes no more room.
  if (skin == nullptr || *skin != bytes) skin = &skin_bytes_.emplace_back(std::move(bytes));
}

bool PageFiles::Open(std::string_view name, OpenedFile& file, int& error) {
  file.path = Lower(name);
  last_opened_.assign(name.data(), name.size());
  return Reopen(file, error);
}

bool PageFiles::Reopen(OpenedFile& file, int& error) {
  // The bytes stay as they are while served (a new skin is a new vector),
  // and no opening needs to hold them.
  file.fd = -1;
  file.same_at_reopen = true;
  if (const auto skin = skin_.find(file.path); skin != skin_.end()) {
    file.bytes = skin->second->data();
    file.size = static_cast<int64_t>(skin->second->size());
    return true;
  }
  if (const auto built = built_.find(file.path); built != built_.end()) {
    file.bytes = built->second.bytes;
    file.size = static_cast<int64_t>(built->second.size);
    return true;
  }
  error = ENOENT;
  return false;
}

}  // namespace platform::web
