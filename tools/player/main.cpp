// minefield-player: plays whole games through the real program, as a player
// does, and records each program as a session. It deals, opens cells near
// the cursor, flags the mines it "sees" beside the open cells, slips now and
// then (a guess, a wrong flag), wins and loses, deals again with Tab, and
// quits by the main menu once its keys are spent. Everything follows from
// the seed: the keys, the clock the game reads and the moments of the looks
// (a player's pace, not the machine's), so a seed always gives the same file.
//
// The player sees the board as the soak does (board_watch.cpp): it is built
// with the game's game.cpp, its PlayGame renamed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../soak/board_watch.h"
#include "app/command_line.h"
#include "dos/disk_files.h"
#include "dos/host.h"
#include "dos/run.h"
#include "minefield/board.h"
#include "session/key_script.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "shell/program.h"

namespace {

struct Settings {
  uint64_t seed = 1;
  int64_t sessions = 1;
  int64_t keys = 1000;
  int64_t jobs = 1;
  std::string art_dir = MINEFIELD_ART_DIR;
  std::string out_dir;
  bool show_help = false;
};

// What the player did in one program, for the summary lines.
struct Tally {
  int64_t keys = 0;
  int64_t deals = 0;
  int64_t openings = 0;  // Space on a closed cell
  int64_t flags = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  uint64_t milliseconds = 0;
  void Add(const Tally& other) {
    keys += other.keys;
    deals += other.deals;
    openings += other.openings;
    flags += other.flags;
    wins += other.wins;
    losses += other.losses;
    milliseconds += other.milliseconds;
  }
};

enum class Screen : uint8_t { Splash, MainMenu, LevelMenu, Game, Message, Help, Closing, Ended };

// The player: at each look for keys, the keys a player would have typed by
// then, from what the screen shows (the state below follows the program's
// menus key by key; the board is the game's own).
class Player {
 public:
  Player(uint64_t seed, int64_t keys) : random_(seed), budget_(keys) {
    // Each player has a level of their own and a care of their own.
    favourite_level_ = Pick({0.55, 0.3, 0.15});
    care_ = Between(0.55, 0.9);
    for (const char* word : {"Up", "Down", "Left", "Right", "Space", "Enter", "Esc", "Tab"}) {
      std::string error;
      words_.push_back(platform::ParseKeyScript(word, error)->looks.front().keys.front());
    }
  }

  // The keys of the next look (none for a look that finds nothing yet), and
  // how long the player took to type them, in milliseconds.
  platform::KeyBurst NextLook(platform::KeyWait how, uint64_t& took) {
    took = 0;
    if (screen_ == Screen::Game && how != platform::KeyWait::Block) {
      // The game polls only once a game is over: won or lost.
      const Board* board = soak::BoardInPlay();
      if (board != nullptr && CountUnresolved(*board) == 0) {
        ++tally_.wins;
      } else {
        ++tally_.losses;
      }
      screen_ = Screen::Message;
      plan_.clear();
    }
    const bool polled = screen_ == Screen::Splash || screen_ == Screen::Message || screen_ == Screen::Help ||
                        screen_ == Screen::Closing;
    // A screen that waits for any key is looked at first: the window's
    // looks find nothing twice (a poll, a poll again) before it sleeps.
    if (polled && how != platform::KeyWait::Idle && empty_looks_ < 2) {
      ++empty_looks_;
      return {};
    }
    empty_looks_ = 0;
    const Key key = NextKey(took);
    ++tally_.keys;
    return {words_[static_cast<size_t>(key)]};
  }

  bool done() const { return screen_ == Screen::Ended; }
  const Tally& tally() const { return tally_; }

 private:
  enum Key : uint8_t { Up, Down, Left, Right, Space, Enter, Esc, Tab };

  double Between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  bool Chance(double p) { return Between(0, 1) < p; }
  int Pick(std::initializer_list<double> weights) {
    std::discrete_distribution<int> pick(weights);
    return pick(random_);
  }
  uint64_t Ms(double low, double high) {
    return static_cast<uint64_t>(std::exp(Between(std::log(low), std::log(high))));
  }

  int64_t left() const { return budget_ - tally_.keys; }

  Key NextKey(uint64_t& took) {
    switch (screen_) {
      case Screen::Splash:
        took = Ms(800, 3000);
        screen_ = Screen::MainMenu;
        choice_ = 1;
        return Enter;
      case Screen::Message:
      case Screen::Help:
        // The key that ends the page is the main menu's first.
        took = Ms(700, 3500);
        screen_ = Screen::MainMenu;
        choice_ = 1;
        return MenuKey();
      case Screen::MainMenu:
        took = Ms(250, 900);
        return MenuKey();
      case Screen::LevelMenu:
        took = Ms(250, 900);
        return LevelKey();
      case Screen::Game:
        return GameKey(took);
      case Screen::Closing:
        took = Ms(500, 2000);
        screen_ = Screen::Ended;
        return Enter;
      case Screen::Ended:
        break;
    }
    throw std::logic_error("a look after the program's end");
  }

