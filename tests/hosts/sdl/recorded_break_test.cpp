// A SIGTERM that comes while the game draws, recorded in the window and
// replayed by the headless host: the replay ends where the game did, on the
// same screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/keyboard.h"
#include "dos/run.h"
#include "dos/screen.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/sdl_host.h"
#include "session/recording_host.h"
#include "session/session.h"

namespace {

// In the window the signal comes while the program draws; the replay has
// it from the session.
bool in_the_window = true;

// The splash's steps in small: a drawing during which the signal comes, a
// drain of the keys typed ahead, more drawing, a key read.
void SignalledWhileDrawing() {
  platform::InitGraphVga();
  SetColor(4);
  Line(0, 0, 639, 0);
  if (in_the_window) raise(SIGTERM);
  while (KeyPressed()) ReadKey();
  SetColor(2);
  Line(0, 10, 639, 10);
  ReadKey();
}

std::vector<uint8_t> ScreenNow() {
  const auto* first = &platform::Screen.pixels[0][0];
  return {first, first + sizeof platform::Screen.pixels};
}

TEST(RecordedBreak, ASignalWhileTheGameDrawsReplaysToTheSameEnding) {
  std::string text;
  platform::SessionWriter writer([&](std::string_view more) { text += more; });
  platform::ProgramEnd live;
  std::vector<uint8_t> live_screen;
  {
    platform::sdl::SdlHost window;
    platform::RecordingHost recording(window, writer);
    live = platform::RunProgram(recording, SignalledWhileDrawing);
    live_screen = ScreenNow();
  }
  ASSERT_EQ(live.status, 255);

  std::string error;
  const auto session = platform::ReadSession(text, error);
  ASSERT_TRUE(session.has_value()) << error << "\n" << text;
  in_the_window = false;
  platform::HeadlessHost replay(*session);
  const platform::ProgramEnd replayed = platform::RunProgram(replay, SignalledWhileDrawing);
  EXPECT_EQ(replayed.status, 255) << text;
  EXPECT_FALSE(replayed.waiting) << text;
  EXPECT_TRUE(ScreenNow() == live_screen) << "the replay's screen differs from the game's; session:\n" << text;
}

}  // namespace
