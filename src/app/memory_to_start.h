#pragma once
// Whether the process has the memory to start in. With less, the C++
// run-time has not even set aside its own for reporting a failure, so the
// first allocation that fails would abort instead of being told; a program
// asks first and ends with one line.
#include <cstdlib>

namespace memory_to_start {

// 128 KB, more than the run-time's reserve: had that
// reserve failed, this fails too.
inline bool Enough() {
  void* room = std::malloc(128 * 1024);
  std::free(room);
  return room != nullptr;
}

}  // namespace memory_to_start
