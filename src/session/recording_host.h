#pragma once
// Recording a session: a host that passes every call on to another host and
// writes what crossed between the program and that host (each clock reading,
// each look for keys with what it brought) into a session file.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "dos/host.h"
#include "session/session.h"

namespace platform {

// A session's file tells a failure as it happens by a FailureReport
// (dos/host.h): "can't write the session to PATH: REASON; the game goes on
// without it".

// Where a session is written as it happens: the file is replaced at the
// start and written at every entry the writer lets out. A file that can't be
// made or written is told once to report (and kept as error()), and the
// game goes on without it.
class SessionFile {
 public:
  // replace: made under a fresh name and renamed over path, so that another
  // game still writing the old file doesn't write into this one.
  SessionFile(std::string path, bool replace, FailureReport report = {});
  // A file the game made itself, open for writing at path (fd < 0: one that
  // failed, and was told already); gathered writes go through a mapping of
  // it.
  SessionFile(std::string path, int fd, FailureReport report = {})
      : path_(std::move(path)), report_(std::move(report)), fd_(fd), made_here_(true) {}
  ~SessionFile();
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;
  // From now on the text is gathered in memory and written by
  // WriteGathered, which the recording host calls before each look that may
  // sleep (RecordingHost::SetGatheredFile): a key wakes no thread and costs
  // at most the one write of the look after it, a burst of looks that don't
  // wait (a replay's, keys typed ahead) is written once, and a game killed
  // outright loses only what came after it last waited. Every other ending
  // writes all of it (at the end, and when the file goes). A file the game
  // made itself is written through a shared mapping of it instead, where
  // its room can be set aside: a look's text is a copy into memory, no
  // system call, and the system keeps all of it however the game ends (a
  // game killed outright leaves the rest of the room as NUL bytes, which
  // the reader leaves out).
  void GatherWrites();
  void WriteGathered();
  void Write(std::string_view text);
  bool failed() const { return fd_ < 0; }
  const std::string& path() const { return path_; }
  // A kept game's file: kept() is called once its first text is written (it
  // becomes the last session then); one whose first text can't be written
  // is removed, so a game that left nothing leaves no entry.
  void KeepWhenWritten(std::function<void()> kept) { kept_ = std::move(kept); }
  // The failure's line, as report was told it; empty when none was.
  std::string error() const;

 private:
  void WriteNow(std::string_view text);
  void NoteWritten();  // the first text is in the file: a kept game is kept now
  void Fail(const char* what, int error);
  // Maps room for at least `needed` bytes; false, back to plain writes,
  // when the room can't be had.
  bool Map(size_t needed);
  // Back to plain writes from the end of the text.
  void Unmap();

  static constexpr size_t kMapRoom = 64 * 1024;

  std::string path_;
  FailureReport report_;
  std::string error_;
  int fd_ = -1;
  bool made_here_ = false;
  bool gather_ = false;
  std::string gathered_;  // not written yet
  char* map_ = nullptr;   // the file's first mapped_ bytes, the text's length_ of them
  size_t mapped_ = 0;
  size_t length_ = 0;
  std::function<void()> kept_;
  bool written_ = false;
};

// The last session's file: $XDG_STATE_HOME/minefield/last-session, or
// ~/.local/state/minefield/last-session, the home from HOME or else the
// password database; empty when there is none. The folders are not made here.
std::string LastSessionPath();
// The digest of a file's bytes at path (read whole, up to kMostSessionBytes);
// empty when it can't be read.
std::string FileDigest(const std::string& path);
// Makes the folders above path that are missing; false when it can't.
bool MakeFoldersFor(const std::string& path);

class RecordingHost : public Host {
 public:
  RecordingHost(Host& inner, SessionWriter& writer);

  bool OpenScreen() override {
    const bool opened = inner_.OpenScreen();
    screen_opened_ = screen_opened_ || opened;
    return opened;
  }
  void CloseScreen() override { inner_.CloseScreen(); }
  void ShowFrame(const Frame& frame) override { inner_.ShowFrame(frame); }
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override { inner_.WriteStandardOutput(text); }
  void Finish(const ProgramEnd& end, const Frame& last) override;
  // Each file's name and digest at its first opening go into the session.
  void FileOpened(std::string_view name, std::string_view path, const uint8_t* bytes, size_t size) override;
  // Whether the program ever had its graphics screen.
  bool screen_opened() const { return screen_opened_; }
  // The looks' moments from another clock (a tool playing at a player's
  // pace), in milliseconds since the start; the steady clock by default.
  void SetMilliseconds(std::function<uint64_t()> milliseconds) { milliseconds_ = std::move(milliseconds); }
  // The file whose gathered text is written before each look that may
  // sleep (a read, an idle look), so what the game did is on the disk
  // whenever it waits.
  // (Held as a call, so that a program with no file, the page, links none
  // of a file's code.)
  void SetGatheredFile(SessionFile* file) {
    write_gathered_ = [file] { file->WriteGathered(); };
  }

 private:
  uint64_t Milliseconds() const;

  std::set<std::string, std::less<>> files_read_;
  Host& inner_;
  bool last_look_broke_ = false;
  bool screen_opened_ = false;
  SessionWriter& writer_;
  std::chrono::steady_clock::time_point start_;
  std::function<uint64_t()> milliseconds_;
  std::function<void()> write_gathered_;
  KeyBurst keys_;
};

}  // namespace platform
