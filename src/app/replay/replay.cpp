// The replay runner: its arguments, the run on the headless host and the files it writes.
#include "app/replay/replay.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/art_folder.h"
#include "app/command_line.h"
#include "dos/console.h"
#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "files/whole_file.h"
#include "history/pictures.h"
#include "hosts/headless/headless_host.h"
#include "pc/vga_palette.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "session/texts.h"
#include "shell/program.h"

namespace replay {

static void AddNote(Options& options, const std::string& note) {
  options.session_note += (options.session_note.empty() ? "" : "\n") + options.session + ": " + note;
}

// The clock and the keys from a session file.
static bool LoadSession(Options& options, std::string& error) {
  auto session = platform::ReadSessionFile(options.session, error);
  if (!session) {
    error = "--session: " + options.session + ": " + error;
    return false;
  }
  options.recorded_end = session->end;
  for (const std::string& note : platform::SessionNotes(*session)) AddNote(options, note);
  const std::vector<std::string> other = history::OtherPictures(*session, {options.art_dir});
  if (!other.empty()) {
    std::string names;
    for (const std::string& name : other) names += (names.empty() ? "" : ", ") + platform::Shown(name);
    AddNote(options, "played with other pictures than these (" + names + "): the replay may differ from the game");
  }
  options.played = std::move(*session);
  return true;
}

// The text of a file an option names, read as a session is: at most so
// many bytes; false with the reason in error.
static bool ReadOptionFile(const char* option, const std::string& path, std::string& text, std::string& error) {
  const platform::WholeFile whole = platform::ReadWholeFile(path, platform::kMostSessionBytes, platform::Opening::Wait);
  if (whole.result == platform::WholeFileRead::TooLarge) {
    error = std::string(option) + ": can't read '" + path + "': larger than " +
            std::to_string(platform::kMostSessionBytes >> 20) + " MB, more than a session";
    return false;
  }
  if (whole.result != platform::WholeFileRead::Read) {
    error = std::string(option) + ": can't read '" + path + "': " + std::strerror(whole.error);
    return false;
  }
  text.assign(whole.bytes.begin(), whole.bytes.end());
  return true;
}

// A key script from a file.
static bool LoadKeysFile(Options& options, std::string& error) {
  return ReadOptionFile("--keys-file", options.keys_file, options.keys, error);
}

// The game's own pictures: the build's for the runner built there, else the
// installed ones beside it or at its prefix.
static std::string DefaultArtFolder() {
  for (const std::string& folder : art_folder::OwnArtFolders(MINEFIELD_REPLAY_BINARY_DIR, MINEFIELD_DEFAULT_ART_DIR,
                                                             MINEFIELD_RELATIVE_ART_DIR, MINEFIELD_INSTALLED_ART_DIR)) {
    if (std::filesystem::is_directory(folder)) return folder;
  }
  return MINEFIELD_DEFAULT_ART_DIR;
}

// The descriptor a path names when it is one the runner was handed
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), else -1: followed link by link
// until a name in the process's own descriptor folder.
static int HandedDescriptor(const std::string& path) {
  std::error_code failed;
  std::filesystem::path at = std::filesystem::absolute(path, failed);
  const std::filesystem::path own = "/proc/" + std::to_string(getpid()) + "/fd";
  for (int link = 0; !failed && link < 40; ++link) {
    const std::filesystem::path folder = std::filesystem::canonical(at.parent_path(), failed);
    if (failed) return -1;
    const std::string name = at.filename().string();
    if (folder == own) {
      if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
      const int fd = std::stoi(name);
      return fcntl(fd, F_GETFD) == -1 ? -1 : fd;
    }
    if (!std::filesystem::is_symlink(folder / name, failed)) return -1;
    const std::filesystem::path target = std::filesystem::read_symlink(folder / name, failed);
    at = target.is_absolute() ? target : folder / target;
  }
  return -1;
}

// Where an output will be, however its path is spelled: a file there
// already by its device and inode (a hard link is the same file), and by
// the folder and name of its entry; one still to be made by the folder's
// device and inode and its name.
struct Place {
  bool exists = false;
  dev_t dev = 0;  // the file's when it exists
  ino_t ino = 0;
  bool folder_known = false;  // the entry's folder is there
  dev_t folder_dev = 0;
  ino_t folder_ino = 0;
  std::string name;                 // the entry's name
  std::filesystem::path lexical;    // absolute, for a folder that isn't there
  bool takes_every_output = false;  // a device, a pipe, a descriptor handed over
};

