#pragma once
// A host for a program that only draws: the screen opens in memory, nothing
// is shown, no key ever comes (the program ends at its first wait for one),
// the clock stands at 0, and standard output is kept for reading.
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/host.h"

namespace platform {

class NullHost : public Host {
 public:
  bool OpenScreen() override { return true; }
  void CloseScreen() override {}
  void ShowFrame(const Frame&) override {}
  bool WaitForKeys(KeyWait) override { EndProgram({{0, true}}); }
  uint32_t ClockHundredths() override { return 0; }
  void WriteStandardOutput(std::string_view text) override { output.assign(text); }
  void Finish(const ProgramEnd&, const Frame&) override {}

  // What the program last wrote to standard output.
  std::string output;
};

}  // namespace platform
