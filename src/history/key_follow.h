#pragma once
// The keys the program takes from the keyboard, seen from a host: what each
// look brought, and, at each call after, which of them the program has taken
// since, in order, with when each came. Only what the program took from the
// buffer is given: keys a Ctrl-Break threw away are not.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace history {

struct FollowedKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool lone = false;  // a byte alone: a 0 with no scan code after it
  uint64_t ms = 0;    // when the look that brought it ended
};

class KeyFollow {
 public:
  // Right after a look that ended at ms: the keys it put in the buffer.
  // Taken must have been called just before the look.
  void Looked(uint64_t ms);
  // The keys taken since the last call, oldest first, each handed to take.
  template <typename Take>
  void Taken(Take&& take) {
    for (size_t n = Untaken(); n > 0; --n) {
      take(keys_.front());
      keys_.pop_front();
    }
  }
  // A Ctrl-Break came: the buffer's keys are thrown away, never taken.
  void Stop() { stopped_ = true; }

 private:
  // How many of the keys followed are no longer in the buffer.
  size_t Untaken() const;

  std::deque<FollowedKey> keys_;  // in the buffer, as far as was seen
  bool stopped_ = false;
};

}  // namespace history