static Place PlaceOf(const std::string& path) {
  Place place;
  std::error_code failed;
  std::filesystem::path at = std::filesystem::absolute(path, failed).lexically_normal();
  if (HandedDescriptor(path) >= 0) place.takes_every_output = true;
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) {
    place.exists = true;
    place.dev = file.st_dev;
    place.ino = file.st_ino;
    place.takes_every_output |=
        S_ISCHR(file.st_mode) || S_ISBLK(file.st_mode) || S_ISFIFO(file.st_mode) || S_ISSOCK(file.st_mode);
    if (const auto real = std::filesystem::canonical(path, failed); !failed) at = real;
  } else {
    // A link to a file still to be made makes that file.
    std::error_code not_there;
    for (int link = 0; link < 40 && std::filesystem::is_symlink(at, not_there); ++link) {
      const std::filesystem::path target = std::filesystem::read_symlink(at, not_there);
      at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
    }
  }
  place.lexical = at;
  place.name = at.filename().string();
  struct stat folder {};
  if (!place.name.empty() && place.name != "." && place.name != ".." && stat(at.parent_path().c_str(), &folder) == 0) {
    place.folder_known = true;
    place.folder_dev = folder.st_dev;
    place.folder_ino = folder.st_ino;
  }
  return place;
}

static bool SamePlace(const Place& a, const Place& b) {
  if (a.takes_every_output && b.takes_every_output) return false;
  if (a.exists || b.exists) return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
  if (a.folder_known && b.folder_known) {
    return a.folder_dev == b.folder_dev && a.folder_ino == b.folder_ino && a.name == b.name;
  }
  return a.lexical == b.lexical;
}

// A name the frames are written under: 0001.png, 0002.png, ...
static bool IsFrameName(const std::string& name) {
  if (name.size() < 8 || name.compare(name.size() - 4, 4, ".png") != 0) return false;
  return name.find_first_not_of("0123456789") == name.size() - 4;
}

// Whether the output is one of the frames' files in the frames folder.
static bool IsFrameIn(const Place& output, const Place& folder) {
  if (!IsFrameName(output.name)) return false;
  if (output.folder_known && folder.exists) {
    return output.folder_dev == folder.dev && output.folder_ino == folder.ino;
  }
  return output.lexical.parent_path() == folder.lexical;
}