  // The main menu: play, now and then the help page, and last the closing.
  Key MenuKey() {
    const int want = left() <= 4 ? 3 : help_wanted_ ? 2 : 1;
    if (choice_ != want) {
      // Up from 1 reaches 3 at once, or down twice when a key is to spare
      // (the session's keys come out exactly so many).
      const bool up = choice_ == 1 && want == 3 ? left() < 4 : choice_ > want;
      const Key key = up ? Up : Down;
      choice_ = key == Up ? (choice_ == 1 ? 3 : choice_ - 1) : (choice_ == 3 ? 1 : choice_ + 1);
      return key;
    }
    help_wanted_ = false;
    screen_ = want == 1 ? Screen::LevelMenu : want == 2 ? Screen::Help : Screen::Closing;
    if (want == 1) {
      choice_ = 1;
      level_ = Chance(0.85) ? favourite_level_ : Pick({1, 1, 1});
    }
    // Esc confirms the main menu's entry as Enter does; a player now and
    // then leans on it.
    return want == 1 && Chance(0.05) ? Esc : Enter;
  }

  Key LevelKey() {
    if (left() <= 4) {
      screen_ = Screen::MainMenu;
      choice_ = 1;
      return Esc;
    }
    if (choice_ - 1 < level_) {
      ++choice_;
      return Down;
    }
    screen_ = Screen::Game;
    Deal();
    return Enter;
  }

  void Deal() {
    ++tally_.deals;
    opened_ = 0;
    plan_.clear();
    col_ = 2;
    row_ = 2;
    // Some deals the player is careless, most not.
    slip_ = Chance(0.55) ? Between(0.5, 1.0) : (1 - care_) * Between(0.2, 0.8);
  }

  Key GameKey(uint64_t& took) {
    const Board* board = soak::BoardInPlay();
    if (board == nullptr) throw std::logic_error("the player thought a game was in play");
    if (left() <= 4) {
      // Spent: leave the game for the main menu, and quit there.
      screen_ = Screen::MainMenu;
      choice_ = 1;
      took = Ms(300, 1000);
      return Esc;
    }
    if (plan_.empty()) Decide(*board, took);
    const Key key = plan_.front();
    plan_.erase(plan_.begin());
    if (took == 0) took = key <= Right ? Ms(70, 260) : Ms(250, 1200);
    switch (key) {
      case Up:
        row_ = std::max(1, row_ - 1);
        break;
      case Down:
        row_ = std::min<int>(board->rows, row_ + 1);
        break;
      case Left:
        col_ = std::max(1, col_ - 1);
        break;
      case Right:
        col_ = std::min<int>(board->cols, col_ + 1);
        break;
      case Space:
        ++tally_.openings;
        ++opened_;
        break;
      case Enter:
        ++tally_.flags;
        break;
      case Tab:
        Deal();
        break;
      case Esc:
        screen_ = Screen::MainMenu;
        choice_ = 1;
        help_wanted_ = Chance(0.1);
        break;
    }
    return key;
  }

  static bool Open(const Board& board, int c, int r) {
    return board.DoneGrid[c][r] != 0 && board.MineGrid[c][r] != CellMine;
  }

