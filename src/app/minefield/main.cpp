// minefield: the game in an SDL2 window, its text screen in the terminal;
// or the whole game in the terminal, its screen as pictures there.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/art_folder.h"
#include "app/memory_to_start.h"
#include "app/minefield/options.h"
#include "dos/record_file.h"
#include "dos/run.h"
#include "history/pictures.h"
#include "history/summary.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/watch_host.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/watch_host.h"
#include "hosts/text_terminal.h"
#include "session/history.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "shell/program.h"

// The pictures the game looks for: in the current directory first, as the
// game always did, so a folder of other pictures is a skin, whole or
// partial; then among the game's own.
static std::vector<std::string> PictureFolders() {
  std::vector<std::string> folders = {"."};
  for (std::string& folder : art_folder::OwnArtFolders(MINEFIELD_BUILD_BINARY_DIR, MINEFIELD_BUILD_ART_DIR,
                                                       MINEFIELD_RELATIVE_ART_DIR, MINEFIELD_INSTALLED_ART_DIR)) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

// "minefield: line" on standard error, while a host may hold the terminal:
// in one write, and a closed pipe raises no SIGPIPE.
static void PrintError(const std::string& line) { platform::WriteAll(STDERR_FILENO, "minefield: " + line + "\n"); }

// The text on standard output: 0, or 2 with a line saying why when it is
// lost (a full disk), as the runner does.
static int PrintOut(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0) return 0;
  const int error = errno;
  PrintError(std::string("cannot write the standard output") +
             (error != 0 ? ": " + std::string(std::strerror(error)) : ""));
  return 2;
}

// --history: every kept game replayed, and the figures.
static int History(bool paths) {
  std::string error;
  const std::string folder = platform::SessionsFolder();
  const std::vector<std::string> kept = platform::KeptSessions(folder, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "minefield: can't read the folder %s: %s\n", folder.c_str(), error.c_str());
    return 1;
  }
  const std::vector<history::Game> games = history::ReplayGames(kept, PictureFolders());
  // A kept file that can't be read is listed as such, which is what the list
  // is for: the list is whole, status 0.
  return PrintOut(history::SummaryText(games, paths));
}

// The terminal plays where the window can't: no display at all, and a
// terminal to play in, which is asked whether it shows pictures.
static bool InTerminal(const game_options::Choices& choices) {
  if (choices.terminal) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool display = (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
  return !display && !choices.whole_pixels && platform::terminal::TerminalAvailable();
}

// Whether both paths name one existing file (by its device and number):
// a stat each, where std::filesystem would bring the C++ library's locales
// into the window's start.
static bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

int main(int argc, char** argv) {
  if (!memory_to_start::Enough()) {
    std::fputs("minefield: out of memory\n", stderr);
    return 1;
  }
  std::string error;
  const auto choices = game_options::Parse(std::vector<std::string_view>(argv + 1, argv + argc), error);
  if (!choices) {
    std::fprintf(stderr, "minefield: %s\n", error.c_str());
    return 2;
  }
  if (choices->help || choices->version) {
    const std::string text =
        choices->help ? game_options::Usage() : std::string("minefield ").append(platform::GameVersion()).append("\n");
    return PrintOut(text);
  }
  if (choices->history) return History(choices->long_history);
  const bool in_terminal = InTerminal(*choices);
  std::optional<platform::Session> watched;
  if (!choices->watch.empty()) {
    watched = platform::ReadSessionFile(choices->watch, error);
    if (!watched) {
      std::fprintf(stderr, "minefield: %s: %s\n", choices->watch.c_str(), error.c_str());
      return 2;
    }
    for (const std::string& note : platform::SessionNotes(*watched)) {
      std::fprintf(stderr, "minefield: %s: %s\n", choices->watch.c_str(), note.c_str());
    }
    // The same file under another name is refused too.
    if (!choices->record.empty() && SameFile(choices->watch, choices->record)) {
      std::fprintf(stderr, "minefield: --record would write over the session --watch plays\n");
      return 2;
    }
    if (!history::OtherPictures(*watched, PictureFolders()).empty()) {
      std::fprintf(stderr, "minefield: %s: played with other pictures than these: what it shows may differ\n",
                   choices->watch.c_str());
    }
  }
  platform::SetFileFolders(PictureFolders());
  // A failure outside the program's own steps (no memory, no thread) ends
  // it with one line and status 1, never an abort.
  // What fails on the way (no window, a session's file that can't be
  // written) is told at once, and the game goes on where it can.
  const platform::FailureReport report = [](const std::string& line) { PrintError(line); };
  try {
    std::unique_ptr<platform::terminal::TerminalHost> terminal;
    std::unique_ptr<platform::sdl::SdlHost> window;
    platform::Host* host = nullptr;
    if (in_terminal) {
      terminal = std::make_unique<platform::terminal::TerminalHost>(report);
      terminal->set_palette(*choices->palette);
      host = terminal.get();
    } else {
      window = std::make_unique<platform::sdl::SdlHost>(report);
      window->set_whole_pixels(choices->whole_pixels);
      window->set_palette(*choices->palette);
      host = window.get();
    }
    std::unique_ptr<platform::Host> watch;
    if (watched && terminal != nullptr) {
      watch = std::make_unique<platform::terminal::WatchHost>(*terminal, std::move(*watched), choices->speed);
      host = watch.get();
    } else if (watched) {
      watch = std::make_unique<platform::sdl::WatchHost>(*window, std::move(*watched), choices->speed);
      host = watch.get();
    }
    // Every game is kept unless asked not to, or a session is watched.
    const std::string& record = choices->record;
    if (!record.empty() && platform::IsKeptGame(record)) {
      std::fprintf(stderr, "minefield: --record would write over a kept game (%s); name another file\n",
                   record.c_str());
      return 2;
    }
    const bool keep = record.empty() && !choices->no_record && !watched && !platform::SessionsFolder().empty();
    std::unique_ptr<platform::SessionFile> file;
    std::unique_ptr<platform::SessionWriter> writer;
    std::unique_ptr<platform::RecordingHost> recorder;
    std::string started;
    if (keep) {
      file = platform::NewKeptSession(platform::SessionsFolder(), platform::LastSessionPath(), {}, started, report);
    } else if (!record.empty()) {
      file = std::make_unique<platform::SessionFile>(record, false, report);
      started = platform::LocalTimeNow();
    }
    if (file != nullptr) {
      file->GatherWrites();
      if (!file->failed()) {
        // A game recorded on from a watched one says so: its start isn't the
        // player's.
        const std::string from =
            !choices->watch.empty() ? "watch " + choices->watch.substr(choices->watch.rfind('/') + 1) : std::string();
        writer = std::make_unique<platform::SessionWriter>([&file](std::string_view text) { file->Write(text); },
                                                           started, from);
        recorder = std::make_unique<platform::RecordingHost>(*host, *writer);
        recorder->SetGatheredFile(file.get());
        host = recorder.get();
      }
    }
    const int status = platform::RunProgram(*host, MinefieldProgram).status;
    // A game that never had its screen (no display) was no game: not kept.
    if (keep && recorder != nullptr && !recorder->screen_opened()) {
      const std::string path = file->path();
      recorder.reset();
      file.reset();
      platform::ForgetKeptSession(path, platform::SessionsFolder(), platform::LastSessionPath(), report);
    }
    return status;
  } catch (const std::exception& failure) {
    PrintError(failure.what());
  } catch (...) {
    PrintError("an unknown failure");
  }
  return 1;
}
