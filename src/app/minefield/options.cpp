// The options of the command line and reading them.
#include "app/minefield/options.h"

#include <optional>

#include "app/command_line.h"
#include "hosts/pointing.h"
#include "session/key_script.h"

namespace game_options {

namespace {

// An empty name is refused because an empty record or watch is how CheckTogether and main read
// that the option was not given. Accepted, it would quietly do nothing.
bool File(std::string& target, std::string_view name, std::string_view file, std::string& error) {
  if (file.empty()) {
    error = std::string(name) + " needs a file";
    return false;
  }
  target = file;
  return true;
}

bool Speed(Choices& c, std::string_view name, std::string_view value, std::string& error) {
  // "--speed 1" leaves the same number as the default, so only this flag tells CheckTogether that
  // the option was given and has to be refused without --watch.
  c.speed_given = true;
  const std::optional<double> speed = platform::ReadSpeed(value, error);
  if (!speed) {
    // ReadSpeed leaves the bare reason in error; the option's name goes before it, so the one line
    // main prints says which argument was wrong.
    error = std::string(name) + " " + error;
    return false;
  }
  c.speed = *speed;
  return true;
}

// After an unknown name c.palette is null, and main dereferences it without a test. The false
// returned here is what has to keep such Choices from the caller. The option's name is not used:
// the message spells it out.
bool PaletteNamed(Choices& c, std::string_view, std::string_view value, std::string& error) {
  c.palette = platform::FindPalette(value);
  if (c.palette != nullptr) return true;
  error = "--palette takes";
  for (int i = 0; i < platform::kPaletteCount; ++i) {
    // With three palettes the separators are " ", ", " and " or ", which reads "takes A, B or C".
    // The first test comes first so that a table of one gets no "or".
    error += i == 0 ? " " : i + 1 == platform::kPaletteCount ? " or " : ", ";
    error += platform::kPalettes[i].name;
  }
  error += ", not '" + platform::Echo(value) + "'";
  return false;
}

// Options that make sense only together, or not at all together.
bool CheckTogether(const Choices& c, std::string& error) {
  // Each test that holds writes over the one before, so the last fault found is the one told:
  // --no-record with --record and --watch on one file gives the --watch line. The result is judged
  // by error alone, which must be empty on entry.
  if (c.no_record && !c.record.empty()) error = "--record and --no-record together";
  if (c.speed_given && c.watch.empty()) error = "--speed is for --watch";
  // The test for an empty watch is needed: with neither option given both names are empty, and so
  // equal. This compares only the spelling; main's SameFile finds one file under two names.
  if (!c.watch.empty() && c.watch == c.record) error = "--record would write over the session --watch plays";
  // --speed needs no mention: without --watch it is refused above, and with --watch this test
  // holds.
  if (c.history && (!c.watch.empty() || !c.record.empty() || c.no_record)) {
    error = "--history lists the games kept and plays none: no --watch, --record or --no-record with it";
  }
  if (c.terminal && c.whole_pixels) error = "--whole-pixels is for the window: the terminal shows whole pixels always";
  if (c.long_history && !c.history) error = "--long is for --history";
  return error.empty();
}

using Option = command_line::Option<Choices>;
// In the rows for plain flags the assignment is also the result: it sets the field and returns
// true, which means the option was taken, as in File and Speed.
const Option kOptions[] = {
    {"--help", "", "show this help and exit", [](Choices& c, auto, auto, std::string&) { return c.help = true; }},
    {"--version", "", "show the version and exit",
     [](Choices& c, auto, auto, std::string&) { return c.version = true; }},
    {"--record", "FILE", "record the game into FILE, not with the games kept",
     [](Choices& c, auto name, auto file, std::string& error) { return File(c.record, name, file, error); }},
    {"--no-record", "", "keep no session of this game",
     [](Choices& c, auto, auto, std::string&) { return c.no_record = true; }},
    {"--watch", "FILE", "play the session in FILE back, then play on from there",
     [](Choices& c, auto name, auto file, std::string& error) { return File(c.watch, name, file, error); }},
    {"--speed", "N", "watch N times faster (0.01 to 1000)", &Speed},
    {"--history", "", "list each level's records and the games kept, and exit",
     [](Choices& c, auto, auto, std::string&) { return c.history = true; }},
    {"--long", "", "with --history: each game's file too",
     [](Choices& c, auto, auto, std::string&) { return c.long_history = true; }},
    {"--terminal", "", "play in this terminal (kitty graphics or sixel), not in a window",
     [](Choices& c, auto, auto, std::string&) { return c.terminal = true; }},
    {"--whole-pixels", "", "scale the picture by whole numbers only, never smoothly",
     [](Choices& c, auto, auto, std::string&) { return c.whole_pixels = true; }},
    {"--palette", "NAME", "show the colours in the palette NAME (below)", &PaletteNamed},
};

}  // namespace

std::optional<Choices> Parse(const std::vector<std::string_view>& args, std::string& error) {
  Choices choices;
  // The combinations are checked once all the arguments are read, so their order doesn't matter.
  // When the reading itself fails, CheckTogether is skipped and the first reason stays in error.
  if (!command_line::Parse<Choices>(kOptions, args, choices, error) || !CheckTogether(choices, error)) {
    return std::nullopt;
  }
  return choices;
}

std::string Usage() {
  std::string text =
      "Usage: minefield [OPTION]...\n"
      "A mine-sweeping game from the days of MS-DOS: 640x480 in 16 colours,\n"
      "played from the keyboard.\n"
      "\n"
      "Options:\n";
  text += command_line::OptionLines<Choices>(kOptions);
  text +=
      "\n"
      "Keys: the arrows move, Space opens a cell, Enter plants a flag, Tab\n"
      "deals a new board, Esc leaves the game. In the menus Up and Down move\n"
      "the mark and Enter chooses (Esc too, in the main menu).\n"
      "The mouse: a click on a cell moves the cursor there, a click on the\n"
      "cursor's cell opens it, the right button plants a flag there; a click\n"
      "on a menu's entry chooses it; where the game waits for a key, a click\n"
      "is one (Space).\n"
      "A game controller:\n";
  for (const platform::PadControl& control : platform::kPadControls) {
    text += "  ";
    text += control.control;
    // The description starts 24 columns after the indent: a name of 10 bytes gets 14 spaces. A
    // name may not be longer than 24, since the unsigned subtraction would wrap round to a huge
    // count and std::string would throw.
    text += std::string(24 - std::string_view(control.control).size(), ' ');
    text += control.does;
    text += "\n";
  }
  // The rule for playing in the terminal unasked is main's InTerminal put in words; the two have
  // to change together.
  text +=
      "The window's own keys: F11 or Alt+Enter for full screen and back;\n"
      "Ctrl+Pause (Ctrl+Break) or the close button ends the game at once.\n"
      "\n"
      "In a terminal (--terminal, or by itself where there is no X or Wayland\n"
      "display and standard input and output are a terminal): the screen as\n"
      "pictures, by the kitty graphics protocol (kitty, WezTerm, Konsole,\n"
      "Ghostty) or sixel (xterm -ti vt340, foot, mlterm), scaled by whole\n"
      "multiples; Ctrl+C ends the game at once. A terminal that shows neither\n"
      "ends it with a line saying so, as no display does.\n"
      "\n"
      "Palettes (--palette; only what the window or the terminal shows\n"
      "changes, never a session or the replay runner's pictures):\n";
  // The first row is also what Choices starts with, so reordering the table changes the colours
  // shown without --palette.
  for (const platform::Palette& palette : platform::kPalettes) {
    text += "  ";
    text += palette.name;
    // As with the controls above, but 15 wide: a name of 7 bytes gets 8 spaces, and one over 15
    // would wrap round.
    text += std::string(15 - std::string_view(palette.name).size(), ' ');
    text += palette.what;
    text += "\n";
  }
  // The statuses are written by hand: 2, for one, is what main returns for a refused command line
  // and PrintOut for lost output. A change there needs one here.
  text +=
      "\n"
      "Pictures (bomb.vlk, menu.vlk, KLETKA.vlk ...) are looked for in the\n"
      "current folder first, then among the game's own, so a folder of\n"
      "pictures is a skin.\n"
      "\n"
      "Every game is recorded as it goes and kept, in\n"
      "$XDG_STATE_HOME/minefield/sessions/ (~/.local/state/minefield/...), one\n"
      "file a game named by its start; last-session beside that folder is the\n"
      "newest. The 10,000 games or 50 MB played last are kept. minefield\n"
      "--history lists them; minefield-replay --session FILE replays one.\n"
      "\n"
      "Exit status:\n"
      "  0    QUIT chosen in the main menu\n"
      "  1    no graphics screen (no display, a terminal without pictures)\n"
      "  2    a command line it can't use, or the --history list (or this\n"
      "       text) lost: standard output can't be written\n"
      "  255  Ctrl+Break, the window's close button, SIGINT or SIGTERM (and\n"
      "       in the terminal Ctrl+C, SIGHUP)\n"
      "  100  a picture ended before its last pixel (other codes: the\n"
      "       system's error number for a picture that could not be read)\n";
  return text;
}

}  // namespace game_options
