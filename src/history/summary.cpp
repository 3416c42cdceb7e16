// The summary of games: each session replayed, its boards seen from what the
// program drew and read.
#include "history/summary.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <optional>

#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "history/board_figures.h"
#include "history/key_follow.h"
#include "history/pictures.h"
#include "history/records.h"
#include "history/unseen_pictures.h"
#include "hosts/headless/headless_host.h"
#include "pc/font.h"
#include "session/history.h"
#include "session/key_script.h"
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
  WatchingHost(platform::HeadlessHost& inner, bool figures) : inner_(inner), figures_(figures) {}

  bool OpenScreen() override { return inner_.OpenScreen(); }
  void CloseScreen() override { inner_.CloseScreen(); }
  void ShowFrame(const platform::Frame& frame) override {
    Follow();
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
    Follow();
    const platform::SessionPlayer& player = inner_.player();
    const uint64_t given = player.looks_given();
    const bool answer = inner_.WaitForKeys(how);
    if (player.looks_given() != given) {
      for (const platform::ScriptKey& key : player.last_look()->keys) keys_ += key.is_break ? 0 : 1;
      now_ms_ = player.last_look()->end_ms;
    }
    // A Ctrl-Break throws the buffer's keys away: none of them is taken.
    if (platform::BreakPending()) follow_.Stop();
    if (figures_) follow_.Looked(now_ms_);
    return answer;
  }
  uint32_t ClockHundredths() override {
    Follow();
    last_clock_ = inner_.ClockHundredths();
    return last_clock_;
  }
  void WriteStandardOutput(std::string_view text) override { inner_.WriteStandardOutput(text); }
  void Finish(const platform::ProgramEnd& end, const platform::Frame& last) override {
    Follow();
    if (board_) EndBoard(BoardEnd::Unfinished);
    inner_.Finish(end, last);
  }
  void FileOpened(std::string_view name, std::string_view path, const uint8_t* bytes, size_t size) override {
    Follow();
    // A deal draws the panel, then each cell closed; the loss its picture;
    // the main menu its own, after a board left with Esc.
    if (name == "PANEL.vlk") {
      if (board_) EndBoard(BoardEnd::NewDeal);
      board_ = Board{};
      // PlaceMines read the clock just before the panel was drawn.
      board_->clock = last_clock_;
      play_.reset();
      first_act_ms_.reset();
      end_ms_.reset();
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
    if (board_->level != 0 && figures_) {
      const Level& l = Levels[board_->level - 1];
      play_.emplace(history::DealtBoard(l.cols, l.rows, l.mines, board_->clock));
    }
  }
  // The keys the program took since the last call, each byte of them given
  // to the board in play: all that the game's key loop read, since the
  // loop is what reads keys from the deal to the board's end.
  void Follow() {
    follow_.Taken([this](const history::FollowedKey& key) {
      if (!board_) return;
      FixLevel();
      if (!play_) return;
      const bool two = key.ch == 0 && !key.lone;  // an extended key: its 0, then its scan code
      for (const uint8_t byte : {key.ch, key.scan}) {
        if (!play_->Take(byte)) break;
        if (play_->acted() && !first_act_ms_) first_act_ms_ = key.ms;
        if (play_->state() != history::BoardPlay::State::Going) end_ms_ = key.ms;
        if (!two) break;
      }
    });
  }
  void EndBoard(BoardEnd end) {
    FixLevel();
    Board& board = *board_;
    board.end = end;
    board.keys = keys_ - start_keys_;
    if (play_) {
      using State = history::BoardPlay::State;
      const State ended = end == BoardEnd::Won           ? State::Won
                          : end == BoardEnd::Lost        ? State::Lost
                          : end == BoardEnd::LeftWithEsc ? State::Left
                          : end == BoardEnd::NewDeal     ? State::DealtAnew
                                                         : State::Going;
      board.followed = play_->state() == ended;
      board.acted = play_->acted();
      board.three_bv = play_->three_bv();
      board.flags = play_->flags();
      board.wrong_flags = play_->wrong_flags();
      board.opened = play_->opened();
      board.flags_last = play_->flags_last();
      board.ms = first_act_ms_ ? end_ms_.value_or(now_ms_) - *first_act_ms_ : 0;
    } else {
      board.acted = board.keys > 0;
      board.ms = now_ms_ - start_ms_;
    }
    boards.push_back(board);
    board_.reset();
    play_.reset();
  }

  platform::HeadlessHost& inner_;
  bool figures_;
  uint64_t keys_ = 0;
  uint64_t now_ms_ = 0;  // when the last look given ended
  std::optional<Board> board_;
  history::KeyFollow follow_;
  uint32_t last_clock_ = 0;
  std::optional<history::BoardPlay> play_;  // the board in play, when its size is a level's
  std::optional<uint64_t> first_act_ms_;    // when the first key that opened or flagged came
  std::optional<uint64_t> end_ms_;          // when the key that ended it came
  bool dealing_ = false;
  int cells_ = 0;
  uint64_t start_ms_ = 0;
  uint64_t start_keys_ = 0;
};

