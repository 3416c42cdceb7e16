#pragma once
// The replay runner: the whole program on the headless host, with its
// screens, text screen and ending written to files.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace replay {

struct Options {
  std::string art_dir;
  uint32_t seed = 0;
  std::string keys;
  bool no_graphics = false;
  std::string screen_png;
  std::string frames_dir;
  std::string console_txt;
  std::string report_txt;
  // Not from the command line: called each time the program starts to wait
  // for a key with graphics open, for checks made from outside (the soak).
  std::function<void()> on_wait;
};

// Parses the command line; on a bad argument returns nothing with the
// reason in error.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error);

struct Result {
  platform::ProgramEnd end;
  std::string standard_output;
  int frames = 0;
};

// Runs the program; writes the files the options ask for. Throws
// std::runtime_error when a file cannot be written.
Result Run(const Options& options);

// The text screen as --console writes it, and the ending as --report does.
std::string ConsoleText();
std::string ReportText(const platform::ProgramEnd& end);
// The graphics screen as a 640x480 PNG with 8-bit palette indices.
void WriteScreenPng(const std::string& path);

}  // namespace replay
