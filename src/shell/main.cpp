// minefield: the game in an SDL2 window, its text screen in the terminal.
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/recording_host.h"
#include "platform/run.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/watch_host.h"
#include "platform/session.h"
#include "shell/program.h"

// Whether this is the binary in the build tree rather than an installed one.
static bool RunFromBuildTree() {
  char exe[PATH_MAX];
  char here[PATH_MAX];
  if (realpath("/proc/self/exe", exe) == nullptr || realpath(MINEFIELD_BUILD_BINARY_DIR, here) == nullptr) {
    return false;
  }
  const std::string path(exe);
  const std::string dir(here);
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/' &&
         path.find('/', dir.size() + 1) == std::string::npos;
}

// The session options: recording and watching.
struct SessionOptions {
  std::string record;  // --record FILE
  bool no_record = false;
  std::string watch;  // --watch FILE
  double speed = 1;
};

static std::optional<SessionOptions> ParseSessionOptions(const std::vector<std::string>& args, std::string& error) {
  SessionOptions options;
  bool speed_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "--no-record" && !value) {
      options.no_record = true;
      continue;
    }
    if (name != "--record" && name != "--watch" && name != "--speed") {
      error = "unknown argument '" + args[i] + "'";
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      value = args[++i];
    }
    if (name == "--record") options.record = *value;
    if (name == "--watch") options.watch = *value;
    if (name == "--speed") {
      char* end = nullptr;
      options.speed = std::strtod(value->c_str(), &end);
      speed_given = true;
      if (value->empty() || *end != '\0' || !(options.speed >= 0.01 && options.speed <= 1000)) {
        error = "--speed takes a number from 0.01 to 1000, not '" + *value + "'";
        return std::nullopt;
      }
    }
    if (value->empty()) {
      error = name + " needs a file";
      return std::nullopt;
    }
  }
  if (options.no_record && !options.record.empty()) {
    error = "--record and --no-record together";
    return std::nullopt;
  }
  if (speed_given && options.watch.empty()) {
    error = "--speed is for --watch";
    return std::nullopt;
  }
  return options;
}

static std::optional<platform::Session> ReadSessionFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    error = "can't read it";
    return std::nullopt;
  }
  return platform::ReadSession(text.str(), error);
}

int main(int argc, char** argv) {
  std::string error;
  const auto session_options = ParseSessionOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!session_options) {
    std::fprintf(stderr, "minefield: %s\n", error.c_str());
    return 2;
  }
  std::optional<platform::Session> watched;
  if (!session_options->watch.empty()) {
    watched = ReadSessionFile(session_options->watch, error);
    if (!watched) {
      std::fprintf(stderr, "minefield: %s: %s\n", session_options->watch.c_str(), error.c_str());
      return 2;
    }
    if (watched->cut_short) {
      std::fprintf(stderr, "minefield: %s: its last line is cut short and left out\n", session_options->watch.c_str());
    }
  }

  // A picture is looked for in the current directory first, as the game
  // always did, so a folder of other pictures is a skin, whole or partial;
  // then among the game's own pictures.
  std::vector<std::string> folders = {"."};
  folders.emplace_back(RunFromBuildTree() ? MINEFIELD_BUILD_ART_DIR : MINEFIELD_INSTALLED_ART_DIR);
  platform::SetFileFolders(std::move(folders));
  platform::sdl::SdlHost window;
  platform::Host* host = &window;
  std::unique_ptr<platform::sdl::WatchHost> watch;
  if (watched) {
    watch = std::make_unique<platform::sdl::WatchHost>(window, std::move(*watched), session_options->speed);
    host = watch.get();
  }
  // The last session is kept unless asked not to, or a session is watched.
  std::string record = session_options->record;
  const bool keep_last = record.empty() && !session_options->no_record && !watched;
  if (keep_last) {
    record = platform::LastSessionPath();
    if (!record.empty()) platform::MakeFoldersFor(record);
  }
  std::unique_ptr<platform::SessionFile> file;
  std::unique_ptr<platform::SessionWriter> writer;
  std::unique_ptr<platform::RecordingHost> recorder;
  if (!record.empty()) {
    file = std::make_unique<platform::SessionFile>(record, keep_last);
    if (!file->failed()) {
      writer = std::make_unique<platform::SessionWriter>([&file](std::string_view text) { file->Write(text); });
      recorder = std::make_unique<platform::RecordingHost>(*host, *writer);
      host = recorder.get();
    }
  }
  return platform::RunProgram(*host, MinefieldProgram).status;
}
