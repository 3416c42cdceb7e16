#pragma once
// The command line of `minefield`: its table of options (command_line.h),
// so a new option is one more row there and one more field here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/palettes.h"

namespace game_options {

// What the command line asked for. No arguments: the game, as always.
struct Choices {
  bool help = false;
  bool version = false;
  // Sessions: where this one is recorded (empty: the last session's file),
  // none at all, one to watch and how much faster.
  std::string record;
  bool no_record = false;
  std::string watch;
  double speed = 1;
  bool speed_given = false;
  bool whole_pixels = false;                                   // the picture only at whole multiples
  const platform::Palette* palette = &platform::kPalettes[0];  // what the window shows the colours in
  bool history = false;                                        // list the kept games and their figures
  bool terminal = false;                                       // in this terminal, not a window
  bool long_history = false;                                   // ... with each game's file
};

// Parses the arguments after the program's name. On a fault returns
// nothing, with one line saying why in error.
std::optional<Choices> Parse(const std::vector<std::string_view>& args, std::string& error);

// The text --help prints.
std::string Usage();

}  // namespace game_options