  // The next cell to open or flag, and the way there.
  void Decide(const Board& board, uint64_t& took) {
    // A bad start: a deal again, or, rarely, the menu.
    if (opened_ == 1 && Chance(0.4)) {
      took = Ms(400, 1500);
      plan_.push_back(Tab);
      return;
    }
    if (Chance(0.004)) {
      took = Ms(400, 1500);
      plan_.push_back(Esc);
      return;
    }
    struct Cell {
      int c, r;
      double weight;
    };
    std::vector<Cell> edge;    // closed cells beside an open one
    std::vector<Cell> closed;  // every closed cell
    for (int c = 1; c <= board.cols; ++c) {
      for (int r = 1; r <= board.rows; ++r) {
        if (board.DoneGrid[c][r] != 0) continue;
        const double weight = std::exp(-(std::abs(c - col_) + std::abs(r - row_)) / 3.0);
        closed.push_back({c, r, weight});
        bool beside = false;
        for (int dc = -1; dc <= 1 && !beside; ++dc) {
          for (int dr = -1; dr <= 1 && !beside; ++dr) {
            const int nc = c + dc;
            const int nr = r + dr;
            beside = nc >= 1 && nr >= 1 && nc <= board.cols && nr <= board.rows && Open(board, nc, nr);
          }
        }
        if (beside) edge.push_back({c, r, weight});
      }
    }
    const bool guess = edge.empty() || Chance(slip_);
    const std::vector<Cell>& from = guess ? closed : edge;
    std::vector<double> weights;
    for (const Cell& cell : from) weights.push_back(cell.weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    const Cell target = from[pick(random_)];
    const bool mine = board.MineGrid[target.c][target.r] == CellMine;
    // A careful player flags the mine they see and opens the rest; a guess
    // opens whatever it falls on, and now and then flags a safe cell.
    const Key act = guess ? (Chance(0.05) ? Enter : Space) : (mine ? Enter : Space);
    // The way there: one direction, then the other, in either order.
    std::vector<Key> across(static_cast<size_t>(std::abs(target.c - col_)), target.c > col_ ? Right : Left);
    std::vector<Key> down(static_cast<size_t>(std::abs(target.r - row_)), target.r > row_ ? Down : Up);
    if (Chance(0.5)) std::swap(across, down);
    plan_.insert(plan_.end(), across.begin(), across.end());
    plan_.insert(plan_.end(), down.begin(), down.end());
    plan_.push_back(act);
    // The first key after a look at the board takes thought.
    took = Ms(300, 1800);
  }

  std::mt19937_64 random_;
  int64_t budget_;
  std::vector<platform::ScriptKey> words_;
  Screen screen_ = Screen::Splash;
  int choice_ = 1;
  int level_ = 0;
  int favourite_level_ = 0;
  bool help_wanted_ = false;
  double care_ = 0.8;
  double slip_ = 0.1;
  int col_ = 2;
  int row_ = 2;
  int opened_ = 0;
  int empty_looks_ = 0;
  std::vector<Key> plan_;
  Tally tally_;
};

// The program's host: the screens stay in memory (as the headless host's),
// the keys come from the player, one look's keys at a time, and the clock
// runs at the player's pace.
class PlayerHost : public platform::Host {
 public:
  PlayerHost(Player& player, uint32_t clock_start) : player_(player), clock_start_(clock_start) {}

  bool OpenScreen() override { return true; }
  void CloseScreen() override {}
  void ShowFrame(const platform::Frame&) override {}
  // A poll never finds the keys it brings, as on the headless host, so a
  // replay of the session runs the same.
  bool WaitForKeys(platform::KeyWait how) override {
    if (player_.done()) platform::EndProgram({{0, true}});
    uint64_t took = 0;
    const platform::KeyBurst keys = player_.NextLook(how, took);
    now_ms_ += took;
    platform::DeliverScriptKeys(keys);
    return false;
  }
  uint32_t ClockHundredths() override {
    // The clock since midnight wraps at midnight, as the PC's does.
    return static_cast<uint32_t>((clock_start_ + now_ms_ / 10) % 8640000);
  }
  void WriteStandardOutput(std::string_view text) override { output_ += text; }
  void Finish(const platform::ProgramEnd&, const platform::Frame&) override {}

  uint64_t now_ms() const { return now_ms_; }
  const std::string& output() const { return output_; }