namespace {

// The options as read, with what is checked once they all are.
struct Parsed {
  Options options;
  std::vector<uint32_t> clock;  // --clock's readings
  bool keys_given = false;
  bool seed_given = false;
  bool clock_given = false;
};

// An option that the printed command line repeats as it was given.
template <std::string Options::*kField>
bool Given(Parsed& p, std::string_view name, std::string_view value, std::string&) {
  p.options.*kField = value;
  p.options.other_args.insert(p.options.other_args.end(), {std::string(name), std::string(value)});
  return true;
}

bool Seed(Parsed& p, std::string_view name, std::string_view value, std::string& error) {
  p.seed_given = true;
  const std::optional<uint32_t> seed = platform::ReadSeed(value, error);
  if (!seed) {
    error = std::string(name) + " " + error;
    return false;
  }
  p.options.seed = *seed;
  return true;
}

bool Clock(Parsed& p, std::string_view name, std::string_view value, std::string& error) {
  p.clock_given = true;
  std::optional<std::vector<uint32_t>> clock = platform::ReadClock(value, error);
  if (!clock) {
    error = std::string(name) + " " + error;
    return false;
  }
  p.clock = std::move(*clock);
  return true;
}

// The clock's readings from a file, written as --clock takes them (white
// space at either end is no part of them).
bool ClockFile(Parsed& p, std::string_view, std::string_view value, std::string& error) {
  p.clock_given = true;
  p.options.clock_file = value;
  std::string text;
  if (!ReadOptionFile("--clock-file", p.options.clock_file, text, error)) return false;
  const size_t first = text.find_first_not_of(" \t\r\n");
  const std::string_view readings =
      first == std::string::npos ? std::string_view()
                                 : std::string_view(text).substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
  std::optional<std::vector<uint32_t>> clock = platform::ReadClock(readings, error);
  if (!clock) {
    error = "--clock-file: '" + p.options.clock_file + "' " + error;
    return false;
  }
  p.clock = std::move(*clock);
  return true;
}

using Option = command_line::Option<Parsed>;
const Option kOptions[] = {
    {"--art", "DIR", "read the pictures from DIR (by default the game's own)", &Given<&Options::art_dir>},
    {"--seed", "N", "the clock's k-th reading is N + k hundredths", &Seed},
    {"--clock", "A,B,...", "the clock's readings in order, then on from the last", &Clock},
    {"--clock-file", "FILE", "read the clock's readings from FILE, as --clock gives them", &ClockFile},
    {"--keys", "SCRIPT", "what the player types (see the manual page)",
     [](Parsed& p, auto, auto keys, std::string&) {
       p.options.keys = keys;
       return p.keys_given = true;
     }},
    {"--keys-file", "FILE", "read the key script from FILE",
     [](Parsed& p, auto, auto file, std::string&) {
       p.options.keys_file = file;
       return p.keys_given = true;
     }},
    {"--session", "FILE", "the clock and the keys of a session minefield recorded",
     [](Parsed& p, auto, auto file, std::string&) {
       p.options.session = file;
       return true;
     }},
    {"--verify", "", "say whether the replay ends as the session recorded (status 0 or 1)",
     [](Parsed& p, auto, auto, std::string&) { return p.options.verify = true; }},
    {"--print-command", "", "print the run as one command line instead of running it",
     [](Parsed& p, auto, auto, std::string&) { return p.options.print_command = true; }},
    {"--no-graphics", "", "the graphics screen fails to open",
     [](Parsed& p, auto name, auto, std::string&) {
       p.options.other_args.emplace_back(name);
       return p.options.no_graphics = true;
     }},
    {"--screen", "FILE", "write the graphics screen at the end as a PNG", &Given<&Options::screen_png>},
    {"--frames", "DIR", "write it as DIR/0001.png ... at each wait for a key", &Given<&Options::frames_dir>},
    {"--console", "FILE", "write the text screen at the end", &Given<&Options::console_txt>},
    {"--report", "FILE", "write how the program ended", &Given<&Options::report_txt>},
    {"--help", "", "show this help and exit",
     [](Parsed& p, auto, auto, std::string&) { return p.options.show_help = true; }, true},
    {"--version", "", "show the version and exit",
     [](Parsed& p, auto, auto, std::string&) { return p.options.show_version = true; }, true},
};

}  // namespace

