#pragma once
// The key-script language: the keys of a run as words, in bursts, as the
// headless host delivers them and a session writes them; the Session they
// make; and the other inputs of a run read from text (seed, clock, speed).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One key of a script: a character code with a scan code (ch 0 for an
// extended key), or Ctrl-Break.
struct ScriptKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool is_break = false;
  bool lone_byte = false;  // "#N": the byte N alone, even for 0
};
using KeyBurst = std::vector<ScriptKey>;

// The words of a key script, or of a session's line: split at white space,
// which is one rule for both: space, tab, line feed, vertical tab, form feed,
// carriage return and the byte 0.
std::vector<std::string_view> ScriptWords(std::string_view text);

// A whole number in decimal digits and nothing else (no sign, no space), at
// most `most`; false for anything else.
bool ReadWholeNumber(std::string_view text, uint64_t most, uint64_t& value);

// Bytes that came from outside (a script, a session, a command line) as a
// message may echo them, between its own quotes: every byte that is not
// printable ASCII is written \xNN (the quote and the backslash \' and \\),
// so none reaches the terminal as a control; more than kMostEchoed bytes are
// cut there, "..." after them.
inline constexpr size_t kMostEchoed = 40;
std::string Echo(std::string_view bytes);

// Text from a file shown whole in a terminal (a start, a path, a picture's
// name): printable ASCII as it is, the backslash as \\ and every other byte
// \xNN, so none reaches the terminal as a control.
std::string Shown(std::string_view bytes);

struct SessionPicture {
  std::string name;
  std::string digest;
};

// How the recorded program ended, and what it showed last.
struct SessionEnd {
  int status = 0;
  std::string screen;  // digests
  std::string text;
};

// One look for keys, or a run of looks that brought nothing.
struct SessionLook {
  KeyBurst keys;        // a Break among them as a key
  uint32_t count = 1;   // more than 1 only for a run of looks that brought nothing
  uint64_t end_ms = 0;  // since the start, when the (last) look ended; 0 in a key script
};

// A session: the keys of a run look by look, and the clock's readings. Every
// source of a run gives one: a key script (--keys, --keys-file, a replay
// link), a session file (--session, --watch, a dropped or kept one); and a
// SessionPlayer (session/player.h) plays it. The file's own lines are the
// fields after the looks (session/session.h reads and writes them).
struct Session {
  std::vector<uint32_t> clock;
  std::vector<SessionLook> looks;
  std::string format;        // "1.0.0" (the first files) or "2.0", ...; empty for a key script
  std::string game_version;  // empty for a 1.0.0 file: it is "1.0.0"
  std::string started;       // empty when unknown
  std::string from;          // where a continued game came from; empty for one played from its start
  std::vector<SessionPicture> pictures;
  std::optional<SessionEnd> end;
  // Why the recording stopped before the game ended, when it did.
  std::string stopped;
  // Lines of a later minor version that were skipped.
  uint64_t skipped_lines = 0;
  // The last line had no line break (the game was stopped while writing
  // it): it was left out.
  bool cut_short = false;
};

// Parses a key script into a session's looks: words separated by white
// space ("Enter", "Up", "F1", "#N", a single character, "Break", and "|"
// where the keyboard runs dry). A burst of keys is one look; empty bursts
// are dropped; "Idle" is one look that brings nothing (it finds the keyboard
// empty), "Idle*N" a run of N of them, and either ends the burst before it
// as "|" does. The clock is left without readings. On a word it can't use,
// returns nothing and puts the reason in error.
std::optional<Session> ParseKeyScript(std::string_view script, std::string& error);
// The same for words already split (a session's line).
std::optional<Session> ParseKeyWords(const std::vector<std::string_view>& words, std::string& error);

// The inputs of a run that the runner's command line and a replay link
// both give, read alike (the message after the option's or the
// parameter's name in error):
// a seed, a whole number of up to 20 digits counted modulo 2^32 as the
// clock counts (4294967296 is 0);
std::optional<uint32_t> ReadSeed(std::string_view text, std::string& error);
// clock readings "A,B,...", each read as a seed;
std::optional<std::vector<uint32_t>> ReadClock(std::string_view text, std::string& error);
// a watch's speed, from 0.01 to 1000 times the recorded one.
std::optional<double> ReadSpeed(std::string_view text, std::string& error);

// The most looks one "Idle*N" word stands for, and all of a script's Idle
// words together: each look is kept as a burst of its own, so a script of a
// few lines could otherwise ask for gigabytes. A real session comes nowhere
// near (a look that finds nothing is a wake-up while the game waits).
inline constexpr uint32_t kMostIdleLooks = 1000000;
inline constexpr uint64_t kMostIdleLooksInAll = 4000000;

// The word of a key script that gives this key to the program: its name, the
// character, or "#N"; an extended key without a name gives the two bytes
// "#0 #N", which the program reads exactly as the key.
std::string KeyScriptWord(const ScriptKey& key);

// Puts the keys of a burst into the keyboard as they arrive: a Break is
// noted, "#N" is the byte alone, every other key its two bytes.
void DeliverScriptKeys(const KeyBurst& keys);

}  // namespace platform
