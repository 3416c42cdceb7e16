#pragma once
// The replay runner: the whole program on the headless host, with its
// screens, text screen and ending written to files.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dos/host.h"
#include "session/session.h"

namespace replay {

struct Options {
  std::string art_dir;
  // What the run plays: the looks of --keys, --keys-file or --session, and
  // the clock's readings of --clock or --session (session/player.h). A
  // program that runs the runner in-process sets it from a key script with
  // platform::ParseKeyScript.
  platform::Session played;
  // --seed: the clock's first reading when played has none.
  uint32_t seed = 0;
  // --clock-file: the file the clock's readings were read from.
  std::string clock_file;
  // --keys as given, for the printed command line.
  std::string keys;
  // --session: the file that gave the clock and the keys; a note for the
  // user when it had to leave something out.
  std::string session;
  std::string session_note;  // one line or more
  // --keys-file: the key script read from a file, as --keys gives it.
  std::string keys_file;
  // --verify: what the session recorded of its ending, for the run to be
  // held against.
  std::optional<platform::SessionEnd> recorded_end;
  // --print-command: print the run as one command line instead of running.
  bool print_command = false;
  // --verify: whether the run ends as the session recorded.
  bool verify = false;
  // The arguments that are neither the session nor the printing.
  std::vector<std::string> other_args;
  bool no_graphics = false;
  std::string screen_png;
  std::string frames_dir;
  std::string console_txt;
  std::string report_txt;
  // --help, --version: print the usage or the version and run nothing.
  bool show_help = false;
  bool show_version = false;
  // Not from the command line: called each time the program starts to wait
  // for a key with graphics open, for checks made from outside (the soak).
  std::function<void()> on_wait;
};

// Parses the command line; on a bad argument returns nothing with the
// reason in error. summary: the line of --summary, which takes only --art
// and opens no output.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error, bool summary = false);

// What --help prints.
std::string Usage();

struct Result {
  platform::ProgramEnd end;
  std::string standard_output;
  int frames = 0;
  std::string write_error;  // the first output file that could not be written
};

// Runs the program on what options.played holds and writes the files the
// options ask for; a file that cannot be written is named in write_error.
Result Run(const Options& options);

// The run as one minefield-replay command line, with --clock and --keys in
// place of a session, quoted for a POSIX shell.
std::string CommandLine(const Options& options);
// As CommandLine; when the keys are too many for a command line (the
// system takes 128 KiB of arguments), they are written to the session's
// name with ".keys" added, and the line reads them with --keys-file; when
// the clock's readings are too, to ".clock", read with --clock-file. note
// says so; false with why in error when a file can't be written, or the
// session is no file to write beside (/dev/stdin).
bool PrintedCommand(const Options& options, std::string& line, std::string& note, std::string& error);

// --verify: whether the run that ended so reproduced the session's recorded
// ending (status and the digests of the last screens), as one line.
bool Verify(const Options& options, const Result& result, std::string& line);

// The text screen as --console writes it, and the ending as --report does,
// from the services as they stand now.
std::string ConsoleText();
std::string ReportText(const platform::ProgramEnd& end);
// The graphics screen as a 640x480 PNG with 8-bit palette indices; false
// when it can't be written.
bool WriteScreenPng(const std::string& path);

}  // namespace replay
