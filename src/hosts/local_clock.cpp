// The PC's clock from the machine's.
#include "hosts/local_clock.h"

#include <ctime>

namespace platform {

uint32_t LocalClockHundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return static_cast<uint32_t>(seconds * 100 + now.tv_nsec / 10000000);
}

}  // namespace platform
