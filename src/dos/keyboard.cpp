// The keyboard buffer, ReadKey and KeyPressed.
#include "dos/keyboard.h"

#include <cstddef>
#include <vector>

#include "dos/disk_files.h"
#include "dos/ending.h"
#include "dos/frame.h"

namespace platform {

// The keys waiting, first in first out. A vector from a moving front, not a
// deque: an empty one allocates nothing, so the state needs no memory before
// main, where running out of it could only abort.
class KeyQueue {
 public:
  void push_back(uint32_t key) { keys_.push_back(key); }
  size_t size() const { return keys_.size() - front_; }
  bool empty() const { return size() == 0; }
  uint32_t at(size_t i) const { return keys_.at(front_ + i); }
  uint32_t front() const { return keys_.at(front_); }
  void pop_front() {
    // The taken keys' room is used again once all are taken, or once they
    // are most of it: the queue never outgrows what waits by much.
    if (++front_ == keys_.size()) {
      clear();
    } else if (front_ >= 64 && front_ * 2 >= keys_.size()) {
      keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(front_));
      front_ = 0;
    }
  }
  void clear() {
    keys_.clear();
    front_ = 0;
  }

 private:
  std::vector<uint32_t> keys_;
  size_t front_ = 0;
};

struct KeyboardState {
  // Character in bits 0..7, scan code in bits 8..15, and kLoneByte for a
  // byte that comes alone: a 0 that no scan code follows.
  KeyQueue buffer;
  int kept_scan = -1;  // the second half of an extended key already read
  bool last_poll_found_none = false;
};
static KeyboardState Keyboard;

void ResetKeyboard() { Keyboard = KeyboardState{}; }

void DropWaitingKeys() {
  Keyboard.buffer.clear();
  Keyboard.kept_scan = -1;
}

constexpr uint32_t kLoneByte = 1U << 16;

void PushKey(uint8_t ch, uint8_t scan) { Keyboard.buffer.push_back(uint32_t{scan} << 8 | ch); }

void PushByte(uint8_t byte) { Keyboard.buffer.push_back(kLoneByte | byte); }

size_t KeysInBuffer() { return Keyboard.buffer.size(); }

BufferedKey KeyInBuffer(size_t i) {
  const uint32_t key = Keyboard.buffer.at(i);
  return {static_cast<uint8_t>(key & 0xFFU), static_cast<uint8_t>((key >> 8) & 0xFFU), (key & kLoneByte) != 0};
}

static bool KeyWaiting() { return Keyboard.kept_scan >= 0 || !Keyboard.buffer.empty(); }

}  // namespace platform

using platform::Keyboard;

uint8_t ReadKey() {
  platform::ActOnBreak();
  Keyboard.last_poll_found_none = false;
  if (Keyboard.kept_scan >= 0) {
    const auto scan = static_cast<uint8_t>(Keyboard.kept_scan);
    Keyboard.kept_scan = -1;
    return scan;
  }
  if (Keyboard.buffer.empty()) {
    platform::Host& host = platform::CurrentHost();
    host.ShowFrame(platform::CurrentFrame());
    platform::RecheckFiles();
    while (Keyboard.buffer.empty() && !platform::BreakPending()) host.WaitForKeys(platform::KeyWait::Block);
    platform::ActOnBreak();
  }
  const uint32_t key = Keyboard.buffer.front();
  Keyboard.buffer.pop_front();
  const auto ch = static_cast<uint8_t>(key & 0xFFU);
  if (ch == 0 && (key & platform::kLoneByte) == 0) Keyboard.kept_scan = static_cast<int>((key >> 8) & 0xFFU);
  return ch;
}

bool KeyPressed() {
  if (platform::BreakPending() || platform::KeyWaiting()) {
    Keyboard.last_poll_found_none = false;
    return true;
  }
  platform::Host& host = platform::CurrentHost();
  const bool again = Keyboard.last_poll_found_none;
  if (!again) host.ShowFrame(platform::CurrentFrame());
  // Found nothing twice with nothing drawn in between: a program that waits.
  const platform::KeyWait how = !again                            ? platform::KeyWait::Poll
                                : platform::DrawnSinceLastFrame() ? platform::KeyWait::PollAgain
                                                                  : platform::KeyWait::Idle;
  platform::RecheckFiles();
  const bool found = host.WaitForKeys(how);
  Keyboard.last_poll_found_none = !found;
  return found;
}
