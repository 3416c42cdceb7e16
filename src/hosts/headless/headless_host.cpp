// The headless host.
#include "hosts/headless/headless_host.h"

#include <utility>

namespace platform {

HeadlessHost::HeadlessHost(Session session, uint32_t clock_start, bool graphics_available)
    : player_(std::move(session), clock_start), graphics_available_(graphics_available) {}

bool HeadlessHost::OpenScreen() { return graphics_available_; }

// The screen's contents stay in memory as they stood when it was closed.
void HeadlessHost::CloseScreen() {}

void HeadlessHost::ShowFrame(const Frame& frame) {
  if (frame.pixels != nullptr && on_frame) on_frame();
}

// A look at a time, whatever its kind; a poll never finds the keys it
// brings: they come just after the test. The run ends, waiting, when the
// session is done at a ReadKey, or at a second poll in a row that finds
// nothing.
bool HeadlessHost::WaitForKeys(KeyWait how) {
  if (!player_.Look() && how != KeyWait::Poll) EndProgram({{0, true}});
  return false;
}

uint32_t HeadlessHost::ClockHundredths() { return player_.ClockHundredths(); }

void HeadlessHost::WriteStandardOutput(std::string_view text) { standard_output_ += text; }

void HeadlessHost::Finish(const ProgramEnd&, const Frame&) {}

}  // namespace platform
