// The replay runner: its arguments, the run on the headless host and the files it writes.
#include "app/replay/replay.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "app/art_folder.h"
#include "dos/console.h"
#include "dos/record_file.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "pc/vga_palette.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "session/texts.h"
#include "shell/program.h"

namespace replay {

static bool ParseSeed(const std::string& text, uint32_t& seed) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  seed = static_cast<uint32_t>(value);  // the clock counts modulo 2^32
  return true;
}

static bool ParseClock(const std::string& text, std::vector<uint32_t>& readings) {
  size_t pos = 0;
  for (;;) {
    const size_t comma = text.find(',', pos);
    uint32_t reading = 0;
    if (!ParseSeed(text.substr(pos, comma - pos), reading)) return false;
    readings.push_back(reading);
    if (comma == std::string::npos) return true;
    pos = comma + 1;
  }
}

// The pictures a session names that the art folder holds otherwise, or not
// at all, as the program would find them.
std::vector<std::string> OtherPictures(const platform::Session& session) {
  std::vector<std::string> other;
  for (const platform::SessionPicture& picture : session.pictures) {
    RecordFile file;
    std::string digest;
    if (OpenRecordFile(file, picture.name, 1)) {
      digest = file.in_memory ? platform::Digest(file.bytes, static_cast<size_t>(file.size))
                              : platform::FileDigest(file.path);
    }
    if (digest != picture.digest) other.push_back(picture.name);
  }
  return other;
}

std::vector<std::string> OtherPictures(const platform::Session& session, const std::vector<std::string>& folders) {
  if (session.pictures.empty()) return {};
  platform::SetFileFolders(folders);
  std::vector<std::string> other = OtherPictures(session);
  platform::SetFileFolders({"."});
  return other;
}

static void AddNote(Options& options, const std::string& note) {
  options.session_note += (options.session_note.empty() ? "" : "\n") + options.session + ": " + note;
}

// The clock and the keys from a session file.
static bool LoadSession(Options& options, std::string& error) {
  const auto session = platform::ReadSessionFile(options.session, error);
  if (!session) {
    error = "--session: " + options.session + ": " + error;
    return false;
  }
  options.clock = session->clock;
  options.keys = platform::SessionKeyScript(*session);
  options.recorded_end = session->end;
  for (const std::string& note : platform::SessionNotes(*session)) AddNote(options, note);
  const std::vector<std::string> other = OtherPictures(*session, {options.art_dir});
  if (!other.empty()) {
    std::string names;
    for (const std::string& name : other) names += (names.empty() ? "" : ", ") + name;
    AddNote(options, "played with other pictures than these (" + names + "): the replay may differ from the game");
  }
  return true;
}

