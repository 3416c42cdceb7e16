// The session file: its writer and its reader.
#include "session/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "files/whole_file.h"
#include "session/texts.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "minefield session ";
constexpr std::string_view kFormatHeader = "minefield session format ";
// The one version of the first files, which named the game's version.
constexpr std::string_view kFirstFormat = "1.0.0";
// Room kept for the stopped line and the end line.
constexpr uint64_t kEndRoom = 256;

std::string IdleWord(uint32_t count) { return count == 1 ? "Idle" : "Idle*" + std::to_string(count); }

// One look's line after its time: the keys of one burst, or one Idle word.
bool ReadLookWords(const std::vector<std::string_view>& words, SessionLook& look, std::string& error) {
  const std::vector<std::string_view> keys(words.begin() + 1, words.end());
  if (std::find(keys.begin(), keys.end(), "|") != keys.end()) {
    error = "one look a line: no '|'";
    return false;
  }
  if (keys.empty()) {
    error = "a look with no keys is written Idle";
    return false;
  }
  auto read = ParseKeyWords(keys, error);
  if (!read) return false;
  if (read->looks.size() != 1) {
    error = "Idle stands alone on its line";
    return false;
  }
  look.keys = std::move(read->looks[0].keys);
  look.count = read->looks[0].count;
  return true;
}

}  // namespace

std::string_view GameVersion() { return MINEFIELD_VERSION; }

// The format of a first line: its major and minor version, or false.
static bool ReadFormat(std::string_view header, Session& session, int& major, int& minor, std::string& error) {
  if (header.substr(0, kFormatHeader.size()) == kFormatHeader) {
    const std::string_view version = header.substr(kFormatHeader.size());
    const size_t dot = version.find('.');
    uint64_t a = 0;
    uint64_t b = 0;
    if (dot == std::string_view::npos || !ReadWholeNumber(version.substr(0, dot), 1000, a) ||
        !ReadWholeNumber(version.substr(dot + 1), 1000, b)) {
      error = "a session format version is MAJOR.MINOR, not '" + Echo(version) + "'";
      return false;
    }
    major = static_cast<int>(a);
    minor = static_cast<int>(b);
    session.format = std::string(version);
    if (major != kFormatMajor) {
      error = "a session of format " + session.format + "; this is minefield " + std::string(GameVersion()) +
              ", which reads format " + std::to_string(kFormatMajor) + ".x";
      return false;
    }
    return true;
  }
  const std::string_view version = header.substr(kHeader.size());
  if (version != kFirstFormat) {
    error = "a session of minefield " + Echo(version) + "; this is minefield " + std::string(GameVersion()) +
            ", which can't replay it";
    return false;
  }
  session.format = std::string(kFirstFormat);
  major = 1;
  minor = 0;
  return true;
}

static bool IsDigest(std::string_view word) {
  constexpr std::string_view kKind = "xxh128:";
  return word.size() == kKind.size() + 32 && word.substr(0, kKind.size()) == kKind &&
         word.find_first_not_of("0123456789abcdef", kKind.size()) == std::string_view::npos;
}

// The lines of format 2 beside clock readings and looks; false with why
// for one that can't be read, or a kind of line not known (unknown set).
static bool ReadLine2(const std::vector<std::string_view>& words, std::string_view line, Session& session,
                      bool& unknown, std::string& why) {
  const std::string_view kind = words[0];
  unknown = false;
  uint64_t number = 0;
  if (kind == "game" && words.size() == 2) {
    session.game_version = std::string(words[1]);
  } else if (kind == "started" && words.size() == 2) {
    session.started = std::string(words[1]);
  } else if (kind == "from" && words.size() >= 2) {
    // The rest of the line, as written: words[1] is a view into it.
    session.from = std::string(line.substr(static_cast<size_t>(words[1].data() - line.data())));
  } else if (kind == "picture" && words.size() == 3 && IsDigest(words[2])) {
    session.pictures.push_back({std::string(words[1]), std::string(words[2])});
  } else if (kind == "end" && words.size() == 7 && words[1] == "status" && words[3] == "screen" && words[5] == "text" &&
             IsDigest(words[4]) && IsDigest(words[6])) {
    const bool negative = words[2].substr(0, 1) == "-";
    if (!ReadWholeNumber(words[2].substr(negative ? 1 : 0), 255, number)) {
      why = "an end's status is a number from -255 to 255";
      return false;
    }
    session.end = SessionEnd{negative ? -static_cast<int>(number) : static_cast<int>(number), std::string(words[4]),
                             std::string(words[6])};
  } else if (kind == "stopped" && words.size() >= 2) {
    session.stopped = std::string(line.substr(line.find(words[1])));
  } else {
    unknown = kind != "game" && kind != "started" && kind != "from" && kind != "picture" && kind != "end" &&
              kind != "stopped";
    why = unknown ? "an entry begins with 'clock', a look's time in ms or a known word"
                  : "a '" + std::string(kind) + "' line that can't be read";
    return false;
  }
  return true;
}

