#pragma once
// Random key scripts for whole programs, weighted so that the menus lead
// into games and the games are played on.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace soak {

struct KeyScript {
  std::string text;                 // in the replay runner's words, "|" between bursts
  std::vector<int64_t> burst_keys;  // keys in each burst, Break included
};

// Bursts of 1..N keys (N chosen per script), enough of them to get into
// games and finish some; now and then one Break somewhere.
KeyScript RandomKeyScript(std::mt19937_64& rng);

}  // namespace soak
