// The recording host and the session's file.
#include "session/recording_host.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "files/whole_file.h"

namespace platform {

SessionFile::SessionFile(std::string path, bool replace, FailureReport report)
    : path_(std::move(path)), report_(std::move(report)) {
  if (!replace) {
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail("can't record the session in", errno);
    return;
  }
  std::string fresh = path_ + ".XXXXXX";
  fd_ = mkostemp(fresh.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail("can't record the session in", errno);
    return;
  }
  // mkostemp makes it for its owner alone; readable as a plain file is, or
  // it is not made at all.
  if (fchmod(fd_, 0644) != 0 || rename(fresh.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    unlink(fresh.c_str());
    Fail("can't record the session in", error);
  }
}

SessionFile::~SessionFile() {
  if (writer_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
  }
  if (fd_ >= 0) close(fd_);
}

void SessionFile::GatherWrites() {
  if (writer_.joinable() || failed()) return;
  // The thread takes no signal: they are the game's, on its own thread.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    writer_ = std::thread([this] { RunWriter(); });
  } catch (const std::system_error&) {
    // No thread to be had (no memory for its stack): each entry is then
    // written at once, and the game goes on recording.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void SessionFile::RunWriter() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (pending_.empty()) {
      if (stop_) return;
      asleep_ = true;
      wake_.wait(lock, [this] { return !pending_.empty() || stop_; });
      asleep_ = false;
      continue;
    }
    std::string text;
    text.swap(pending_);
    lock.unlock();
    WriteNow(text);
    lock.lock();
    // More may follow at once: it is gathered meanwhile, with no wake-up.
    wake_.wait_for(lock, std::chrono::milliseconds(kGatherMilliseconds), [this] { return stop_; });
  }
}

void SessionFile::Fail(const char* what, int error) {
  const int fd = fd_.exchange(-1);
  if (fd >= 0) close(fd);
  const std::string line =
      std::string(what) + " " + path_ + ": " + std::strerror(error) + "; the game goes on without it";
  {
    const std::lock_guard<std::mutex> lock(error_mutex_);
    if (!error_.empty()) return;
    error_ = line;
  }
  if (report_) report_(line);
}

std::string SessionFile::error() const {
  const std::lock_guard<std::mutex> lock(error_mutex_);
  return error_;
}

void SessionFile::Write(std::string_view text) {
  if (!writer_.joinable()) {
    WriteNow(text);
    return;
  }
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (failed()) return;
    pending_.append(text);
    wake = asleep_;
  }
  if (wake) wake_.notify_one();
}

void SessionFile::WriteNow(std::string_view text) {
  while (fd_ >= 0 && !text.empty()) {
    const ssize_t written = write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail("can't write the session to", written < 0 ? errno : ENOSPC);
      return;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

std::string LastSessionPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  // XDG_STATE_HOME counts only as an absolute path, as XDG's base directories have it.
  if (state != nullptr && state[0] == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.local/state";
  } else {
    return "";
  }
  return folder + "/minefield/last-session";
}

bool MakeFoldersFor(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

RecordingHost::RecordingHost(Host& inner, SessionWriter& writer)
    : inner_(inner), writer_(writer), start_(std::chrono::steady_clock::now()) {}

uint64_t RecordingHost::Milliseconds() const {
  if (milliseconds_) return milliseconds_();
  const auto since = std::chrono::steady_clock::now() - start_;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Every look starts with the buffer empty and no break noted, so what the
// buffer holds afterwards is what came during it.
bool RecordingHost::WaitForKeys(KeyWait how) {
  const bool answer = inner_.WaitForKeys(how);
  KeyBurst& keys = keys_;  // kept from look to look: a look costs no allocation
  keys.clear();
  for (size_t i = 0; i < KeysInBuffer(); ++i) {
    const BufferedKey key = KeyInBuffer(i);
    keys.push_back({key.ch, key.scan, false, key.lone_byte});
  }
  const bool broke = BreakPending();
  if (broke) keys.push_back({0, 0, true});
  last_look_broke_ = broke;
  // A key the host answered for without putting it in the buffer (one that
  // waits in the terminal, for the shell to read): any key does the same.
  if (answer && keys.empty()) keys.push_back({0, 0, false, true});
  writer_.Look(keys, Milliseconds());
  return answer;
}

uint32_t RecordingHost::ClockHundredths() {
  const uint32_t reading = inner_.ClockHundredths();
  writer_.Clock(reading);
  return reading;
}

// The window's hosts note every break in a look (a signal's in the next
// one), so the session holds it there. A host that noted one outside a look
// still gets a session that ends as the game did: the break goes in as a
// look of its own, where a replay acts on it at its next look.
void RecordingHost::Finish(const ProgramEnd& end, const Frame& last) {
  if (end.status == 255 && !last_look_broke_) writer_.Look({{0, 0, true}}, Milliseconds());
  writer_.Flush();
  // A run that failed outside the program (status -1) has no ending of its own.
  const auto* screen = last.pixels != nullptr ? last.pixels : last.screen_memory;
  if (end.status >= 0 && !end.waiting && screen != nullptr && last.text != nullptr) {
    writer_.End({end.status, ScreenDigest(*screen), TextDigest(*last.text)});
  }
  inner_.Finish(end, last);
}

void RecordingHost::FileOpened(std::string_view name, std::string_view path, const uint8_t* bytes, size_t size) {
  if (files_read_.find(name) == files_read_.end()) {
    files_read_.emplace(name);
    const std::string digest = bytes != nullptr ? Digest(bytes, size) : FileDigest(std::string(path));
    if (!digest.empty()) writer_.Picture(name, digest);
  }
  inner_.FileOpened(name, path, bytes, size);
}

std::string FileDigest(const std::string& path) {
  const WholeFile whole = ReadWholeFile(path, kMostSessionBytes, Opening::DontWait);
  return whole.result == WholeFileRead::Read ? Digest(whole.bytes.data(), whole.bytes.size()) : "";
}

}  // namespace platform