// A time as the list shows it: a started line's date and time of day,
// "2026-12-24 17:20:05".
std::string Shown(const std::string& started) {
  std::string when = started.substr(0, 19);
  if (when.size() > 10 && when[10] == 'T') when[10] = ' ';
  // From the file: only printable bytes reach the terminal.
  return platform::Shown(when);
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

// How each board ends, in the list's words and as the JSON's word, in
// BoardEnd's order.
struct BoardEndNames {
  const char* text;
  const char* json;
};
constexpr BoardEndNames kBoardEnds[] = {
    {"won", "won"},
    {"lost", "lost"},
    {"left with Esc", "left"},
    {"dealt anew", "dealt_anew"},
    {"unfinished", "unfinished"},
};
static_assert(std::size(kBoardEnds) == static_cast<size_t>(BoardEnd::Unfinished) + 1);

const char* BoardEndName(BoardEnd end) { return kBoardEnds[static_cast<size_t>(end)].text; }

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
static Game ReplayHere(const std::string& path, UnseenPictures* pictures, bool figures) {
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
  game.from = session->from;
  game.other_pictures = !OtherPictures(*session).empty();
  platform::HeadlessHost host(*std::move(session));
  WatchingHost watching(host, figures);
  platform::SetFileSource(pictures);
  game.end = platform::RunProgram(watching, MinefieldProgram);
  platform::SetFileSource(nullptr);
  if (pictures != nullptr) pictures->CheckNew();
  game.boards = std::move(watching.boards);
  game.keys = watching.keys();
  return game;
}

namespace {

// A game as a child process hands it to its parent: numbers in decimal, each
// followed by a space; a string as its length, a colon and its bytes.
void Put(std::string& out, uint64_t n) { out.append(std::to_string(n)).push_back(' '); }
void Put(std::string& out, const std::string& text) {
  out.append(std::to_string(text.size())).push_back(':');
  out += text;
}

std::string Serialized(const Game& game) {
  std::string out;
  Put(out, game.path);
  Put(out, game.when);
  Put(out, game.error);
  Put(out, game.from);
  // The status is -255 to 255, carried offset by 1000: a negative one wraps
  // around in 64 bits and back at the reading. Meant.
  Put(out, static_cast<uint64_t>(game.end.status) + 1000);
  Put(out, game.end.waiting ? 1 : 0);
  Put(out, game.keys);
  Put(out, game.ms);
  Put(out, game.other_pictures ? 1 : 0);
  Put(out, game.boards.size());
  for (const Board& b : game.boards) {
    for (const uint64_t n : {uint64_t(b.level), uint64_t(b.end), b.ms, b.keys, uint64_t(b.clock),
                             uint64_t(b.three_bv + 1), uint64_t(b.acted), uint64_t(b.flags), uint64_t(b.wrong_flags),
                             uint64_t(b.opened), uint64_t(b.flags_last), uint64_t(b.followed)}) {
      Put(out, n);
    }
  }
  return out;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool Number(uint64_t& n) {
    const size_t end = text_.find(' ', at_);
    if (end == std::string_view::npos || !platform::ReadWholeNumber(text_.substr(at_, end - at_), UINT64_MAX, n)) {
      return false;
    }
    at_ = end + 1;
    return true;
  }
  bool Text(std::string& text) {
    const size_t colon = text_.find(':', at_);
    uint64_t size = 0;
    if (colon == std::string_view::npos ||
        !platform::ReadWholeNumber(text_.substr(at_, colon - at_), text_.size(), size) ||
        colon + 1 + size > text_.size()) {
      return false;
    }
    // At most the text's size, so it fits a size_t.
    const auto length = static_cast<size_t>(size);
    text = std::string(text_.substr(colon + 1, length));
    at_ = colon + 1 + length;
    return true;
  }
  bool done() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

bool Deserialize(Reader& in, Game& game) {
  uint64_t status = 0, waiting = 0, other = 0, boards = 0;
  if (!in.Text(game.path) || !in.Text(game.when) || !in.Text(game.error) || !in.Text(game.from) || !in.Number(status) ||
      !in.Number(waiting) || !in.Number(game.keys) || !in.Number(game.ms) || !in.Number(other) || !in.Number(boards)) {
    return false;
  }
  game.end.status = static_cast<int>(status - 1000);
  game.end.waiting = waiting != 0;
  game.other_pictures = other != 0;
  for (uint64_t i = 0; i < boards; ++i) {
    uint64_t n[12];
    for (uint64_t& v : n) {
      if (!in.Number(v)) return false;
    }
    Board b;
    b.level = static_cast<int>(n[0]);
    b.end = static_cast<BoardEnd>(n[1]);
    b.ms = n[2];
    b.keys = n[3];
    b.clock = static_cast<uint32_t>(n[4]);
    b.three_bv = static_cast<int>(n[5]) - 1;
    b.acted = n[6] != 0;
    b.flags = static_cast<int>(n[7]);
    b.wrong_flags = static_cast<int>(n[8]);
    b.opened = static_cast<int>(n[9]);
    b.flags_last = n[10] != 0;
    b.followed = n[11] != 0;
    game.boards.push_back(b);
  }
  return true;
}

int Cores() {
#ifdef __EMSCRIPTEN__
  return 1;  // the page's module has one thread and no processes
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
#endif
}

// A child process replaying every jobs-th path, and what it handed back
// through its pipe so far.
struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::string text;
};

}  // namespace

std::vector<Game> ReplayGames(const std::vector<std::string>& paths, const std::vector<std::string>& folders,
                              const ReplayWays& ways) {
  int jobs = ways.jobs > 0 ? ways.jobs : Cores();
  UnseenPictures unseen;
  UnseenPictures* const pictures = ways.draw_all ? nullptr : &unseen;
  // A few games aren't worth a process each.
  jobs = static_cast<int>(std::min<size_t>(static_cast<size_t>(jobs), paths.size() / 8));
  std::vector<Game> games(paths.size());
  std::vector<bool> done(paths.size(), false);
  std::vector<Child> children;
  for (int job = 0; job < jobs && jobs > 1; ++job) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) break;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      close(pipe_fds[0]);
      close(pipe_fds[1]);
      break;
    }
    if (pid == 0) {
      // The child replays its share and writes each game as it ends; it
      // leaves by _exit, so nothing of the parent's is flushed or run twice.
      close(pipe_fds[0]);
      platform::SetFileFolders(folders);
      bool written = true;
      for (size_t i = static_cast<size_t>(job); i < paths.size() && written; i += static_cast<size_t>(jobs)) {
        const std::string out = Serialized(ReplayHere(paths[i], pictures, ways.figures));
        std::string framed = std::to_string(i) + " " + std::to_string(out.size()) + " " + out;
        for (size_t at = 0; at < framed.size();) {
          const ssize_t n = write(pipe_fds[1], framed.data() + at, framed.size() - at);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            written = false;
            break;
          }
          at += static_cast<size_t>(n);
        }
      }
      _exit(written ? 0 : 1);
    }
    close(pipe_fds[1]);
    children.push_back({pid, pipe_fds[0], {}});
  }
  // Every child's pipe read as it fills, so none waits on a full pipe.
  std::vector<pollfd> open;
  open.reserve(children.size());
  for (Child& child : children) open.push_back({child.fd, POLLIN, 0});
  for (size_t left = children.size(); left > 0;) {
    if (poll(open.data(), open.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t c = 0; c < children.size(); ++c) {
      if (open[c].fd < 0 || open[c].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(open[c].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        children[c].text.append(buffer, static_cast<size_t>(n));
        continue;
      }
      close(open[c].fd);
      open[c].fd = -1;
      --left;
    }
  }
  // A pipe still open (poll failed) is closed first: its child, blocked on
  // it, then ends.
  for (const pollfd& p : open) {
    if (p.fd >= 0) close(p.fd);
  }
  for (Child& child : children) {
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // What a child handed over whole is kept; whatever it didn't is
    // replayed here.
    std::string_view text = child.text;
    while (!text.empty()) {
      Reader head(text);
      uint64_t index = 0;
      uint64_t size = 0;
      if (!head.Number(index) || !head.Number(size) || index >= paths.size() || size > text.size()) break;
      // Both within the sizes checked, so they fit a size_t.
      const auto at = static_cast<size_t>(index);
      const auto length = static_cast<size_t>(size);
      const size_t start = std::to_string(index).size() + std::to_string(size).size() + 2;
      if (start + length > text.size()) break;
      Reader body(text.substr(start, length));
      Game game;
      if (!Deserialize(body, game) || !body.done()) break;
      games[at] = std::move(game);
      done[at] = true;
      text.remove_prefix(start + length);
    }
  }
  platform::SetFileFolders(folders);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!done[i]) games[i] = ReplayHere(paths[i], pictures, ways.figures);
  }
  platform::SetFileFolders({"."});
  return games;
}

