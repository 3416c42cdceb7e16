// Random key scripts: menu keys to start a game, then bursts of game keys.
#include "key_scripts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace soak {

namespace {

using Burst = std::vector<std::string>;

struct WeightedKey {
  const char* word;  // nullptr: any byte, written as #N
  double weight;
  bool leaves;  // opens a cell, deals again or leaves the game
};

// Cursor keys, Space and Enter most of all, so that games go on for a while;
// Esc and Tab less, since they end or restart a game; H, P, K and M are the
// arrows' second bytes typed as letters.
const WeightedKey kGameKeys[] = {
    {"Up", 9, false},     {"Down", 9, false}, {"Left", 9, false}, {"Right", 9, false}, {"Space", 12, true},
    {"Enter", 12, false}, {"Tab", 1, true},   {"Esc", 2, true},   {"H", 1, false},     {"P", 1, false},
    {"K", 1, false},      {"M", 1, false},    {nullptr, 2, true},
};

const char* const kMenuWords[] = {"Enter", "Esc", "Up", "Down", "H", "P"};
const double kMenuWeights[] = {10, 2, 2, 2, 0.5, 0.5};

int Uniform(std::mt19937_64& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

std::string RandomWord(std::discrete_distribution<size_t>& pick, std::mt19937_64& rng) {
  const WeightedKey& key = kGameKeys[pick(rng)];
  if (key.word != nullptr) return key.word;
  return std::string("#").append(std::to_string(Uniform(rng, 0, 255)));
}

// The way into a game from wherever the program is: Esc leaves a game (or
// confirms the main menu's first entry), Enter opens the level menu, the
// level is picked. Now and then any menu keys instead, the help page and the
// closing screen among them.
void AddMenuKeys(std::vector<Burst>& bursts, std::mt19937_64& rng) {
  static const char* const kLevels[] = {"Enter", "Enter", "Enter", "Down Enter", "Up Enter", "P Enter"};
  if (Uniform(rng, 0, 3) != 0) {
    bursts.push_back({"Esc"});
    bursts.push_back({"Enter"});
    bursts.push_back({kLevels[Uniform(rng, 0, static_cast<int>(std::size(kLevels)) - 1)]});
    return;
  }
  std::discrete_distribution<size_t> menu_keys(std::begin(kMenuWeights), std::end(kMenuWeights));
  for (int b = Uniform(rng, 1, 3); b > 0; --b) {
    bursts.emplace_back();
    for (int k = Uniform(rng, 1, 3); k > 0; --k) bursts.back().push_back(kMenuWords[menu_keys(rng)]);
  }
}

}  // namespace

KeyScript RandomKeyScript(std::mt19937_64& rng) {
  // Each script leans its own way, from a tenth to three times each key's
  // weight. A quarter of them hardly ever open a cell, deal again or leave:
  // they flag their way over the whole board, and some of them win.
  const bool flagger = Uniform(rng, 0, 3) == 0;
  std::vector<double> weights;
  for (const WeightedKey& key : kGameKeys) {
    const double lean = std::exp(std::uniform_real_distribution<double>(std::log(0.1), std::log(3.0))(rng));
    weights.push_back(key.weight * (!flagger ? lean : key.leaves ? 0.005 : 1.0));
  }
  std::discrete_distribution<size_t> game_keys(weights.begin(), weights.end());

  // The splash throws its burst away, whatever it holds. Then stretches of
  // menu keys, each followed by a game's worth of others; a game that ends
  // sooner hands the rest to the menus.
  std::vector<Burst> bursts(1);
  for (int k = Uniform(rng, 1, 3); k > 0; --k) bursts.back().push_back(RandomWord(game_keys, rng));
  const int longest_burst = Uniform(rng, 1, 8);
  for (int stretch = Uniform(rng, 1, 8); stretch > 0; --stretch) {
    AddMenuKeys(bursts, rng);
    const int game_bursts = flagger ? Uniform(rng, 200, 1000) : Uniform(rng, 2, Uniform(rng, 0, 3) == 0 ? 300 : 40);
    for (int b = game_bursts; b > 0; --b) {
      bursts.emplace_back();
      for (int k = Uniform(rng, 1, longest_burst); k > 0; --k) bursts.back().push_back(RandomWord(game_keys, rng));
    }
  }
  // One program in ten or so meets a Ctrl-Break somewhere along the way.
  if (Uniform(rng, 0, 9) == 0) {
    Burst& burst = bursts[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(bursts.size()) - 1))];
    burst[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(burst.size()) - 1))] = "Break";
  }

  KeyScript script;
  for (const Burst& burst : bursts) {
    if (!script.text.empty()) script.text += " |";
    script.burst_keys.push_back(0);
    for (const std::string& word : burst) {
      script.text += " " + word;
      // "Down Enter" is two keys in one word of the table above.
      script.burst_keys.back() += 1 + static_cast<int64_t>(std::count(word.begin(), word.end(), ' '));
    }
  }
  script.text.erase(0, 1);
  return script;
}

}  // namespace soak
