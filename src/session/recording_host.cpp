// The recording host and the session's file.
#include "session/recording_host.h"

#include <fcntl.h>
#include <pwd.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

// A copy into a file's mapping meets a bus error when the file was cut
// short behind the game's back (another program truncated it): the copy is
// then abandoned and the file reported as failed, where the game would
// otherwise be killed. Any other bus error goes where it went before.
thread_local sigjmp_buf* volatile copying_into_map = nullptr;
struct sigaction bus_error_before {};

void OnBusError(int signal_number, siginfo_t* info, void* context) {
  if (copying_into_map != nullptr) siglongjmp(*copying_into_map, 1);
  if ((bus_error_before.sa_flags & SA_SIGINFO) != 0 && bus_error_before.sa_sigaction != nullptr) {
    bus_error_before.sa_sigaction(signal_number, info, context);
  } else if (bus_error_before.sa_handler != SIG_DFL && bus_error_before.sa_handler != SIG_IGN) {
    bus_error_before.sa_handler(signal_number);
  } else {
    signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
}

bool GuardBusErrors() {
  static const bool guarded = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    sigemptyset(&action.sa_mask);
    // Not blocked in the handler, which leaves by siglongjmp: the mask
    // needs no saving, and sigsetjmp no system call.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    return sigaction(SIGBUS, &action, &bus_error_before) == 0;
  }();
  return guarded;
}

// False when the copy met a bus error.
bool CopyIntoMap(char* to, std::string_view text) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    copying_into_map = nullptr;
    return false;
  }
  // The fences keep the copy between the two stores, which the handler
  // reads: to the compiler they are stores nothing reads.
  copying_into_map = &here;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, text.data(), text.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copying_into_map = nullptr;
  return true;
}

}  // namespace

SessionFile::~SessionFile() {
  WriteGathered();
  if (map_ != nullptr) Unmap();
  if (fd_ >= 0) close(fd_);
}

void SessionFile::GatherWrites() {
  gather_ = true;
  if (!made_here_ || failed() || map_ != nullptr || !GuardBusErrors()) return;
  // A shared mapping to write through needs the file open for reading too:
  // the same file opened again so, by its descriptor's own name.
  const int both = open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDWR | O_CLOEXEC);
  const off_t end = both >= 0 ? lseek(fd_, 0, SEEK_END) : -1;
  if (end < 0) {
    if (both >= 0) close(both);
    return;
  }
  close(fd_);
  fd_ = both;
  length_ = static_cast<size_t>(end);
  Map(length_ + 1);
}

bool SessionFile::Map(size_t needed) {
  const size_t room = (needed + kMapRoom - 1) / kMapRoom * kMapRoom;
  // The room set aside on the disk first: a full disk is then a failure
  // here, never a bus error at a copy.
  void* at = MAP_FAILED;
  if (posix_fallocate(fd_, 0, static_cast<off_t>(room)) == 0) {
    at = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  }
  if (at == MAP_FAILED) {
    Unmap();
    return false;
  }
  if (map_ != nullptr) munmap(map_, mapped_);
  map_ = static_cast<char*>(at);
  mapped_ = room;
  return true;
}

void SessionFile::Unmap() {
  if (map_ != nullptr) munmap(map_, mapped_);
  map_ = nullptr;
  mapped_ = 0;
  // The room not used goes; plain writes go on from the end of the text.
  if (fd_ >= 0 &&
      (ftruncate(fd_, static_cast<off_t>(length_)) != 0 || lseek(fd_, static_cast<off_t>(length_), SEEK_SET) < 0)) {
    Fail("can't write the session to", errno);
  }
}

void SessionFile::WriteGathered() {
  if (gathered_.empty()) return;
  WriteNow(gathered_);
  gathered_.clear();  // keeps its room: a look costs no allocation
}

void SessionFile::Fail(const char* what, int error) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  gathered_.clear();
  if (kept_ && !written_) unlink(path_.c_str());
  if (!error_.empty()) return;
  error_ = std::string(what) + " " + path_ + ": " + std::strerror(error) + "; the game goes on without it";
  if (report_) report_(error_);
}

std::string SessionFile::error() const { return error_; }

void SessionFile::Write(std::string_view text) {
  if (failed()) return;
  if (map_ != nullptr && (length_ + text.size() <= mapped_ || Map(length_ + text.size()))) {
    if (!CopyIntoMap(map_ + length_, text)) {
      munmap(map_, mapped_);
      map_ = nullptr;
      Fail("can't write the session to", EIO);
      return;
    }
    length_ += text.size();
    NoteWritten();
    return;
  }
  if (gather_) {
    gathered_.append(text);
  } else {
    WriteNow(text);
  }
}

void SessionFile::WriteNow(std::string_view text) {
  const bool some = !text.empty();
  while (fd_ >= 0 && !text.empty()) {
    const ssize_t written = write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail("can't write the session to", written < 0 ? errno : ENOSPC);
      return;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  if (fd_ >= 0 && some) NoteWritten();
}

void SessionFile::NoteWritten() {
  if (written_) return;
  written_ = true;
  if (kept_) kept_();
}

// The user's home folder from the password database; empty when none.
static std::string HomeFromPasswords() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return "";
  }
  return found->pw_dir;
}

std::string LastSessionPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  // XDG_STATE_HOME counts only as an absolute path, as XDG's base directories have it.
  if (state != nullptr && state[0] == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.local/state";
  } else if (const std::string own = HomeFromPasswords(); !own.empty()) {
    // No HOME (a service, env -u HOME): the user's home as the system has it.
    folder = own + "/.local/state";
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
  if (write_gathered_ && (how == KeyWait::Block || how == KeyWait::Idle)) write_gathered_();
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
  if (write_gathered_) write_gathered_();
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