 private:
  Player& player_;
  uint64_t clock_start_;
  uint64_t now_ms_ = 0;
  std::string output_;
};

// The started line of the seed's session: a day in 2026, in UTC.
std::string StartedOf(uint64_t seed, uint32_t hundredths) {
  const std::time_t day = 1767225600 + static_cast<std::time_t>(seed % 365) * 86400;  // 2026-01-01
  const std::time_t when = day + hundredths / 100;
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+0000", &utc);
  return text;
}

std::string PathOf(const Settings& settings, uint64_t seed) {
  return settings.out_dir + "/player-" + std::to_string(seed) + ".session";
}

// Plays one program and writes its session; false with why in error.
bool PlayOne(const Settings& settings, uint64_t seed, Tally& tally, std::string& error) {
  Player player(seed, settings.keys);
  // A start between 08:00 and 22:00.
  const uint32_t clock_start = 2880000 + static_cast<uint32_t>((seed * 2654435761u) % 5040000);
  PlayerHost host(player, clock_start);
  std::string text;
  platform::SessionWriter writer([&text](std::string_view line) { text += line; }, StartedOf(seed, clock_start));
  platform::RecordingHost recorder(host, writer);
  recorder.SetMilliseconds([&host] { return host.now_ms(); });
  const platform::ProgramEnd end = platform::RunProgram(recorder, MinefieldProgram);
  if (end.status != 0 || end.waiting || !host.output().empty()) {
    error = "seed " + std::to_string(seed) + ": the program ended with status " + std::to_string(end.status) +
            (end.waiting ? " waiting" : "") + " " + host.output();
    return false;
  }
  const std::string path = PathOf(settings, seed);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    error = "can't write " + path;
    return false;
  }
  tally = player.tally();
  tally.milliseconds = host.now_ms();
  return true;
}

std::string TallyLine(const Tally& t) {
  return std::to_string(t.keys) + " keys, " + std::to_string(t.deals) + " deals, " + std::to_string(t.openings) +
         " openings, " + std::to_string(t.flags) + " flags, " + std::to_string(t.wins) + " won, " +
         std::to_string(t.losses) + " lost, " + std::to_string(t.milliseconds / 1000) + " s of play";
}

// Plays the seeds of one job (every jobs-th from first) and prints each.
int PlayJob(const Settings& settings, int64_t first, Tally& all) {
  for (int64_t i = first; i < settings.sessions; i += settings.jobs) {
    const uint64_t seed = settings.seed + static_cast<uint64_t>(i);
    Tally tally;
    std::string error;
    if (!PlayOne(settings, seed, tally, error)) {
      std::fprintf(stderr, "minefield-player: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %s\n", PathOf(settings, seed).c_str(), TallyLine(tally).c_str());
    all.Add(tally);
  }
  return 0;
}

// A whole number, at most most.
template <int64_t Settings::*field>
bool Count(Settings& settings, std::string_view name, std::string_view value, std::string& error) {
  uint64_t number = 0;
  if (platform::ReadWholeNumber(value, 100000000, number)) {
    settings.*field = static_cast<int64_t>(number);
    return true;
  }
  error = std::string(name) + " takes a whole number, not '" + platform::Echo(value) + "'";
  return false;
}

using Option = command_line::Option<Settings>;
const Option kOptions[] = {
    {"--seed", "N", "the first program's seed (1)",
     [](Settings& s, auto name, auto value, std::string& error) {
       if (platform::ReadWholeNumber(value, UINT64_MAX / 2, s.seed)) return true;
       error = std::string(name) + " takes a whole number, not '" + platform::Echo(value) + "'";
       return false;
     }},
    {"--sessions", "N", "play N programs, seeds in a row from --seed (1)", &Count<&Settings::sessions>},
    {"--keys", "N", "the keys of each program, the quitting ones among them (1000)", &Count<&Settings::keys>},
    {"--jobs", "N", "programs played side by side, each job a process (1)", &Count<&Settings::jobs>},
    {"--art", "DIR", "read the pictures from DIR (the build's)",
     [](Settings& s, auto, auto value, std::string&) {
       s.art_dir = value;
       return true;
     }},
    {"--out", "DIR", "write DIR/player-SEED.session (DIR made if missing)",
     [](Settings& s, auto, auto value, std::string&) {
       s.out_dir = value;
       return true;
     }},
    {"--help", "", "show this help and exit", [](Settings& s, auto, auto, std::string&) { return s.show_help = true; },
     true},
};

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  if (!command_line::Parse<Settings>(kOptions, args, settings, error)) {
    std::fprintf(stderr, "minefield-player: %s\n", error.c_str());
    return 2;
  }
  if (settings.show_help) {
    std::printf(
        "Usage: minefield-player --out DIR [OPTION]...\n"
        "Plays whole programs as a player does and records each as a session.\n\nOptions:\n%s",
        command_line::OptionLines<Settings>(kOptions).c_str());
    return 0;
  }
  if (settings.out_dir.empty() || settings.sessions < 1 || settings.keys < 8 || settings.jobs < 1) {
    std::fprintf(stderr, "minefield-player: --out is needed; --sessions and --jobs at least 1, --keys at least 8\n");
    return 2;
  }
  std::error_code made;
  std::filesystem::create_directories(settings.out_dir, made);
  if (!std::filesystem::is_directory(settings.out_dir)) {
    std::fprintf(stderr, "minefield-player: can't make %s\n", settings.out_dir.c_str());
    return 1;
  }
  platform::SetFileFolders({settings.art_dir});
  settings.jobs = std::min(settings.jobs, settings.sessions);
  std::fflush(stdout);
  // Each job a process of its own: the program's services are one per process.
  std::vector<pid_t> children;
  for (int64_t job = 1; job < settings.jobs; ++job) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("minefield-player: fork");
      return 1;
    }
    if (pid == 0) {
      Tally unused;
      const int status = PlayJob(settings, job, unused);
      std::fflush(stdout);
      _exit(status);
    }
    children.push_back(pid);
  }
  Tally all;
  int status = PlayJob(settings, 0, all);
  for (const pid_t pid : children) {
    int child = 0;
    if (waitpid(pid, &child, 0) < 0 || !WIFEXITED(child) || WEXITSTATUS(child) != 0) status = 1;
  }
  if (settings.jobs == 1) std::printf("in all: %s\n", TallyLine(all).c_str());
  return status;
}
