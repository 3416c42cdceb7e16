// The marks the game lends a host (CurrentMarks) at each of its looks for
// keys, through menus, a game with cursor keys and a new deal, and back: what
// a host that turns a pointer into keys is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/run.h"
#include "shell/program.h"
#include "support/test_support.h"

namespace {

// The marks at each look, as a line.
std::string Line(const platform::Marks& m) {
  switch (m.screen) {
    case platform::Marks::Screen::Other:
      return "other";
    case platform::Marks::Screen::Menu:
      return "menu " + std::to_string(m.menu_choice);
    case platform::Marks::Screen::Board:
      return "board " + std::to_string(m.cols) + "x" + std::to_string(m.rows) + " at " + std::to_string(m.left) + "," +
             std::to_string(m.top) + " cursor " + std::to_string(m.cursor_col) + "," + std::to_string(m.cursor_row);
  }
  return "?";
}

class MarksHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  bool WaitForKeys(platform::KeyWait how) override {
    looks.push_back(Line(platform::CurrentMarks()));
    return HeadlessHost::WaitForKeys(how);
  }
  std::vector<std::string> looks;
};

TEST(Marks, FollowTheMenusAndTheBoardAtEachLook) {
  const test_support::TempDir art;  // no pictures: each is drawn as missing
  std::string error;
  const auto bursts =
      platform::ParseKeyScript("Space | Idle | Down | Up | Enter | Down | Enter | Right | Down | Tab | Esc", error);
  ASSERT_TRUE(bursts) << error;
  MarksHost host(*bursts);
  const platform::ProgramEnd end = platform::RunProgram(host, MinefieldProgram);
  EXPECT_TRUE(end.waiting);
  const std::vector<std::string> expected = {
      "other",  // the splash
      "other",  // its drain's look, which finds nothing
      "menu 1",
      "menu 2",
      "menu 1",  // Enter: the level menu, which marks its entry 1
      "menu 1",
      "menu 2",  // Enter: 16 x 16
      "board 16x16 at 159,128 cursor 2,2",
      "board 16x16 at 159,128 cursor 3,2",
      "board 16x16 at 159,128 cursor 3,3",  // Tab: a new deal
      "board 16x16 at 159,128 cursor 2,2",  // Esc: the game left, the main menu again
      "menu 1",
  };
  EXPECT_EQ(host.looks, expected);
  EXPECT_EQ(Line(platform::CurrentMarks()), "other");  // nothing lent once the run is over
}

}  // namespace