Game ReplayGame(const std::string& path, const std::vector<std::string>& folders) {
  return std::move(ReplayGames({path}, folders, {1, false, true}).front());
}

std::vector<BoardEntry> BoardEntries(const std::vector<Game>& games) {
  std::vector<BoardEntry> entries;
  for (size_t g = 0; g < games.size(); ++g) {
    const Game& game = games[g];
    for (size_t b = 0; b < game.boards.size(); ++b) {
      const Board& board = game.boards[b];
      BoardEntry e;
      e.level = board.level;
      e.won = board.end == BoardEnd::Won;
      e.lost = board.end == BoardEnd::Lost;
      e.acted = board.acted;
      e.ms = board.ms;
      e.three_bv = board.three_bv;
      e.flags = board.flags;
      e.wrong_flags = board.wrong_flags;
      e.flags_alone = board.flags_alone();
      e.flags_last = board.flags_last;
      e.clock = board.clock;
      e.continued = !game.from.empty();
      e.when = game.when;
      e.game = g;
      e.board = b;
      entries.push_back(e);
    }
  }
  return entries;
}

namespace {

// Hundredths: two wins a few hundredths apart are told apart.
std::string BoardTime(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", static_cast<unsigned long long>(ms / 60000),
                static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms / 10 % 100));
  return text;
}

