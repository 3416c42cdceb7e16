// A game played with a game controller alone, in the window host on SDL's
// dummy video: an SDL virtual controller's buttons are pressed at the
// game's looks, the run is recorded as the window records it, and the
// session replays to the same ending, a won game among its boards.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/replay/replay.h"
#include "dos/disk_files.h"
#include "dos/run.h"
#include "history/summary.h"
#include "hosts/sdl/sdl_host.h"
#include "session/history.h"
#include "session/recording_host.h"
#include "session/session.h"
#include "shell/program.h"

namespace {

// One press of the controller: a button, at a look where the game reads
// keys, or at one where it only waits for any key.
struct PadPress {
  SDL_GameControllerButton button;
  bool at_wait = false;
};

// Passes every call on to the window host; at each look it lets go of the
// button pressed before and presses the next one the look is for. When
// the presses run out, a Ctrl-Break ends the run, as the close button would.
class PadPlayer : public platform::Host {
 public:
  PadPlayer(platform::sdl::SdlHost& window, std::vector<PadPress> presses)
      : window_(window), presses_(std::move(presses)) {}
  ~PadPlayer() override {
    if (pad_ != nullptr) SDL_JoystickClose(pad_);
  }

  bool OpenScreen() override { return window_.OpenScreen(); }
  void CloseScreen() override { window_.CloseScreen(); }
  void ShowFrame(const platform::Frame& frame) override { window_.ShowFrame(frame); }
  uint32_t ClockHundredths() override { return window_.ClockHundredths(); }
  void WriteStandardOutput(std::string_view text) override { window_.WriteStandardOutput(text); }
  void Finish(const platform::ProgramEnd& end, const platform::Frame& last) override { window_.Finish(end, last); }

  bool WaitForKeys(platform::KeyWait how) override {
    // The first look only brings the controller to the window host: a
    // button held before it opens the controller comes as no press.
    if (device_ < 0) {
      Attach();
      return window_.WaitForKeys(how);
    }
    // A press the window never turned into a key would leave the game
    // waiting for good.
    if (++looks_ > 5000) platform::NoteBreak();
    if (held_ >= 0) {
      SDL_JoystickSetVirtualButton(pad_, held_, 0);
      SDL_JoystickUpdate();
      held_ = -1;
    }
    const bool reads = how == platform::KeyWait::Block;
    if (next_ == presses_.size()) {
      platform::NoteBreak();
    } else if (presses_[next_].at_wait != reads) {
      held_ = presses_[next_++].button;
      SDL_JoystickSetVirtualButton(pad_, held_, 1);
    }
    return window_.WaitForKeys(how);
  }

  size_t pressed() const { return next_; }

 private:
  // A virtual controller of SDL's standard layout, once the window's SDL
  // is up: its arrival comes to the window host as an event.
  void Attach() {
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device_, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(device_);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
  }

  platform::sdl::SdlHost& window_;
  std::vector<PadPress> presses_;
  size_t next_ = 0;
  int device_ = -1;
  SDL_Joystick* pad_ = nullptr;
  int held_ = -1;
  int looks_ = 0;
};

// The presses of a game won by flags alone (every cell flagged wins): the
// splash, PLAY, the smallest board, from the cursor's (2, 2) to (1, 1),
// then each row flagged cell by cell, right along the odd rows and left
// along the even ones; then the win's wait.
std::vector<PadPress> FlagEveryCell() {
  std::vector<PadPress> presses = {{SDL_CONTROLLER_BUTTON_A, true},
                                   {SDL_CONTROLLER_BUTTON_A},
                                   {SDL_CONTROLLER_BUTTON_A},
                                   {SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                                   {SDL_CONTROLLER_BUTTON_DPAD_UP}};
  // The arrows are two bytes each: the game looks for keys once for both.
  for (int row = 1; row <= 8; ++row) {
    for (int col = 1; col <= 8; ++col) {
      presses.push_back({SDL_CONTROLLER_BUTTON_RIGHTSHOULDER});
      if (col < 8)
        presses.push_back({row % 2 == 1 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT});
    }
    if (row < 8) presses.push_back({SDL_CONTROLLER_BUTTON_DPAD_DOWN});
  }
  presses.push_back({SDL_CONTROLLER_BUTTON_B, true});  // any button at the win's wait
  return presses;
}

TEST(PadGame, WonWithTheControllerAloneReplaysExactly) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // The dummy driver's window never has the focus, without which SDL
  // drops a controller's events, as the window does in the background.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  platform::SetFileFolders({MINEFIELD_ART_DIR});
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("minefield-pad-" + std::to_string(getpid()) + ".session");
  std::string text;
  size_t pressed = 0;
  const std::vector<PadPress> presses = FlagEveryCell();
  {
    platform::sdl::SdlHost window;
    PadPlayer player(window, presses);
    platform::SessionWriter writer([&text](std::string_view part) { text += part; }, platform::LocalTimeNow());
    platform::RecordingHost recorder(player, writer);
    const platform::ProgramEnd end = platform::RunProgram(recorder, MinefieldProgram);
    EXPECT_EQ(end.status, 255);  // the break after the last press
    pressed = player.pressed();
  }
  EXPECT_EQ(pressed, presses.size());
  {
    std::ofstream out(path);
    out << text;
  }
  // The board's keys, each from a press: 2 moves to (1, 1), 64 flags, 56
  // moves along the rows, 7 down.
  const history::Game game = history::ReplayGame(path.string(), {MINEFIELD_ART_DIR});
  ASSERT_EQ(game.error, "");
  ASSERT_EQ(game.boards.size(), 1U);
  EXPECT_EQ(game.boards[0].level, 1);
  EXPECT_EQ(game.boards[0].end, history::BoardEnd::Won);
  EXPECT_EQ(game.boards[0].keys, 64U + 56U + 7U + 2U);

  std::string error;
  auto options = replay::ParseArguments({"--art", MINEFIELD_ART_DIR, "--session", path.string(), "--verify"}, error);
  ASSERT_TRUE(options) << error;
  const replay::Result result = replay::Run(*options);
  std::string line;
  EXPECT_TRUE(replay::Verify(*options, result, line)) << line;
  std::filesystem::remove(path);
}

}  // namespace