// A key script from a file, read as a session is: at most so many bytes.
static bool LoadKeysFile(Options& options, std::string& error) {
  std::ifstream in(options.keys_file, std::ios::binary);
  if (!in) {
    error = "--keys-file: can't read '" + options.keys_file + "'";
    return false;
  }
  std::string text(static_cast<size_t>(platform::kMostSessionBytes) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad() || text.size() > platform::kMostSessionBytes) {
    error = "--keys-file: '" + options.keys_file + "' can't be read whole, or is larger than a session";
    return false;
  }
  options.keys = std::move(text);
  return true;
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

// Where a path leads, however it is spelled.
static std::filesystem::path Place(const std::string& path) {
  std::error_code failed;
  std::filesystem::path place = std::filesystem::weakly_canonical(path, failed);
  if (failed) place = std::filesystem::absolute(path, failed).lexically_normal();
  return place;
}

// A device or a pipe (/dev/null, /dev/stdout) takes every output written to
// it, one after another: two outputs may name it.
static bool TakesEveryOutput(const std::filesystem::path& place) {
  std::error_code failed;
  const auto type = std::filesystem::status(place, failed).type();
  return !failed && (type == std::filesystem::file_type::character || type == std::filesystem::file_type::block ||
                     type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::socket);
}

// Whether path is one of the frames' files (0001.png, 0002.png, ...) in
// the folder.
static bool IsFrameIn(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::string name = path.filename().string();
  if (path.parent_path() != folder || name.size() <= 4) return false;
  const size_t digits = name.size() - 4;
  return name.compare(digits, 4, ".png") == 0 && name.find_first_not_of("0123456789") == digits;
}

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error) {
  Options options;
  options.art_dir = DefaultArtFolder();
  bool keys_given = false;
  bool seed_given = false;
  bool clock_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "--version" && !value) {
      options.show_version = true;
      return options;
    }
    if (name == "--verify" && !value) {
      options.verify = true;
      continue;
    }
    if (name == "--no-graphics" || name == "--print-command") {
      if (value) {
        error = name + " takes no value";
        return std::nullopt;
      }
      if (name == "--no-graphics") {
        options.no_graphics = true;
        options.other_args.push_back(name);
      } else {
        options.print_command = true;
      }
      continue;
    }
    std::string* target = nullptr;
    std::string seed_text;
    std::string clock_text;
    if (name == "--art")
      target = &options.art_dir;
    else if (name == "--keys")
      target = &options.keys;
    else if (name == "--screen")
      target = &options.screen_png;
    else if (name == "--frames")
      target = &options.frames_dir;
    else if (name == "--console")
      target = &options.console_txt;
    else if (name == "--report")
      target = &options.report_txt;
    else if (name == "--seed")
      target = &seed_text;
    else if (name == "--clock")
      target = &clock_text;
    else if (name == "--session")
      target = &options.session;
    else if (name == "--keys-file")
      target = &options.keys_file;
    else {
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
    *target = *value;
    if (name == "--seed" && !ParseSeed(seed_text, options.seed)) {
      error = "--seed takes a whole number, not '" + seed_text + "'";
      return std::nullopt;
    }
    if (name == "--clock" && (options.clock.clear(), !ParseClock(clock_text, options.clock))) {
      error = "--clock takes whole numbers joined by commas, not '" + clock_text + "'";
      return std::nullopt;
    }
    keys_given |= name == "--keys" || name == "--keys-file";
    seed_given |= name == "--seed";
    clock_given |= name == "--clock";
    if (name != "--session" && name != "--keys" && name != "--keys-file" && name != "--seed" && name != "--clock") {
      options.other_args.push_back(name);
      options.other_args.push_back(*value);
    }
  }
  if (!options.session.empty() && (keys_given || seed_given || clock_given)) {
    error = "--session gives the keys and the clock: no --keys, --seed or --clock with it";
    return std::nullopt;
  }
  if (seed_given && clock_given) {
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
  if (!options.session.empty() && !LoadSession(options, error)) return std::nullopt;
  std::string key_error;
  if (!platform::ParseKeyScript(options.keys, key_error)) {
    error = "--keys: " + key_error;
    return std::nullopt;
  }
  if (!std::filesystem::is_directory(options.art_dir)) {
    error = "--art: '" + options.art_dir + "' is not a folder";
    return std::nullopt;
  }
  // Two outputs on one path would leave only the last one there; a frame's
  // name in the frames folder is one path with a frame.
  const std::pair<const char*, const std::string*> outputs[] = {{"--screen", &options.screen_png},
                                                                {"--console", &options.console_txt},
                                                                {"--report", &options.report_txt},
                                                                {"--frames", &options.frames_dir}};
  for (size_t a = 0; a < std::size(outputs); ++a) {
    for (size_t b = a + 1; b < std::size(outputs); ++b) {
      if (outputs[a].second->empty() || outputs[b].second->empty()) continue;
      const std::filesystem::path first = Place(*outputs[a].second);
      const std::filesystem::path second = Place(*outputs[b].second);
      if (TakesEveryOutput(first)) continue;
      if (first == second || (outputs[b].second == &options.frames_dir && IsFrameIn(first, second))) {
        error =
            std::string(outputs[a].first) + " and " + outputs[b].first + " name one path, '" + *outputs[a].second + "'";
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
    std::error_code failed;
    const bool existed = std::filesystem::exists(*path, failed);
    std::ofstream probe(*path, std::ios::binary | std::ios::app);
    if (!probe) return refuse(std::string(option) + ": cannot write '" + *path + "'");
    if (!existed) made.emplace_back(*path);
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

void WriteScreenPng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("cannot write " + path);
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
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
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

std::string CommandLine(const Options& options) {
  std::vector<std::string> words = {"minefield-replay"};
  if (!options.clock.empty()) {
    std::string clock;
    for (const uint32_t reading : options.clock) clock += (clock.empty() ? "" : ",") + std::to_string(reading);
    words.insert(words.end(), {"--clock", clock});
  } else if (options.seed != 0) {
    words.insert(words.end(), {"--seed", std::to_string(options.seed)});
  }
  if (!options.keys.empty()) words.insert(words.end(), {"--keys", options.keys});
  words.insert(words.end(), options.other_args.begin(), options.other_args.end());
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + Quoted(word);
  return line + "\n";
}

// Arguments past this many bytes are too many for one command line.
constexpr size_t kMostCommandBytes = 100000;

bool PrintedCommand(const Options& options, std::string& line, std::string& note, std::string& error) {
  line = CommandLine(options);
  if (line.size() <= kMostCommandBytes || options.session.empty()) return true;
  const std::string keys_path = options.session + ".keys";
  std::ofstream out(keys_path, std::ios::binary | std::ios::trunc);
  out << options.keys << '\n';
  out.close();
  if (!out) {
    error = "the keys are too many for one command line, and '" + keys_path + "' can't be written";
    return false;
  }
  Options shorter = options;
  shorter.keys.clear();
  line = CommandLine(shorter);
  line.insert(line.size() - 1, " --keys-file " + Quoted(keys_path));
  note = "the keys are too many for one command line: they are in " + keys_path;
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

static void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Runs an output step; the first failure is kept in result.write_error and
// the run goes on.
static void Output(Result& result, const std::function<void()>& write) {
  try {
    write();
  } catch (const std::exception& e) {
    if (result.write_error.empty()) result.write_error = e.what();
  }
}

Result Run(const Options& options) {
  std::string error;
  auto bursts = platform::ParseKeyScript(options.keys, error);
  if (!bursts) throw std::invalid_argument(error);
  platform::HeadlessHost host(std::move(*bursts), options.seed, !options.no_graphics);
  host.SetClockReadings(options.clock);
  Result result;
  if (!options.frames_dir.empty() || options.on_wait) {
    host.on_frame = [&] {
      if (options.on_wait) options.on_wait();
      if (options.frames_dir.empty() || !result.write_error.empty()) return;
      char name[32];
      std::snprintf(name, sizeof name, "/%04d.png", ++result.frames);
      Output(result, [&] { WriteScreenPng(options.frames_dir + name); });
    };
  }
  platform::SetFileFolders({options.art_dir});
  result.end = platform::RunProgram(host, MinefieldProgram);
  platform::SetFileFolders({"."});
  result.standard_output = host.standard_output();
  if (!options.screen_png.empty()) Output(result, [&] { WriteScreenPng(options.screen_png); });
  if (!options.console_txt.empty()) Output(result, [&] { WriteText(options.console_txt, ConsoleText()); });
  if (!options.report_txt.empty()) Output(result, [&] { WriteText(options.report_txt, ReportText(result.end)); });
  return result;
}

std::string ConsoleText() { return platform::ConsoleText(platform::Console); }

std::string ReportText(const platform::ProgramEnd& end) {
  return platform::ReportText(end, platform::Screen.open, platform::Screen.colour);
}

}  // namespace replay
