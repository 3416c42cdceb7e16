#pragma once
// Recording a session: a host that passes every call on to another host and
// writes what crossed between the program and that host (each clock reading,
// each look for keys with what it brought) into a session file.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "dos/host.h"
#include "session/session.h"

namespace platform {

// What a session's file tells of a failure as it happens, in a line of its
// own without the program's name (the entry point that is handed it prints
// it): "can't write the session to PATH: REASON; the game goes on without it".
using FailureReport = std::function<void(const std::string& line)>;

// Where a session is written as it happens: the file is replaced at the
// start and written at every entry the writer lets out. A file that can't be
// made or written is told once to report (and kept as error()), and the
// game goes on without it.
class SessionFile {
 public:
  // replace: made under a fresh name and renamed over path, so that another
  // game still writing the old file doesn't write into this one.
  SessionFile(std::string path, bool replace, FailureReport report = {});
  // A file already open for writing at path (fd < 0: one that failed, and
  // was told already).
  SessionFile(std::string path, int fd, FailureReport report = {})
      : path_(std::move(path)), report_(std::move(report)), fd_(fd) {}
  ~SessionFile();
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;
  // From now on the text is written by a thread of the file's own: at once
  // after a pause, and while entries come quickly (a replay, a burst of
  // keys) gathered for kGatherMilliseconds, so that a key costs no system
  // call of its own. A game killed outright loses at most the entries of
  // that last moment; every other ending writes all of it.
  void GatherWrites();
  void Write(std::string_view text);
  bool failed() const { return fd_ < 0; }
  // The failure's line, as report was told it; empty when none was.
  std::string error() const;

  static constexpr int kGatherMilliseconds = 20;

 private:
  void WriteNow(std::string_view text);
  void Fail(const char* what, int error);
  void RunWriter();

  std::string path_;
  FailureReport report_;
  mutable std::mutex error_mutex_;  // the writing thread may fail as error() is asked
  std::string error_;
  std::atomic<int> fd_ = -1;
  // The gathering thread's state, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  bool asleep_ = false;  // waiting for text with no time set
  bool stop_ = false;
  std::thread writer_;
};

// The last session's file: $XDG_STATE_HOME/minefield/last-session, or
// ~/.local/state/minefield/last-session; empty when neither is set. The
// folders are not made here.
std::string LastSessionPath();
// The digest of a file's bytes at path (read whole, up to kMostSessionBytes);
// empty when it can't be read.
std::string FileDigest(const std::string& path);
// Makes the folders above path that are missing; false when it can't.
bool MakeFoldersFor(const std::string& path);

class RecordingHost : public Host {
 public:
  RecordingHost(Host& inner, SessionWriter& writer);

  bool OpenScreen() override { return inner_.OpenScreen(); }
  void CloseScreen() override { inner_.CloseScreen(); }
  void ShowFrame(const Frame& frame) override { inner_.ShowFrame(frame); }
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override { inner_.WriteStandardOutput(text); }
  void Finish(const ProgramEnd& end, const Frame& last) override;
  // Each file's name and digest at its first opening go into the session.
  void FileOpened(std::string_view name, std::string_view path, const uint8_t* bytes, size_t size) override;
  // The looks' moments from another clock (a tool playing at a player's
  // pace), in milliseconds since the start; the steady clock by default.
  void SetMilliseconds(std::function<uint64_t()> milliseconds) { milliseconds_ = std::move(milliseconds); }

 private:
  uint64_t Milliseconds() const;

  std::set<std::string, std::less<>> files_read_;
  Host& inner_;
  bool last_look_broke_ = false;
  SessionWriter& writer_;
  std::chrono::steady_clock::time_point start_;
  std::function<uint64_t()> milliseconds_;
  KeyBurst keys_;
};

}  // namespace platform
