#pragma once
// A session: what crossed the host interface while a game was played, enough
// for the replay runner to play it again exactly. The text file holds a
// first line "minefield session VERSION", then one entry a line:
//   clock N        a reading of the clock (hundredths of a second)
//   T WORDS...     a look that found the keyboard empty, ended T ms after
//                  the look before it (the first: after the start), and the
//                  keys that came during it as key-script words (Break too)
//   T Idle*N       N looks in a row that brought nothing, the last of them
//                  ending T ms after the look before the run
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/key_script.h"

namespace platform {

// The game's version (CMake's PROJECT_VERSION, compiled in here alone), as
// the first line of a session and both programs' --version name it.
std::string_view GameVersion();

struct SessionLook {
  KeyBurst keys;        // a Break among them as a key
  uint32_t count = 1;   // more than 1 only for a run of looks that brought nothing
  uint64_t end_ms = 0;  // since the start, when the (last) look ended
};

struct Session {
  std::vector<uint32_t> clock;
  std::vector<SessionLook> looks;
  // The last line had no line break (the game was stopped while writing
  // it): it was left out.
  bool cut_short = false;
};

// Reads a session's text. A file that is not a session, or that another
// version of the game wrote, or an entry that can't be read, gives nothing
// and the reason in error.
std::optional<Session> ReadSession(std::string_view text, std::string& error);

// Reads the session in a file: what ReadSession gives, or nothing with the
// reason ("can't read it" for a file that can't be read).
std::optional<Session> ReadSessionFile(const std::string& path, std::string& error);

// The looks as the bursts of a key script, for the headless host.
std::vector<KeyBurst> SessionBursts(const Session& session);
// The looks as one key script ("Enter | Idle*3 Down ...").
std::string SessionKeyScript(const Session& session);

// Writes a session as it happens. Text goes to out; a look that brought
// keys and a clock reading go out at once (so a stopped game leaves what
// came before), a run of looks that brought nothing once it ends.
class SessionWriter {
 public:
  explicit SessionWriter(std::function<void(std::string_view)> out);
  void Clock(uint32_t reading);
  // A look that ended at end_ms since the start, with the keys that came.
  void Look(const KeyBurst& keys, uint64_t end_ms);
  // Writes a run of empty looks still held.
  void Flush();

 private:
  void WriteRun();

  std::function<void(std::string_view)> out_;
  uint64_t last_end_ms_ = 0;  // of the last look written
  uint32_t run_ = 0;          // empty looks held, not yet written
  uint64_t run_end_ms_ = 0;
};

}  // namespace platform
