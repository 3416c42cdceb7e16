#pragma once
// The command line of `minefield`: a table of options, each one entry, so a
// new option is one more row and one more field here.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  bool whole_pixels = false;  // the picture only at whole multiples
  bool history = false;       // list the kept games and their figures
};

struct Option {
  std::string_view name;        // "--help"
  std::string_view value_name;  // empty for an option without a value
  std::string_view help;        // one line for --help
  // Records the option; false with the reason in error for a value it
  // can't use.
  bool (*apply)(Choices& choices, std::string_view value, std::string& error);
};

std::span<const Option> Table();

// Parses the arguments after the program's name. "--name=value" and
// "--name value" both give a value. On a fault returns nothing, with one
// line saying why in error.
std::optional<Choices> Parse(const std::vector<std::string_view>& args, std::string& error);

// The text --help prints.
std::string Usage();

}  // namespace game_options
