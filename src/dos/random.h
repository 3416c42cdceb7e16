#pragma once
// The run-time's random generator, seeded from the host's clock.
#include <cstdint>

// The generator's state: seed <- seed * 134775813 + 1 (mod 2^32).
extern uint32_t RandSeed;
// Seeds the generator from the clock, in hundredths of a second.
void Randomize();
// A uniform integer 0..n-1 (0 when n is 0).
uint16_t Random(uint16_t n);