std::optional<Session> ReadSession(std::string_view text, std::string& error) {
  Session session;
  // A game killed outright while it wrote through a mapping of its file
  // leaves the rest of the room it had set aside as NUL bytes, which no
  // session line ends with: not part of the text.
  const size_t end = text.find_last_not_of('\0');
  text = text.substr(0, end == std::string_view::npos ? 0 : end + 1);
  if (!text.empty() && text.back() != '\n') {
    const size_t last = text.rfind('\n');
    text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    session.cut_short = true;
  }
  const size_t header_end = text.find('\n');
  std::string_view header = text.substr(0, header_end);
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  if (header.substr(0, kHeader.size()) != kHeader) {
    error = text.empty() && !session.cut_short ? "an empty file, not a session" : "not a minefield session";
    return std::nullopt;
  }
  int major = 0;
  int minor = 0;
  if (!ReadFormat(header, session, major, minor, error)) return std::nullopt;
  uint64_t end_ms = 0;
  uint64_t idle_in_all = 0;
  size_t line_number = 1;
  for (size_t pos = header_end + 1; pos < text.size();) {
    const size_t end = text.find('\n', pos);
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    const std::vector<std::string_view> words = ScriptWords(line);
    if (words.empty()) continue;
    std::string why;
    uint64_t number = 0;
    if (session.end) {
      why = "nothing comes after the end line";
    } else if (words[0] == "clock") {
      if (words.size() == 2 && ReadWholeNumber(words[1], UINT32_MAX, number)) {
        session.clock.push_back(static_cast<uint32_t>(number));
        continue;
      }
      why = "a clock reading is one whole number of hundredths";
    } else if (ReadWholeNumber(words[0], uint64_t{1} << 40, number)) {
      SessionLook look;
      end_ms += number;
      look.end_ms = end_ms;
      if (ReadLookWords(words, look, why)) {
        if (look.keys.empty()) idle_in_all += look.count;
        if (idle_in_all <= kMostIdleLooksInAll) {
          session.looks.push_back(std::move(look));
          continue;
        }
        why = "more than " + std::to_string(kMostIdleLooksInAll) + " looks that find nothing in all";
      }
    } else if (major == 1) {
      why = "an entry begins with 'clock' or a look's time in ms";
    } else {
      bool unknown = false;
      if (ReadLine2(words, line, session, unknown, why)) continue;
      // A later minor version may add kinds of lines; they are skipped.
      if (unknown && minor > kFormatMinor) {
        ++session.skipped_lines;
        continue;
      }
    }
    error = "line " + std::to_string(line_number) + ": " + why;
    return std::nullopt;
  }
  return session;
}

std::optional<Session> ReadSessionFile(const std::string& path, std::string& error) {
  // Opened without waiting: a named pipe that nothing writes to would wait
  // for ever (a stray one among the kept games); read, it ends at once.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::string("can't read it: ") + std::strerror(errno);
    return std::nullopt;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st {};
  const bool pipe = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  // A device or a pipe that never ends stops at the cap.
  const WholeFile whole = ReadWholeFile(fd, kMostSessionBytes);
  close(fd);
  if (whole.result == WholeFileRead::TooLarge) {
    error = "larger than " + std::to_string(kMostSessionBytes >> 20) + " MB, more than a session";
    return std::nullopt;
  }
  if (whole.result != WholeFileRead::Read) {
    error = std::string("can't read it: ") + std::strerror(whole.error);
    return std::nullopt;
  }
  if (whole.bytes.empty() && pipe) {
    error = "a pipe that nothing wrote to, not a session";
    return std::nullopt;
  }
  return ReadSession(std::string_view(reinterpret_cast<const char*>(whole.bytes.data()), whole.bytes.size()), error);
}

std::vector<std::string> SessionNotes(const Session& session) {
  std::vector<std::string> notes;
  if (session.cut_short) notes.emplace_back("its last line is cut short and left out");
  if (session.skipped_lines > 0) {
    notes.push_back("format " + session.format + " is newer than this reader's " + std::to_string(kFormatMajor) + "." +
                    std::to_string(kFormatMinor) + ": " + std::to_string(session.skipped_lines) +
                    " line(s) it doesn't know were skipped");
  }
  if (!session.stopped.empty()) {
    // The writer's own words stand whole; anything else from the file is
    // quoted, so no byte of it reaches the terminal as a control.
    const bool plain =
        std::all_of(session.stopped.begin(), session.stopped.end(), [](char c) { return c >= ' ' && c <= '~'; }) &&
        session.stopped.size() <= 80;
    notes.push_back("its recording stopped before the game ended: " +
                    (plain ? session.stopped : Echo(session.stopped)));
  }
  return notes;
}

