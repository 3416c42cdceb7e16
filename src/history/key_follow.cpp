// Following the keys the program takes.
#include "history/key_follow.h"

#include "dos/host.h"

namespace history {

size_t KeyFollow::Untaken() const {
  if (stopped_) return 0;
  const size_t waiting = platform::KeysInBuffer();
  return waiting < keys_.size() ? keys_.size() - waiting : 0;
}

void KeyFollow::Looked(uint64_t ms) {
  if (stopped_) return;
  // A look starts with the buffer empty; anything in it beyond the keys
  // followed came during the look.
  for (size_t i = keys_.size(); i < platform::KeysInBuffer(); ++i) {
    const platform::BufferedKey key = platform::KeyInBuffer(i);
    keys_.push_back({key.ch, key.scan, key.lone_byte, ms});
  }
}

}  // namespace history
