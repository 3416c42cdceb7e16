// The session file: its writer and its reader.
#include "session/session.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr std::string_view kHeader = "minefield session ";

std::string IdleWord(uint32_t count) { return count == 1 ? "Idle" : "Idle*" + std::to_string(count); }

// One look's line after its time: the keys of one burst, or one Idle word.
bool ReadLookWords(const std::vector<std::string_view>& words, SessionLook& look, std::string& error) {
  std::string script;
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "|") {
      error = "one look a line: no '|'";
      return false;
    }
    script += std::string(words[i]) + ' ';
  }
  if (words.size() < 2) {
    error = "a look with no keys is written Idle";
    return false;
  }
  auto bursts = ParseKeyScript(script, error);
  if (!bursts) return false;
  const bool idle = words[1].substr(0, 4) == "Idle";
  if (idle && words.size() == 2) {
    look.count = static_cast<uint32_t>(bursts->size());
    return true;
  }
  if (bursts->size() != 1 || (*bursts)[0].empty()) {
    error = "Idle stands alone on its line";
    return false;
  }
  look.keys = std::move((*bursts)[0]);
  return true;
}

}  // namespace

std::string_view GameVersion() { return MINEFIELD_VERSION; }

std::optional<Session> ReadSession(std::string_view text, std::string& error) {
  Session session;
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
  const std::string_view version = header.substr(kHeader.size());
  if (version != GameVersion()) {
    error = "a session of minefield " + Echo(version) + "; this is minefield " + std::string(GameVersion()) +
            ", which can't replay it";
    return std::nullopt;
  }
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
    if (words[0] == "clock") {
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
    } else {
      why = "an entry begins with 'clock' or a look's time in ms";
    }
    error = "line " + std::to_string(line_number) + ": " + why;
    return std::nullopt;
  }
  return session;
}

std::optional<Session> ReadSessionFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    error = "can't read it";
    return std::nullopt;
  }
  return ReadSession(text.str(), error);
}

std::vector<KeyBurst> SessionBursts(const Session& session) {
  std::vector<KeyBurst> bursts;
  for (const SessionLook& look : session.looks) bursts.insert(bursts.end(), look.count, look.keys);
  return bursts;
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

SessionWriter::SessionWriter(std::function<void(std::string_view)> out) : out_(std::move(out)) {
  out_(std::string(kHeader) + std::string(GameVersion()) + "\n");
}

void SessionWriter::Clock(uint32_t reading) {
  WriteRun();
  out_("clock " + std::to_string(reading) + "\n");
}

void SessionWriter::Look(const KeyBurst& keys, uint64_t end_ms) {
  end_ms = std::max(end_ms, std::max(last_end_ms_, run_end_ms_));
  if (keys.empty()) {
    ++run_;
    run_end_ms_ = end_ms;
    if (run_ == kMostIdleLooks) WriteRun();
    return;
  }
  WriteRun();
  std::string line = std::to_string(end_ms - last_end_ms_);
  for (const ScriptKey& key : keys) line += ' ' + KeyScriptWord(key);
  line += '\n';
  last_end_ms_ = end_ms;
  out_(line);
}

void SessionWriter::Flush() { WriteRun(); }

void SessionWriter::WriteRun() {
  if (run_ == 0) return;
  out_(std::to_string(run_end_ms_ - last_end_ms_) + ' ' + IdleWord(run_) + '\n');
  last_end_ms_ = run_end_ms_;
  run_ = 0;
}

}  // namespace platform
