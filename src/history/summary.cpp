// The summary of games: each session replayed, its boards seen from what the
// program drew and read.
#include "history/summary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "history/pictures.h"
#include "hosts/headless/headless_host.h"
#include "pc/font.h"
#include "session/history.h"
#include "session/session.h"
#include "shell/menus.h"
#include "shell/program.h"

namespace history {

namespace {

// Whether the screen shows text in one colour at (x, y), as OutTextXY draws
// it: every pixel of the letters alike, and some pixel between them not.
bool ShowsText(int x, int y, std::string_view text) {
  std::optional<uint8_t> colour;
  bool other = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = kFont8x8[static_cast<unsigned char>(text[i]) - 32];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const uint8_t pixel = platform::Screen.pixels[y + row][x + static_cast<int>(i) * 8 + col];
        if ((glyph[row] & (0x80U >> col)) == 0) continue;
        if (colour && pixel != *colour) return false;
        colour = pixel;
      }
    }
  }
  for (size_t i = 0; i < text.size() && !other; ++i) {
    const uint8_t* glyph = kFont8x8[static_cast<unsigned char>(text[i]) - 32];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const uint8_t pixel = platform::Screen.pixels[y + row][x + static_cast<int>(i) * 8 + col];
        if ((glyph[row] & (0x80U >> col)) == 0 && pixel != colour) other = true;
      }
    }
  }
  return colour && other;
}

// The headless host, watched: the looks its player has given, the pictures
// the program opens and the frames it shows, which tell where the boards
// begin and end.
class WatchingHost : public platform::Host {
 public:
  explicit WatchingHost(platform::HeadlessHost& inner) : inner_(inner) {}

  bool OpenScreen() override { return inner_.OpenScreen(); }
  void CloseScreen() override { inner_.CloseScreen(); }
  void ShowFrame(const platform::Frame& frame) override {
    if (board_) {
      FixLevel();
      // The win's message stands in its place while the game waits; rows
      // not drawn on since the frame before can't have taken it.
      bool drawn = frame.drawn_rows == nullptr;
      for (int row = 30; row < 38 && !drawn; ++row) drawn = frame.drawn_rows[row] != 0;
      if (frame.pixels != nullptr && drawn && ShowsText(270, 30, "YOU WIN!!!")) EndBoard(BoardEnd::Won);
    }
    inner_.ShowFrame(frame);
  }
  bool WaitForKeys(platform::KeyWait how) override {
    const platform::SessionPlayer& player = inner_.player();
    const uint64_t given = player.looks_given();
    const bool answer = inner_.WaitForKeys(how);
    if (player.looks_given() != given) {
      for (const platform::ScriptKey& key : player.last_look()->keys) keys_ += key.is_break ? 0 : 1;
      now_ms_ = player.last_look()->end_ms;
    }
    return answer;
  }
  uint32_t ClockHundredths() override { return inner_.ClockHundredths(); }
  void WriteStandardOutput(std::string_view text) override { inner_.WriteStandardOutput(text); }
  void Finish(const platform::ProgramEnd& end, const platform::Frame& last) override {
    if (board_) EndBoard(BoardEnd::Unfinished);
    inner_.Finish(end, last);
  }
  void FileOpened(std::string_view name, std::string_view path, const uint8_t* bytes, size_t size) override {
    // A deal draws the panel, then each cell closed; the loss its picture;
    // the main menu its own, after a board left with Esc.
    if (name == "PANEL.vlk") {
      if (board_) EndBoard(BoardEnd::NewDeal);
      board_ = Board{};
      dealing_ = true;
      cells_ = 0;
      start_ms_ = now_ms_;
      start_keys_ = keys_;
    } else if (name == "KLETKA.vlk" && board_ && dealing_) {
      ++cells_;
    } else if (name == "POPAL.vlk" && board_) {
      EndBoard(BoardEnd::Lost);
    } else if (name == "menu.vlk" && board_) {
      EndBoard(BoardEnd::LeftWithEsc);
    }
    inner_.FileOpened(name, path, bytes, size);
  }

  std::vector<Board> boards;
  uint64_t keys() const { return keys_; }

 private:
  void FixLevel() {
    if (!dealing_) return;
    dealing_ = false;
    for (int level = 1; level <= 3; ++level) {
      if (Levels[level - 1].cols * Levels[level - 1].rows == cells_) board_->level = level;
    }
  }
  void EndBoard(BoardEnd end) {
    FixLevel();
    board_->end = end;
    board_->ms = now_ms_ - start_ms_;
    board_->keys = keys_ - start_keys_;
    boards.push_back(*board_);
    board_.reset();
  }

  platform::HeadlessHost& inner_;
  uint64_t keys_ = 0;
  uint64_t now_ms_ = 0;  // when the last look given ended
  std::optional<Board> board_;
  bool dealing_ = false;
  int cells_ = 0;
  uint64_t start_ms_ = 0;
  uint64_t start_keys_ = 0;
};

// A time as the list shows it: a started line's date and time of day,
// "2026-12-24 17:20:05".
std::string Shown(const std::string& started) {
  std::string when = started.substr(0, 19);
  if (when.size() > 10) when[10] = ' ';
  return when;
}

std::string Duration(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(ms / 60000),
                static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms / 100 % 10));
  return text;
}

