/*
 * Joins key scripts for whole games and plays one on the headless host through a recorder,
 * returning the session text at an even pace. The script builders only make strings;
 * RecordedSession parses and runs them.
 */
#include "support/sessions.h"

#include <cstdlib>
#include <sstream>

#include "dos/record_file.h"
#include "dos/run.h"
#include "hosts/headless/headless_host.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "shell/program.h"

namespace test_support {

std::string ArtDir() {
  const char* art = std::getenv("MINEFIELD_ART_DIR");
  // getenv gives null for an unset variable, and a std::string cannot be built from null.
  return art != nullptr ? art : "";
}

std::string FlagEveryCell() {
  std::string keys = "Up | Left";
  for (int row = 0; row < 8; ++row) {
    keys += " | Enter";
    // The path snakes: row 0 goes right, row 1 comes back left, so one Down always lands on an
    // unflagged cell. Each row is 8 Enters and 7 moves, 64 flags in all.
    for (int col = 0; col < 7; ++col) keys += std::string(row % 2 == 0 ? " | Right" : " | Left") + " | Enter";
    if (row < 7) keys += " | Down";
  }
  return keys;
}

std::string RecordedSession(const std::string& keys, uint32_t seed) {
  std::string error;
  platform::HeadlessHost host(*platform::ParseKeyScript(keys, error), seed);
  std::string text;
  platform::SessionWriter writer([&](std::string_view part) { text += part; }, "2026-12-24T10:00:00+0000");
  platform::RecordingHost recorder(host, writer);
  platform::SetFileFolders({ArtDir()});
  platform::RunProgram(recorder, MinefieldProgram);
  platform::SetFileFolders({"."});
  std::istringstream lines(text);
  std::string paced;
  for (std::string line; std::getline(lines, line);) {
    // A line starting with a digit has everything before its first space replaced: "2345 x"
    // becomes "100 x". Other lines pass unchanged.
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') line = "100" + line.substr(line.find(' '));
    paced += line + "\n";
  }
  return paced;
}

std::string WonGame() { return "x | Enter | Enter | " + FlagEveryCell() + " | x | Down | Down | Enter | x"; }
std::string LostGame() { return "x | Enter | Enter | Space | x | Down | Down | Enter | x"; }
std::string BreakGame() { return "x | Enter | Down | Down | Enter | Right | Break"; }
std::string QuitGame() { return "x | Down | Down | Enter | x"; }
std::string TabEscGame() { return "x | Enter | Enter | Tab | Right | Esc | Down | Down | Enter | x"; }

}  // namespace test_support