std::string Usage() {
  return "Usage: minefield-replay [OPTION]...\n"
         "Runs the whole of Minefield on a screen in memory, the keys from a script.\n"
         "\n"
         "Options:\n" +
         command_line::OptionLines<Parsed>(kOptions) +
         "  --summary FILE...     replay each session named: each level's records,\n"
         "                        then its games and boards (it comes last)\n"
         "  --summary --json FILE...  the same as JSON, one object a line: one a\n"
         "                        game, then one a level\n"
         "\n"
         "Exit status: 0 when the run is done and its outputs written; 1 when\n"
         "--verify finds the ending differs, or --summary can't read a session;\n"
         "2 for a command line it can't use or an output it can't write.\n";
}

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error, bool summary) {
  Parsed parsed;
  parsed.options.art_dir = DefaultArtFolder();
  const std::vector<std::string_view> words(args.begin(), args.end());
  if (!command_line::Parse<Parsed>(kOptions, words, parsed, error)) return std::nullopt;
  Options& options = parsed.options;
  if (options.show_help || options.show_version) return options;
  // The summary replays its sessions in memory: nothing else is run or
  // written, so nothing else is taken.
  if (summary && (parsed.keys_given || parsed.seed_given || parsed.clock_given || !options.session.empty() ||
                  options.verify || options.print_command || options.no_graphics || !options.screen_png.empty() ||
                  !options.frames_dir.empty() || !options.console_txt.empty() || !options.report_txt.empty())) {
    error = "--summary replays the sessions after it and writes only its list: of the options, only --art goes with it";
    return std::nullopt;
  }
  if (!options.session.empty() && (parsed.keys_given || parsed.seed_given || parsed.clock_given)) {
    error = "--session gives the keys and the clock: no --keys, --seed or --clock with it";
    return std::nullopt;
  }
  if (parsed.seed_given && parsed.clock_given) {
    error = "--seed or --clock, not both";
    return std::nullopt;
  }
  if (!options.keys_file.empty() && !options.keys.empty()) {
    error = "--keys or --keys-file, not both";
    return std::nullopt;
  }
  if (options.verify && options.session.empty()) {
    error = "--verify checks a --session";
    return std::nullopt;
  }
  if (!options.keys_file.empty() && !LoadKeysFile(options, error)) return std::nullopt;
  if (!options.session.empty()) {
    if (!LoadSession(options, error)) return std::nullopt;
  } else {
    std::string key_error;
    std::optional<platform::Session> played = platform::ParseKeyScript(options.keys, key_error);
    if (!played) {
      error = "--keys: " + key_error;
      return std::nullopt;
    }
    options.played = std::move(*played);
    options.played.clock = std::move(parsed.clock);
  }
  if (!std::filesystem::is_directory(options.art_dir)) {
    error = "--art: '" + options.art_dir + "' is not a folder";
    return std::nullopt;
  }
  if (summary) return options;
  // Two outputs on one path would leave only the last one there; a frame's
  // name in the frames folder is one path with a frame.
  const std::pair<const char*, const std::string*> outputs[] = {{"--screen", &options.screen_png},
                                                                {"--console", &options.console_txt},
                                                                {"--report", &options.report_txt},
                                                                {"--frames", &options.frames_dir}};
  for (size_t a = 0; a < std::size(outputs); ++a) {
    for (size_t b = a + 1; b < std::size(outputs); ++b) {
      if (outputs[a].second->empty() || outputs[b].second->empty()) continue;
      const Place first = PlaceOf(*outputs[a].second);
      const Place second = PlaceOf(*outputs[b].second);
      if (SamePlace(first, second) || (outputs[b].second == &options.frames_dir && IsFrameIn(first, second))) {
        error = std::string(outputs[a].first) + " and " + outputs[b].first + " name one path, '" + *outputs[a].second +
                "'" + (*outputs[a].second == *outputs[b].second ? "" : " and '" + *outputs[b].second + "'");
        return std::nullopt;
      }
    }
  }
  // Outputs that can't be written are found before the run, not after it;
  // when one can't, the files made to find out go again.
  std::vector<std::filesystem::path> made;
  const auto refuse = [&](const std::string& why) {
    std::error_code ignored;
    for (const auto& path : made) std::filesystem::remove(path, ignored);
    error = why;
    return std::nullopt;
  };
  for (const auto& [option, path] : outputs) {
    if (path->empty() || path == &options.frames_dir) continue;
    // A descriptor handed over (a socket too, which can't be opened by
    // name) is written as it is: it must be open for writing.
    if (const int handed = HandedDescriptor(*path); handed >= 0) {
      const int mode = fcntl(handed, F_GETFL) & O_ACCMODE;
      if (mode != O_WRONLY && mode != O_RDWR) return refuse(std::string(option) + ": cannot write '" + *path + "'");
      continue;
    }
    std::error_code failed;
    const bool existed = std::filesystem::exists(*path, failed);
    std::ofstream probe(*path, std::ios::binary | std::ios::app);
    if (!probe) return refuse(std::string(option) + ": cannot write '" + *path + "'");
    // What was made goes on a refusal: the file, not a link to it.
    if (!existed) made.emplace_back(std::filesystem::weakly_canonical(*path, failed));
  }
  // Made, the files are one when they are one file, however spelled: a
  // folder that ignores case (A.TXT and a.txt) shows it only now.
  for (size_t a = 0; a < std::size(outputs); ++a) {
    for (size_t b = a + 1; b < std::size(outputs); ++b) {
      const std::string& first = *outputs[a].second;
      const std::string& second = *outputs[b].second;
      if (first.empty() || second.empty() || outputs[b].second == &options.frames_dir || HandedDescriptor(first) >= 0 ||
          HandedDescriptor(second) >= 0) {
        continue;
      }
      struct stat one {};
      struct stat other {};
      if (stat(first.c_str(), &one) == 0 && stat(second.c_str(), &other) == 0 && S_ISREG(one.st_mode) &&
          one.st_dev == other.st_dev && one.st_ino == other.st_ino) {
        std::string why = std::string(outputs[a].first) + " and " + outputs[b].first;
        why.append(" name one file, '").append(first).append("' and '").append(second).append("'");
        return refuse(why);
      }
    }
  }
  if (!options.frames_dir.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(options.frames_dir, failed);
    if (!std::filesystem::is_directory(options.frames_dir)) {
      return refuse("--frames: cannot make the folder '" + options.frames_dir + "'");
    }
  }
  return options;
}

