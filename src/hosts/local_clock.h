#pragma once
// The PC's clock read from this machine's: what the native hosts (the
// window's, the terminal's) hand the program.
#include <cstdint>

namespace platform {

// The hundredths of a second since local midnight, as the PC's clock counts.
uint32_t LocalClockHundredths();

}  // namespace platform
