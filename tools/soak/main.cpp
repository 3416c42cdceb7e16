// minefield-soak: runs thousands of whole programs through the replay
// runner with random seeds, random bursts of keys and the game's art, whole
// or damaged, and checks how each one ended, that it runs the same twice and
// that no cell is left pending between keys.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if MINEFIELD_SOAK_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

#include "app/command_line.h"
#include "app/replay/replay.h"
#include "board_watch.h"
#include "damaged_art.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "key_scripts.h"
#include "minefield/board.h"

namespace fs = std::filesystem;

namespace {

struct Settings {
  double seconds = 120;
  uint64_t seed = 0;
  int64_t programs = 0;  // 0: as many as the time allows
  double hang_seconds = 300;
  fs::path keep = "soak-failures";
};

// One program to run: the replay runner's options and what went into them.
struct Program {
  replay::Options options;
  std::vector<int64_t> burst_keys;
  bool damaged = false;
  std::string damage;  // what was done to the art, empty for the real art
};

// What a player could see of one run.
struct Outcome {
  platform::ProgramEnd end;
  std::string output;
  std::string console;
  std::string report;
  std::vector<uint8_t> pixels;
  std::string pending;  // the first pending cell found between keys
  int64_t games = 0;    // games that came to wait for a key
  int64_t won = 0;      // of those, games with every cell resolved
  int64_t waits = 0;    // waits for a key with graphics open
};

std::atomic<int64_t> programs_run{0};
std::atomic<int64_t> keys_run{0};
std::atomic<int64_t> failures{0};
// How the programs ended, for the line before the summary.
int64_t ended_waiting = 0;
int64_t ended_with[256] = {};
int64_t games_played = 0;
int64_t games_won = 0;

// The reproduction of the program under way, for a hang.
std::mutex current_mutex;
std::string current_repro;
// The same as the whole line a crash prints, made before the program runs:
// the signal handler may only write bytes that are there already. Null
// between programs.
std::string crash_line_text;
std::atomic<const char*> crash_line{nullptr};
std::atomic<size_t> crash_line_size{0};
std::atomic<int64_t> run_started_ms{0};  // 0 between runs

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Repro(const Program& program, const std::string& art) {
  std::string line = std::string(MINEFIELD_REPLAY) + " --seed " + std::to_string(program.options.seed) + " --keys " +
                     Quote(program.options.keys) + " --art " + Quote(art);
  if (program.options.no_graphics) line += " --no-graphics";
  return line;
}

std::string SummaryLine() {
  return "soak: " + std::to_string(programs_run.load()) + " programs, " + std::to_string(keys_run.load()) + " keys, " +
         std::to_string(failures.load()) + " failures\n";
}

// Only write(2): safe in a signal handler.
void WriteRaw(const char* p, size_t left) {
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// A crash ends the soak; the line says which program did it. Nothing here
// allocates, locks or formats.
void OnDeath() {
  const char* line = crash_line.load();
  if (line != nullptr) {
    WriteRaw(line, crash_line_size.load());
  } else {
    static const char kBetween[] = "soak: FAIL crashed between programs\n";
    WriteRaw(kBetween, sizeof kBetween - 1);
  }
}

void OnSignal(int signal_number) {
  OnDeath();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

#if MINEFIELD_SOAK_SANITIZED
// The undefined-behaviour checker keeps a death callback of its own, out of
// reach; aborting instead of exiting lets the SIGABRT handler name the
// program.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }
#endif

namespace {

// At each wait for a key: no cell of the play area holds the pending code
// once a key is handled; and the games played on, and won, are counted.
struct WaitCheck {
  Outcome& outcome;
  bool in_game = false;
  bool won = false;

  void operator()() {
    ++outcome.waits;
    const Board* board = soak::BoardInPlay();
    if (board == nullptr) {
      in_game = false;
      return;
    }
    if (!in_game) {
      in_game = true;
      won = false;
      ++outcome.games;
    }
    int unresolved = 0;
    for (int c = 1; c <= board->cols; ++c) {
      for (int r = 1; r <= board->rows; ++r) {
        if (board->MineGrid[c][r] == CellPending && outcome.pending.empty()) {
          outcome.pending = "cell (" + std::to_string(c) + "," + std::to_string(r) + ") pending between keys";
        }
        if (board->DoneGrid[c][r] == 0) ++unresolved;
      }
    }
    if (unresolved == 0 && !won) {
      won = true;
      ++outcome.won;
    }
  }
};

Outcome RunOnce(const Program& program) {
  Outcome outcome;
  replay::Options options = program.options;
  WaitCheck check{outcome};
  options.on_wait = [&check] { check(); };
  const replay::Result result = replay::Run(options);
  outcome.end = result.end;
  outcome.output = result.standard_output;
  outcome.console = replay::ConsoleText();
  outcome.report = replay::ReportText(result.end);
  const auto* pixels = &platform::Screen.pixels[0][0];
  outcome.pixels.assign(pixels, pixels + sizeof platform::Screen.pixels);
  return outcome;
}

// The endings allowed: waiting for a key, the closing screen's 0, Ctrl-Break's
// 255, 1 when graphics never opened and 100 when a picture ends too soon; the
// run-time's line on standard output with 100 and nothing there otherwise.
std::vector<std::string> CheckEnding(const Program& program, const Outcome& outcome) {
  std::vector<std::string> problems;
  const platform::ProgramEnd& end = outcome.end;
  const bool allowed = end.waiting || end.status == 0 || end.status == 255 ||
                       (end.status == 1 && program.options.no_graphics) || (end.status == 100 && program.damaged);
  if (!allowed) problems.push_back("ended with status " + std::to_string(end.status));
  const bool runtime_error = !end.waiting && end.status == 100;
  if (runtime_error && outcome.output.rfind("Runtime error 100 at ", 0) != 0) {
    problems.push_back("status 100 without its line on standard output");
  }
  if (!runtime_error && !outcome.output.empty()) {
    problems.push_back("standard output holds '" + platform::Echo(outcome.output) + "'");
  }
  if (!outcome.pending.empty()) problems.push_back(outcome.pending);
  return problems;
}

std::vector<std::string> CheckSame(const Outcome& first, const Outcome& second) {
  std::vector<std::string> problems;
  if (first.end.waiting != second.end.waiting || first.end.status != second.end.status) {
    problems.push_back("ended differently the second time");
  }
  if (first.pixels != second.pixels) problems.push_back("screen differs the second time");
  if (first.console != second.console) problems.push_back("text screen differs the second time");
  if (first.report != second.report) problems.push_back("report differs the second time");
  if (first.output != second.output) problems.push_back("standard output differs the second time");
  if (first.pending != second.pending) problems.push_back("pending check differs the second time");
  return problems;
}

constexpr int64_t kFailuresShown = 20;

// Prints the failure with a command line that shows it again; damaged art
// is kept in a folder of its own for that.
void ReportFailure(const Program& program, const std::vector<std::string>& problems, const Settings& settings) {
  const int64_t number = ++failures;
  if (number > kFailuresShown) {
    if (number == kFailuresShown + 1) std::printf("soak: more failures, not shown\n");
    return;
  }
  std::string art = program.options.art_dir;
  if (program.damaged) {
    const fs::path kept = fs::absolute(settings.keep) / ("failure-" + std::to_string(number));
    try {
      fs::remove_all(kept);
      soak::CopyDamagedArt(program.options.art_dir, kept);
      art = kept.string();
    } catch (const std::exception& e) {
      std::printf("soak: cannot keep the damaged art (%s); it is gone after the next program\n", e.what());
    }
  }
  std::string what;
  for (const std::string& problem : problems) what += (what.empty() ? "" : ", ") + problem;
  if (!program.damage.empty()) what += " (art: " + program.damage + ")";
  std::printf("soak: FAIL %s: %s\n", what.c_str(), Repro(program, art).c_str());
  std::fflush(stdout);
}

Program NextProgram(std::mt19937_64& rng, const fs::path& damaged_folder) {
  Program program;
  program.options.art_dir = MINEFIELD_ART_DIR;
  program.options.seed = static_cast<uint32_t>(rng());
  soak::KeyScript script = soak::RandomKeyScript(rng);
  program.options.keys = std::move(script.text);
  program.burst_keys = std::move(script.burst_keys);
  // The keys are counted by burst: the runner must see the same bursts.
  std::string error;
  auto played = platform::ParseKeyScript(program.options.keys, error);
  if (!played || played->looks.size() != program.burst_keys.size()) throw std::logic_error("bad key script: " + error);
  for (size_t b = 0; b < played->looks.size(); ++b) {
    if (static_cast<int64_t>(played->looks[b].keys.size()) != program.burst_keys[b]) {
      throw std::logic_error("keys miscounted");
    }
  }
  program.options.played = std::move(*played);
  program.options.no_graphics = rng() % 25 == 0;
  program.damaged = rng() % 2 == 0;
  if (program.damaged) {
    program.damage = soak::MakeDamagedArt(MINEFIELD_ART_DIR, damaged_folder, rng);
    program.options.art_dir = damaged_folder.string();
  }
  return program;
}

// The keys that reached the program: every burst when it ended waiting for
// more; otherwise one burst for each wait with graphics open (each brings
// the next one) and one for the closing screen's, so the keys of the bursts
// after an early end are not counted.
int64_t KeysTyped(const Program& program, const Outcome& outcome) {
  auto bursts = static_cast<int64_t>(program.burst_keys.size());
  if (!outcome.end.waiting) bursts = std::min(bursts, outcome.waits + (outcome.end.status == 0 ? 1 : 0));
  int64_t keys = 0;
  for (int64_t b = 0; b < bursts; ++b) keys += program.burst_keys[static_cast<size_t>(b)];
  return keys;
}

void RunProgramTwice(const Program& program, const Settings& settings) {
  {
    const std::lock_guard lock(current_mutex);
    current_repro = (program.damage.empty() ? "" : " (art: " + program.damage + ")") + std::string(": ") +
                    Repro(program, program.options.art_dir);
    crash_line = nullptr;
    crash_line_text = "soak: FAIL crashed" + current_repro + "\n";
    crash_line_size = crash_line_text.size();
    crash_line = crash_line_text.c_str();
  }
  run_started_ms = NowMs();
  std::vector<std::string> problems;
  int64_t keys_typed = 0;
  try {
    const Outcome first = RunOnce(program);
    const Outcome second = RunOnce(program);
    problems = CheckEnding(program, first);
    if (first.end.waiting)
      ++ended_waiting;
    else
      ++ended_with[first.end.status & 0xFF];
    games_played += first.games;
    games_won += first.won;
    keys_typed = KeysTyped(program, first);
    for (std::string& problem : CheckSame(first, second)) problems.push_back(std::move(problem));
  } catch (const std::exception& e) {
    problems.push_back(std::string("threw: ") + e.what());
  }
  run_started_ms = 0;
  crash_line = nullptr;
  ++programs_run;
  keys_run += keys_typed;
  if (!problems.empty()) ReportFailure(program, problems, settings);
}

// A program that never ends stops the soak with its reproduction.
void Watchdog(std::stop_token stop, double hang_seconds) {
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int64_t started = run_started_ms;
    if (started == 0 || static_cast<double>(NowMs() - started) < hang_seconds * 1000) continue;
    const std::lock_guard lock(current_mutex);
    ++failures;
    std::printf("soak: FAIL no end after %.0f s%s\n", hang_seconds, current_repro.c_str());
    std::printf("%s", SummaryLine().c_str());
    std::fflush(stdout);
    std::_Exit(1);
  }
}

// A number of seconds or programs: 0 or more.
bool Number(double& target, std::string_view name, std::string_view value, std::string& error) {
  const std::string text(value);
  char* end = nullptr;
  target = std::strtod(text.c_str(), &end);
  if (end != text.c_str() && *end == '\0' && target >= 0) return true;
  error = std::string(name) + " takes a number, not '" + platform::Echo(text) + "'";
  return false;
}

struct Choices {
  Settings settings;
  bool help = false;
};

using Option = command_line::Option<Choices>;
const Option kOptions[] = {
    {"--seconds", "S", "run for S seconds (120)",
     [](Choices& c, auto name, auto value, std::string& error) {
       return Number(c.settings.seconds, name, value, error);
     }},
    {"--seed", "N", "the seed of the random programs (a random one)",
     [](Choices& c, auto name, auto value, std::string& error) {
       uint64_t seed = 0;
       if (platform::ReadWholeNumber(value, UINT64_MAX, seed)) {
         c.settings.seed = seed;
         return true;
       }
       error = std::string(name) + " takes a whole number, not '" + platform::Echo(value) + "'";
       return false;
     }},
    {"--programs", "N", "stop after N programs (0: as many as the time allows)",
     [](Choices& c, auto name, auto value, std::string& error) {
       double programs = 0;
       if (!Number(programs, name, value, error)) return false;
       c.settings.programs = static_cast<int64_t>(programs);
       return true;
     }},
    {"--hang-seconds", "S", "a program that runs S seconds hangs (300)",
     [](Choices& c, auto name, auto value, std::string& error) {
       return Number(c.settings.hang_seconds, name, value, error);
     }},
    {"--keep", "DIR", "keep the damaged art of a failure in DIR (soak-failures)",
     [](Choices& c, auto, auto folder, std::string&) {
       c.settings.keep = folder;
       return true;
     }},
    {"--help", "", "show this help and exit", [](Choices& c, auto, auto, std::string&) { return c.help = true; }, true},
};

// Nothing when the soak is not to run, with the status to end with: 0 for
// the usage asked for, 2 for a fault told.
std::optional<Settings> ParseSettings(int argc, char** argv, int& status) {
  Choices choices;
  choices.settings.seed = std::random_device{}();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  if (!command_line::Parse<Choices>(kOptions, args, choices, error)) {
    std::fprintf(stderr, "minefield-soak: %s\n", error.c_str());
    status = 2;
    return std::nullopt;
  }
  if (choices.help) {
    std::printf("Usage: minefield-soak [OPTION]...\nRuns random whole programs and checks each.\n\nOptions:\n%s",
                command_line::OptionLines<Choices>(kOptions).c_str());
    status = 0;
    return std::nullopt;
  }
  return choices.settings;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<Settings> settings = ParseSettings(argc, argv, status);
  if (!settings) return status;
#if MINEFIELD_SOAK_SANITIZED
  // The address checker catches the faults itself and then calls this.
  __sanitizer_set_death_callback(OnDeath);
  std::signal(SIGABRT, OnSignal);
#else
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal_number, OnSignal);
#endif

  std::string pattern = (fs::temp_directory_path() / "minefield-soak-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "minefield-soak: cannot make a temporary folder\n");
    return 2;
  }
  const fs::path work = pattern;
  std::printf("soak: seed %llu, %.0f s\n", static_cast<unsigned long long>(settings->seed), settings->seconds);
  std::fflush(stdout);

  std::mt19937_64 rng(settings->seed);
  const std::jthread watchdog(Watchdog, settings->hang_seconds);
  const int64_t deadline = NowMs() + static_cast<int64_t>(settings->seconds * 1000);
  try {
    while (NowMs() < deadline && (settings->programs == 0 || programs_run < settings->programs)) {
      RunProgramTwice(NextProgram(rng, work / "art"), *settings);
    }
  } catch (const std::exception& e) {
    // Making the damaged art failed: the soak cannot go on.
    std::printf("soak: FAIL %s\n", e.what());
    ++failures;
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  std::string endings = "soak: waiting " + std::to_string(ended_waiting);
  for (int status = 0; status < 256; ++status) {
    if (ended_with[status] != 0)
      endings += ", status " + std::to_string(status) + " " + std::to_string(ended_with[status]);
  }
  std::printf("%s; %lld games, %lld won\n", endings.c_str(), static_cast<long long>(games_played),
              static_cast<long long>(games_won));
  // Most programs reach a game: none in many means the board watch sees
  // nothing, and the pending check with it.
  if (programs_run >= 50 && games_played == 0) {
    std::printf("soak: FAIL no game seen in %lld programs: the board watch is blind\n",
                static_cast<long long>(programs_run.load()));
    ++failures;
  }
  std::printf("%s", SummaryLine().c_str());
  return failures == 0 ? 0 : 1;
}
