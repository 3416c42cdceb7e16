// The run-time's random generator.
#include "dos/random.h"

#include "dos/host.h"

uint32_t RandSeed = 0;

void Randomize() { RandSeed = platform::CurrentHost().ClockHundredths(); }

uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813U + 1U;  // wraps modulo 2^32 on purpose
  return static_cast<uint16_t>((uint64_t{RandSeed} * n) >> 32);
}