std::string Rate(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rate);
  return text;
}

// 3BV/s, of a win alone: a board not cleared wasn't opened 3BV times.
std::optional<double> BoardRate(const Board& board) {
  if (board.end != BoardEnd::Won || board.three_bv < 0 || board.ms == 0 || !board.acted) return std::nullopt;
  return board.three_bv * 1000.0 / static_cast<double>(board.ms);
}

std::vector<std::string> MarkNames(const Marks& marks) {
  std::vector<std::string> names;
  if (marks.flags_alone) names.emplace_back("won by flags alone");
  if (marks.wrong_flags && !marks.flags_alone) names.emplace_back("won with wrong flags");
  if (marks.met_before) names.emplace_back("board met before");
  if (marks.continued) names.emplace_back("continued");
  if (marks.easy) names.emplace_back("easy board");
  return names;
}

std::string Joined(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

// The game's own short name for a level, in the records' lines.
std::string LevelSize(int level) {
  if (level == 0) return "other";
  return std::to_string(Levels[level - 1].cols) + "x" + std::to_string(Levels[level - 1].rows);
}

constexpr size_t kColumns = 80;

}  // namespace

std::string SummaryText(const std::vector<Game>& games, bool paths) {
  const std::vector<BoardEntry> entries = BoardEntries(games);
  const std::vector<Marks> marks = MarkBoards(entries);
  const AllRecords records = LevelsRecords(entries, marks);
  std::string text;
  // The records first: what a player looks for.
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
  // put before a string in an optimised build.
  text.append(Padded("Level", 17)).append("Played   Won  Lost  Won %  Best time  3BV/s   No flag   Run\n");
  bool others = false;
  for (int level = 1; level <= 3 || (level == 4 && records.levels[0].played > 0); ++level) {
    const LevelRecords& r = records.levels[level % 4];
    others |= level == 4;
    const auto win_rate = r.win_rate();
    text += Padded(LevelName(level % 4), 17) + Padded(std::to_string(r.played), 6, true) +
            Padded(std::to_string(r.won), 6, true) + Padded(std::to_string(r.lost), 6, true) +
            Padded(win_rate ? std::to_string(std::lround(*win_rate)) + "%" : "-", 7, true) +
            Padded(r.best_time ? BoardTime(r.best_time->ms) : "-", 11, true) +
            Padded(r.best_rate ? Rate(r.best_rate->rate) : "-", 7, true) +
            Padded(r.best_time_no_flag ? BoardTime(r.best_time_no_flag->ms) : "-", 10, true) +
            Padded(std::to_string(r.longest_run), 6, true) + "\n";
  }
  // Each record with the game that holds it.
  for (int level = 1; level <= 3; ++level) {
    const LevelRecords& r = records.levels[level];
    const auto line = [&](const char* what, const std::optional<Record>& record) {
      if (!record) return;
      const BoardEntry& e = entries[record->at];
      text += "  " + Padded(LevelSize(level), 6) + Padded(what, 13) + Padded(BoardTime(e.ms), 8, true) + "  3BV " +
              Padded(std::to_string(e.three_bv), 3, true) + Padded(Rate(record->rate), 7, true) + "/s  " +
              games[e.game].when + "  game " + std::to_string(e.game + 1) + "\n";
    };
    line("best time", r.best_time);
    line("best 3BV/s", r.best_rate);
    line("no flag", r.best_time_no_flag);
    if (r.run_from) {
      const BoardEntry& e = entries[*r.run_from];
      text += "  " + Padded(LevelSize(level), 6) + Padded("longest run", 13) + std::to_string(r.longest_run) +
              " win(s) from " + games[e.game].when + ", game " + std::to_string(e.game + 1) + "\n";
    }
  }
  text +=
      "A record is a win with every flag right; a board marked below takes none.\n"
      "A run of wins ends at a loss, a marked win, or a board left after a move.\n";
  if (others) text += "another size: boards whose size is no level's (pictures of another size?)\n";
  text += "\n";
  int unread = 0;
  bool other = false;
  size_t at = 0;  // into entries
  for (size_t g = 0; g < games.size(); ++g) {
    const Game& game = games[g];
    const std::string number = Padded(std::to_string(g + 1), 3, true) + "  ";
    if (!game.error.empty()) {
      text += number + platform::Shown(game.path) + ": can't be read: " + game.error + "\n";
      ++unread;
      continue;
    }
    text += number + Padded(game.when, 19) + "  " + Padded(GameEndName(game.end), 17) +
            Padded(std::to_string(game.keys), 6, true) + " keys " + Padded(Duration(game.ms), 8, true) +
            (game.other_pictures ? " *" : "") + (paths ? "  " + platform::Shown(game.path) : "") + "\n";
    if (!game.from.empty()) text += "    continued from " + platform::Echo(game.from) + "\n";
    other |= game.other_pictures;
    for (const Board& board : game.boards) {
      const std::optional<double> rate = BoardRate(board);
      std::string line = "    " + Padded(LevelName(board.level), 16) + Padded(BoardEndName(board.end), 14) +
                         Padded(board.acted ? BoardTime(board.ms) : "-", 8, true) + "  3BV " +
                         Padded(board.three_bv >= 0 ? std::to_string(board.three_bv) : "-", 3, true) +
                         Padded(rate ? Rate(*rate) + "/s" : "-", 9, true);
      if (board.flags > 0) {
        line += "  " + std::to_string(board.flags) + " flag" + (board.flags == 1 ? "" : "s");
        if (board.wrong_flags > 0) line += ", " + std::to_string(board.wrong_flags) + " wrong";
      }
      const std::string marked = Joined(MarkNames(marks[at++]), ", ");
      if (!marked.empty()) {
        // The marks go on the line when they fit, else on one of their own.
        line += line.size() + 2 + marked.size() <= kColumns ? "  " + marked : "\n      " + marked;
      }
      text += line + "\n";
    }
  }
  if (games.empty()) text += "no games kept yet\n";
  if (other) text += "* played with other pictures than those found now: its figures may differ from the game\n";
  if (unread > 0) text += std::to_string(unread) + " session(s) could not be read\n";
  return text;
}

namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* BoardEndWord(BoardEnd end) { return kBoardEnds[static_cast<size_t>(end)].json; }

std::string JsonNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

std::string SummaryJson(const std::vector<Game>& games) {
  const std::vector<BoardEntry> entries = BoardEntries(games);
  const std::vector<Marks> marks = MarkBoards(entries);
  const AllRecords records = LevelsRecords(entries, marks);
  std::string text;
  size_t at = 0;
  for (size_t g = 0; g < games.size(); ++g) {
    const Game& game = games[g];
    text += "{\"kind\":\"game\",\"game\":" + std::to_string(g + 1) + ",\"path\":" + JsonString(game.path);
    if (!game.error.empty()) {
      text += ",\"error\":" + JsonString(game.error) + "}\n";
      continue;
    }
    text += ",\"when\":" + JsonString(game.when) + ",\"end\":" + JsonString(GameEndName(game.end)) +
            ",\"status\":" + std::to_string(game.end.status) + ",\"keys\":" + std::to_string(game.keys) +
            ",\"ms\":" + std::to_string(game.ms) + ",\"other_pictures\":" + (game.other_pictures ? "true" : "false") +
            ",\"from\":" + (game.from.empty() ? "null" : JsonString(game.from)) + ",\"boards\":[";
    for (size_t b = 0; b < game.boards.size(); ++b) {
      const Board& board = game.boards[b];
      const Marks& m = marks[at++];
      const std::optional<double> rate = BoardRate(board);
      std::string mark_words;
      for (const auto& [set, word] : {std::pair{m.flags_alone, "flags_alone"},
                                      {m.wrong_flags, "wrong_flags"},
                                      {m.met_before, "met_before"},
                                      {m.continued, "continued"},
                                      {m.easy, "easy"}}) {
        if (set) mark_words += std::string(mark_words.empty() ? "" : ",") + "\"" + word + "\"";
      }
      text += std::string(b == 0 ? "" : ",") + "{\"level\":" + std::to_string(board.level) + ",\"end\":\"" +
              BoardEndWord(board.end) + "\",\"ms\":" + std::to_string(board.ms) +
              ",\"keys\":" + std::to_string(board.keys) + ",\"clock\":" + std::to_string(board.clock) +
              ",\"three_bv\":" + (board.three_bv >= 0 ? std::to_string(board.three_bv) : "null") +
              ",\"three_bv_per_s\":" + (rate ? JsonNumber(*rate) : "null") +
              ",\"acted\":" + (board.acted ? "true" : "false") + ",\"flags\":" + std::to_string(board.flags) +
              ",\"wrong_flags\":" + std::to_string(board.wrong_flags) + ",\"opened\":" + std::to_string(board.opened) +
              ",\"flags_alone\":" + (board.flags_alone() ? "true" : "false") +
              ",\"flags_last\":" + (board.flags_last ? "true" : "false") + ",\"marks\":[" + mark_words + "]}";
    }
    text += "]}\n";
  }
  for (int level = 1; level <= 4; ++level) {
    const LevelRecords& r = records.levels[level % 4];
    if (level == 4 && r.played == 0) break;
    const auto record = [&](const std::optional<Record>& held) -> std::string {
      if (!held) return "null";
      const BoardEntry& e = entries[held->at];
      return "{\"ms\":" + std::to_string(e.ms) + ",\"three_bv\":" + std::to_string(e.three_bv) +
             ",\"three_bv_per_s\":" + JsonNumber(held->rate) + ",\"when\":" + JsonString(e.when) +
             ",\"game\":" + std::to_string(e.game + 1) + ",\"board\":" + std::to_string(e.board + 1) + "}";
    };
    const auto win_rate = r.win_rate();
    text += "{\"kind\":\"level\",\"level\":" + std::to_string(level % 4) +
            ",\"name\":" + JsonString(LevelName(level % 4)) + ",\"played\":" + std::to_string(r.played) +
            ",\"won\":" + std::to_string(r.won) + ",\"lost\":" + std::to_string(r.lost) +
            ",\"win_rate\":" + (win_rate ? JsonNumber(*win_rate / 100) : "null") +
            ",\"best_time\":" + record(r.best_time) + ",\"best_three_bv_per_s\":" + record(r.best_rate) +
            ",\"best_time_no_flag\":" + record(r.best_time_no_flag) +
            ",\"longest_run\":" + std::to_string(r.longest_run) + ",\"longest_run_from\":";
    if (r.run_from) {
      const BoardEntry& e = entries[*r.run_from];
      text += "{\"when\":" + JsonString(e.when) + ",\"game\":" + std::to_string(e.game + 1) +
              ",\"board\":" + std::to_string(e.board + 1) + "}";
    } else {
      text += "null";
    }
    text += "}\n";
  }
  return text;
}

}  // namespace history