std::string Digest(const void* bytes, size_t size) {
  const XXH128_hash_t hash = XXH3_128bits(bytes, size);
  // The digits by hand: printf's formatting is most of the page's library
  // code otherwise.
  std::string text = "xxh128:";
  for (const uint64_t half : {hash.high64, hash.low64}) {
    for (int shift = 60; shift >= 0; shift -= 4) text += "0123456789abcdef"[(half >> shift) & 0xFU];
  }
  return text;
}

std::string ScreenDigest(const uint8_t (&pixels)[kScreenHeight][kScreenWidth]) { return Digest(pixels, sizeof pixels); }

std::string TextDigest(const TextScreen& text) {
  const std::string shown = ConsoleText(text);
  return Digest(shown.data(), shown.size());
}

std::string SessionKeyScript(const Session& session) {
  std::string script;
  bool after_keys = false;
  for (const SessionLook& look : session.looks) {
    if (!script.empty()) script += after_keys && !look.keys.empty() ? " | " : " ";
    if (look.keys.empty()) {
      script += IdleWord(look.count);
    } else {
      for (size_t i = 0; i < look.keys.size(); ++i) {
        if (i != 0) script += ' ';
        script += KeyScriptWord(look.keys[i]);
      }
    }
    after_keys = !look.keys.empty();
  }
  return script;
}

SessionWriter::SessionWriter(std::function<void(std::string_view)> out, std::string_view started, std::string_view from)
    : out_(std::move(out)) {
  std::string head = std::string(kFormatHeader) + std::to_string(kFormatMajor) + "." + std::to_string(kFormatMinor) +
                     "\ngame " + std::string(GameVersion()) + "\n";
  if (!started.empty()) head += "started " + std::string(started) + "\n";
  if (!from.empty()) {
    std::string line(from);
    for (char& c : line) c = static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    head += "from " + line + "\n";
  }
  Out(head);
}

// Every line but the last two goes through here: one that would take the
// file past the reader's size stops the recording.
void SessionWriter::Out(const std::string& line) {
  if (stopped_) return;
  if (bytes_ + line.size() + kEndRoom > kMostSessionBytes) {
    stopped_ = true;
    out_("stopped at the largest session a reader takes\n");
    return;
  }
  bytes_ += line.size();
  out_(line);
}

void SessionWriter::Clock(uint32_t reading) {
  WriteRun();
  Out("clock " + std::to_string(reading) + "\n");
}

void SessionWriter::Picture(std::string_view name, std::string_view digest) {
  WriteRun();
  Out("picture " + std::string(name) + " " + std::string(digest) + "\n");
}

void SessionWriter::Look(const KeyBurst& keys, uint64_t end_ms) {
  end_ms = std::max(end_ms, std::max(last_end_ms_, run_end_ms_));
  if (keys.empty()) {
    // The reader takes so many empty looks in all, and no more.
    if (idle_in_all_ + run_ >= kMostIdleLooksInAll) {
      WriteRun();
      if (!stopped_) out_("stopped at the most looks that find nothing a reader takes\n");
      stopped_ = true;
      return;
    }
    ++run_;
    run_end_ms_ = end_ms;
    if (run_ == kMostIdleLooks) WriteRun();
    return;
  }
  WriteRun();
  // Made in the same string every time: a look costs no allocation.
  line_.assign(std::to_string(end_ms - last_end_ms_));
  for (const ScriptKey& key : keys) line_.append(1, ' ').append(KeyScriptWord(key));
  line_ += '\n';
  last_end_ms_ = end_ms;
  Out(line_);
}

void SessionWriter::End(const SessionEnd& end) {
  WriteRun();
  if (stopped_) return;
  out_("end status " + std::to_string(end.status) + " screen " + end.screen + " text " + end.text + "\n");
  stopped_ = true;  // nothing after the end
}

void SessionWriter::Flush() { WriteRun(); }

void SessionWriter::WriteRun() {
  if (run_ == 0) return;
  idle_in_all_ += run_;
  Out(std::to_string(run_end_ms_ - last_end_ms_) + ' ' + IdleWord(run_) + '\n');
  last_end_ms_ = run_end_ms_;
  run_ = 0;
}

}  // namespace platform