// Opens an output. A descriptor the runner was handed is written on where
// it stands (what a file behind /dev/stdout held before stays, and what
// comes after follows); a device or a pipe as it is; any other file from
// its start, what it held before gone.
static FILE* OpenOutput(const std::string& path) {
  const int handed = HandedDescriptor(path);
  const int fd =
      handed >= 0 ? fcntl(handed, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat file {};
  if (handed < 0 && (fstat(fd, &file) != 0 || (S_ISREG(file.st_mode) && ftruncate(fd, 0) != 0))) {
    close(fd);
    return nullptr;
  }
  FILE* out = fdopen(fd, "wb");
  if (out == nullptr) close(fd);
  return out;
}

// libpng's own messages stay unsaid: the runner tells the failure in its
// one line.
[[noreturn]] static void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void PngWarning(png_structp, png_const_charp) {}

bool WriteScreenPng(const std::string& path) {
  FILE* file = OpenOutput(path);
  if (file == nullptr) return false;
  // A file of its own that failed goes: no empty or cut picture is left
  // (a later run would keep it as a frame).
  struct stat st {};
  const bool own_file = HandedDescriptor(path) < 0 && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  const auto fail = [&] {
    if (own_file) unlink(path.c_str());
    return false;
  };
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return fail();
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256] = {};
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = platform::kVgaPalette[i];
    palette[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) png_write_row(png, platform::Screen.pixels[y]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 || fail();
}

static std::string Quoted(const std::string& word) {
  if (!word.empty() &&
      word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=+/.,:@%") ==
          std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The keys as a script: as given, or a session's looks written as one.
static std::string KeysText(const Options& options) {
  return options.session.empty() ? options.keys : platform::SessionKeyScript(options.played);
}

static std::string CommandLine(const Options& options, const std::string& keys) {
  std::vector<std::string> words = {"minefield-replay"};
  if (!options.played.clock.empty()) {
    std::string clock;
    for (const uint32_t reading : options.played.clock) {
      if (!clock.empty()) clock += ',';
      clock += std::to_string(reading);
    }
    words.insert(words.end(), {"--clock", clock});
  } else if (options.seed != 0) {
    words.insert(words.end(), {"--seed", std::to_string(options.seed)});
  }
  if (!keys.empty()) words.insert(words.end(), {"--keys", keys});
  words.insert(words.end(), options.other_args.begin(), options.other_args.end());
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += Quoted(word);
  }
  return line + "\n";
}

std::string CommandLine(const Options& options) { return CommandLine(options, KeysText(options)); }

// Arguments past this many bytes are too many for one command line.
constexpr size_t kMostCommandBytes = 100000;

bool PrintedCommand(const Options& options, std::string& line, std::string& note, std::string& error) {
  const std::string keys = KeysText(options);
  line = CommandLine(options, keys);
  if (line.size() <= kMostCommandBytes || options.session.empty()) return true;
  // The files go beside the session, which must be a file of its own name
  // (not /dev/stdin, nor a pipe).
  struct stat session {};
  if (HandedDescriptor(options.session) >= 0 || stat(options.session.c_str(), &session) != 0 ||
      !S_ISREG(session.st_mode)) {
    error = "the keys or the clock readings are too many for one command line, and '" + options.session +
            "' is not a file to put them beside: give the session as a file";
    return false;
  }
  Options shorter = options;
  std::string shorter_keys = keys;
  std::string added;  // the options that read the files
  std::string where;  // what went where, for the note
  // The longer of the keys and the clock readings goes into a file beside
  // the session, then the other too when the line is still too long.
  const auto move_out = [&](const char* what, const char* suffix, const char* option, const std::string& text) {
    const std::string path = options.session + suffix;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    out.close();
    if (!out) {
      error = std::string("the ") + what + " are too many for one command line, and '" + path + "' can't be written";
      return false;
    }
    added += std::string(" ") + option + " " + Quoted(path);
    where += (where.empty() ? "the " : " and the ") + std::string(what) + " are in " + path;
    return true;
  };
  std::string clock;
  for (const uint32_t reading : options.played.clock) clock += (clock.empty() ? "" : ",") + std::to_string(reading);
  const auto move_keys = [&] {
    if (shorter_keys.empty()) return true;
    shorter_keys.clear();
    return move_out("keys", ".keys", "--keys-file", keys);
  };
  const auto move_clock = [&] {
    if (shorter.played.clock.empty()) return true;
    shorter.played.clock.clear();
    shorter.seed = 0;
    return move_out("clock readings", ".clock", "--clock-file", clock);
  };
  const auto too_long = [&] { return CommandLine(shorter, shorter_keys).size() + added.size() > kMostCommandBytes; };
  const bool keys_first = keys.size() >= clock.size();
  if (!(keys_first ? move_keys() : move_clock())) return false;
  if (too_long() && !(keys_first ? move_clock() : move_keys())) return false;
  line = CommandLine(shorter, shorter_keys);
  line.insert(line.size() - 1, added);
  note = "too many for one command line: " + where;
  return true;
}

bool Verify(const Options& options, const Result& result, std::string& line) {
  const std::string name = options.session + ": ";
  if (!options.recorded_end) {
    line = name + "no ending recorded (the game was stopped, or the file is older): nothing to check";
    return false;
  }
  const platform::SessionEnd& want = *options.recorded_end;
  std::string differs;
  if (result.end.waiting) {
    differs = "the replay ran out of keys before the program ended";
  } else if (result.end.status != want.status) {
    differs = "it ended with status " + std::to_string(result.end.status) + ", not " + std::to_string(want.status);
  } else if (platform::ScreenDigest(platform::Screen.pixels) != want.screen) {
    differs = "its last graphics screen differs";
  } else if (platform::TextDigest(platform::Console) != want.text) {
    differs = "its last text screen differs";
  }
  line = differs.empty() ? name + "reproduced: status " + std::to_string(want.status) +
                               ", the last screen and text screen as recorded"
                         : name + "not reproduced: " + differs;
  return differs.empty();
}

static bool WriteText(const std::string& path, const std::string& text) {
  FILE* out = OpenOutput(path);
  if (out == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

// Whether the file holds a PNG of the screen's size, as a frame does.
static bool IsScreenPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[24] = {};
  if (!in.read(head, sizeof head)) return false;
  return std::string(head, 24) == std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\x80\0\0\x01\xe0", 24);
}

// The frames of an earlier run go before this run writes its own, so the
// folder holds this run's alone: the files named as frames (four or more
// digits and .png) that hold a 640x480 PNG. Anything else stays.
static std::string RemoveEarlierFrames(const std::string& folder) {
  std::error_code failed;
  std::filesystem::directory_iterator entry(folder, failed);
  for (; !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
    const std::filesystem::path& path = entry->path();
    std::error_code not_a_file;
    if (!IsFrameName(path.filename().string()) ||
        entry->symlink_status(not_a_file).type() != std::filesystem::file_type::regular || !IsScreenPng(path)) {
      continue;
    }
    if (!std::filesystem::remove(path, failed)) break;
  }
  return failed ? "cannot remove the earlier frames from " + folder + ": " + failed.message() : "";
}

// An output step's failure: the first is kept in result.write_error and the
// run goes on.
static void Output(Result& result, const std::string& error) {
  if (result.write_error.empty()) result.write_error = error;
}

static void Output(Result& result, bool written, const std::string& path) {
  if (!written) Output(result, "cannot write " + path);
}

Result Run(const Options& options) {
  platform::HeadlessHost host(options.played, options.seed, !options.no_graphics);
  Result result;
  if (!options.frames_dir.empty() || options.on_wait) {
    host.on_frame = [&] {
      if (options.on_wait) options.on_wait();
      if (options.frames_dir.empty() || !result.write_error.empty()) return;
      char name[32];
      std::snprintf(name, sizeof name, "/%04d.png", ++result.frames);
      Output(result, WriteScreenPng(options.frames_dir + name), options.frames_dir + name);
    };
  }
  if (!options.frames_dir.empty()) Output(result, RemoveEarlierFrames(options.frames_dir));
  platform::SetFileFolders({options.art_dir});
  result.end = platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  result.standard_output = host.standard_output();
  if (!options.screen_png.empty()) Output(result, WriteScreenPng(options.screen_png), options.screen_png);
  if (!options.console_txt.empty()) {
    Output(result, WriteText(options.console_txt, ConsoleText()), options.console_txt);
  }
  if (!options.report_txt.empty()) {
    Output(result, WriteText(options.report_txt, ReportText(result.end)), options.report_txt);
  }
  return result;
}

std::string ConsoleText() { return platform::ConsoleText(platform::Console); }

std::string ReportText(const platform::ProgramEnd& end) {
  return platform::ReportText(end, platform::Screen.open, platform::Screen.colour);
}

}  // namespace replay