std::string LevelName(int level) {
  if (level == 0) return "another size";
  const Level& l = Levels[level - 1];
  return std::to_string(l.cols) + "x" + std::to_string(l.rows) + ", " + std::to_string(l.mines) + " mines";
}

const char* BoardEndName(BoardEnd end) {
  switch (end) {
    case BoardEnd::Won:
      return "won";
    case BoardEnd::Lost:
      return "lost";
    case BoardEnd::LeftWithEsc:
      return "left with Esc";
    case BoardEnd::NewDeal:
      return "dealt anew (Tab)";
    case BoardEnd::Unfinished:
      break;
  }
  return "unfinished";
}

std::string GameEndName(const platform::ProgramEnd& end) {
  if (end.waiting) return "unfinished";
  if (end.status == 0) return "quit";
  if (end.status == 255) return "Ctrl-Break";
  return "picture unreadable (" + std::to_string(end.status) + ")";
}

std::string Padded(std::string text, size_t width, bool right = false) {
  if (text.size() < width) text.insert(right ? 0 : text.size(), width - text.size(), ' ');
  return text;
}

}  // namespace

// One game, in the file folders set now.
static Game ReplayHere(const std::string& path) {
  Game game;
  game.path = path;
  std::string error;
  auto session = platform::ReadSessionFile(path, error);
  if (!session) {
    game.error = error;
    return game;
  }
  if (session->started.size() >= 19) {
    game.when = Shown(session->started);
  } else if (std::tm utc{};
             std::sscanf(path.substr(path.rfind('/') + 1).c_str(), "%4d-%2d-%2dT%2d-%2d-%2d", &utc.tm_year, &utc.tm_mon,
                         &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec) == 6) {
    // A kept game's name is its start in UTC.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    game.when = Shown(platform::LocalTime(timegm(&utc)));
  } else if (struct stat st{}; stat(path.c_str(), &st) == 0) {
    // An older file: when it was last written, less the game's length.
    const uint64_t ms = session->looks.empty() ? 0 : session->looks.back().end_ms;
    game.when = Shown(platform::LocalTime(st.st_mtim.tv_sec - static_cast<std::time_t>(ms / 1000)));
  }
  game.ms = session->looks.empty() ? 0 : session->looks.back().end_ms;
  game.other_pictures = !OtherPictures(*session).empty();
  platform::HeadlessHost host(*std::move(session));
  WatchingHost watching(host);
  game.end = platform::RunProgram(watching, MinefieldProgram);
  game.boards = std::move(watching.boards);
  game.keys = watching.keys();
  return game;
}

std::vector<Game> ReplayGames(const std::vector<std::string>& paths, const std::vector<std::string>& folders) {
  std::vector<Game> games;
  games.reserve(paths.size());
  platform::SetFileFolders(folders);
  for (const std::string& path : paths) games.push_back(ReplayHere(path));
  platform::SetFileFolders({"."});
  return games;
}

Game ReplayGame(const std::string& path, const std::vector<std::string>& folders) {
  return std::move(ReplayGames({path}, folders).front());
}

std::string SummaryText(const std::vector<Game>& games) {
  struct Figures {
    int played = 0, won = 0, lost = 0, run = 0, longest_run = 0;
    std::optional<uint64_t> best;
  };
  Figures levels[4];
  std::string text;
  int unread = 0;
  bool other = false;
  for (const Game& game : games) {
    if (!game.error.empty()) {
      text += game.path + ": can't be read: " + game.error + "\n";
      ++unread;
      continue;
    }
    text += Padded(game.when, 19) + "  " + Padded(GameEndName(game.end), 16) +
            Padded(std::to_string(game.keys), 7, true) + " keys " + Padded(Duration(game.ms), 9, true) + "  " +
            game.path + (game.other_pictures ? " *" : "") + "\n";
    other |= game.other_pictures;
    for (const Board& board : game.boards) {
      text += "    " + Padded(LevelName(board.level), 17) + Padded(BoardEndName(board.end), 16) +
              Padded(std::to_string(board.keys), 7, true) + " keys " + Padded(Duration(board.ms), 9, true) + "\n";
      Figures& f = levels[board.level];
      ++f.played;
      f.won += board.end == BoardEnd::Won ? 1 : 0;
      f.lost += board.end == BoardEnd::Lost ? 1 : 0;
      f.run = board.end == BoardEnd::Won ? f.run + 1 : 0;
      f.longest_run = std::max(f.longest_run, f.run);
      if (board.end == BoardEnd::Won && (!f.best || board.ms < *f.best)) f.best = board.ms;
    }
  }
  if (games.empty()) text += "no games kept yet\n";
  if (other) text += "* played with other pictures than those found now: its figures may differ from the game\n";
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
  // put before a string in an optimised build.
  text.append("\n").append(Padded("Level", 17)).append("Played   Won  Lost  Best win  Longest run of wins\n");
  for (int level = 1; level <= 3 || (level == 4 && levels[0].played > 0); ++level) {
    const Figures& f = levels[level % 4];
    text += Padded(LevelName(level % 4), 17) + Padded(std::to_string(f.played), 6, true) +
            Padded(std::to_string(f.won), 6, true) + Padded(std::to_string(f.lost), 6, true) +
            Padded(f.best ? Duration(*f.best) : "-", 10, true) + Padded(std::to_string(f.longest_run), 21, true) + "\n";
  }
  if (unread > 0) text += std::to_string(unread) + " session(s) could not be read\n";
  return text;
}

}  // namespace history
