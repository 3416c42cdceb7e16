#pragma once
// The command lines of the programs, read one way: a table of options, a row
// each, so a new option is one more row. "--name=value" and "--name value"
// both give a value.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "session/key_script.h"

namespace command_line {

template <class Choices>
struct Option {
  std::string_view name;        // "--seed"
  std::string_view value_name;  // "N"; empty for an option without a value
  std::string_view help;        // its line in --help
  // Notes the option (its name as the table spells it) in the choices;
  // false with the reason in error for a value it can't use.
  bool (*apply)(Choices& choices, std::string_view name, std::string_view value, std::string& error);
  // The arguments after it are not read (--version).
  bool last = false;
};

// Reads the arguments after the program's name into choices; on the first
// fault, false with one line in error saying why.
template <class Choices>
bool Parse(std::span<const Option<Choices>> table, std::span<const std::string_view> args, Choices& choices,
           std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::string_view value;
    bool has_value = false;
    if (const size_t eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    const Option<Choices>* option = nullptr;
    for (const Option<Choices>& row : table) {
      if (row.name == name) option = &row;
    }
    if (option == nullptr) {
      error = "unknown option '" + platform::Echo(args[i]) + "' (try --help)";
      return false;
    }
    if (option->value_name.empty() && has_value) {
      error = std::string(name) + " takes no value";
      return false;
    }
    if (!option->value_name.empty() && !has_value) {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value " + std::string(option->value_name);
        return false;
      }
      value = args[++i];
    }
    if (!option->apply(choices, option->name, value, error)) return false;
    if (option->last) break;
  }
  return true;
}

// The options' lines of --help, their names in a column of their own.
template <class Choices>
std::string OptionLines(std::span<const Option<Choices>> table) {
  std::string text;
  for (const Option<Choices>& option : table) {
    std::string left = std::string("  ").append(option.name);
    if (!option.value_name.empty()) left.append(" ").append(option.value_name);
    left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
    text.append(left).append(option.help).append("\n");
  }
  return text;
}

}  // namespace command_line
