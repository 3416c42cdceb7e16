#pragma once
// A session: what crossed the host interface while a game was played, enough
// for the replay runner to play it again exactly. The text file holds a
// first line "minefield session format MAJOR.MINOR" (the format's own
// version, apart from the game's), then one entry a line:
//   game VERSION   the version of the game that played it
//   started WHEN   when the game started (local time, ISO 8601 with offset)
//   from SOURCE    (2.1) the game went on from another one: "watch NAME"
//                  (a session watched, then played on), "link" (a replay
//                  link), "drop" (a session dropped on the page)
//   clock N        a reading of the clock (hundredths of a second)
//   picture NAME DIGEST   a file the game read, by the name it asked for,
//                  and a digest of its bytes at the first reading
//   T WORDS...     a look that found the keyboard empty, ended T ms after
//                  the look before it (the first: after the start), and the
//                  keys that came during it as key-script words (Break too)
//   T Idle*N       N looks in a row that brought nothing, the last of them
//                  ending T ms after the look before the run
//   end status N screen DIGEST text DIGEST   how the program ended, and
//                  digests of its last graphics screen and text screen
//   stopped REASON the recording stopped here, the game went on
// A reader of the same major version reads every file of it; lines of a
// kind it doesn't know, from a later minor version, are skipped with a note.
// The files that the game wrote before the format had its own version begin
// "minefield session 1.0.0" and hold only clock readings and looks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"
#include "session/key_script.h"

namespace platform {

// The game's version (CMake's PROJECT_VERSION, compiled in here alone), as
// the first line of a session and both programs' --version name it.
std::string_view GameVersion();

// The session format this writer writes and this reader reads.
inline constexpr int kFormatMajor = 2;
inline constexpr int kFormatMinor = 1;

// The largest session file read or written: about 9 million keys.
inline constexpr uint64_t kMostSessionBytes = 64ULL << 20;

// A digest of bytes as sessions write it: "xxh128:" and 32 hex digits.
std::string Digest(const void* bytes, size_t size);
// The digests of a last graphics screen (its 640x480 colour numbers) and of
// a text screen (as the runner's --console writes it).
std::string ScreenDigest(const uint8_t (&pixels)[kScreenHeight][kScreenWidth]);
std::string TextDigest(const TextScreen& text);

// Reads a session's text. A file that is not a session, or of another major
// format version, or an entry that can't be read, gives nothing and the
// reason in error.
std::optional<Session> ReadSession(std::string_view text, std::string& error);
// Reads a session file of at most kMostSessionBytes: a larger one, a device
// that never ends (/dev/zero) or a pipe that passes the size is refused, one
// line in error.
std::optional<Session> ReadSessionFile(const std::string& path, std::string& error);
// Notes for the user on what a read session left out (a cut last line,
// skipped lines of a later format), one line each; empty when none.
std::vector<std::string> SessionNotes(const Session& session);

// The looks as one key script ("Enter | Idle*3 Down ..."), for a command
// line or a link that others will read.
std::string SessionKeyScript(const Session& session);

// Writes a session as it happens. Text goes to out; a look that brought
// keys, a clock reading and a picture go out at once (so a stopped game
// leaves what came before), a run of looks that brought nothing once it
// ends. It writes nothing that the reader would refuse: a session about to
// pass the reader's limits stops with a "stopped" line.
class SessionWriter {
 public:
  // started: when the game started, for the started line (none when empty);
  // from: where a game that goes on from another came from, for the from
  // line (none when empty; a control byte in it is written '?').
  explicit SessionWriter(std::function<void(std::string_view)> out, std::string_view started = "",
                         std::string_view from = "");
  void Clock(uint32_t reading);
  // A look that ended at end_ms since the start, with the keys that came.
  void Look(const KeyBurst& keys, uint64_t end_ms);
  void Picture(std::string_view name, std::string_view digest);
  // The last line: how the program ended and what it showed.
  void End(const SessionEnd& end);
  // Writes a run of empty looks still held.
  void Flush();
  bool stopped() const { return stopped_; }

 private:
  void WriteRun();
  void Out(const std::string& line);

  std::function<void(std::string_view)> out_;
  uint64_t last_end_ms_ = 0;  // of the last look written
  uint32_t run_ = 0;          // empty looks held, not yet written
  uint64_t run_end_ms_ = 0;
  uint64_t idle_in_all_ = 0;  // empty looks written
  uint64_t bytes_ = 0;        // written
  bool stopped_ = false;
  std::string line_;  // a look's line
};

}  // namespace platform
