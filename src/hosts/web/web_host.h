#pragma once
// The page's host: the graphics screen in a canvas, the text screen as text
// in the page, keys from the page's key events, the local clock. The page's
// script (page.js) calls in through the functions of page_api.cpp.
//
// A replay link's session runs first on the headless host's rules (its
// bursts, its clock), at once; where its keys run dry the player's keys
// take over, each key event a burst, on the same clock. A watched session
// (a session file dropped on the page) runs as the window's --watch runs
// it: each look's keys at the moment they came, the session's clock
// readings; then the keyboard and the clock are the player's. Both are
// played by a SessionPlayer (session/player.h).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"
#include "hosts/palettes.h"
#include "hosts/screen_words.h"
#include "session/key_script.h"
#include "session/player.h"

namespace platform::web {

// What a run of the page plays.
struct PageRun {
  enum class Play {
    Nothing,  // a game on the page's keys and clock
    Link,     // a replay link's looks and clock first, at once
    Watch,    // a session to watch, at its pace
  };
  Play play = Play::Nothing;
  Session session;       // the link's or the watched session
  uint32_t seed = 0;     // a link's clock start, when it gives no readings
  std::string played;    // what the link played, for the status line: "Seed N" or "Clock A,B"
  bool graphics = true;  // false: the screen can't be opened
  bool dump = false;     // put the runner's outputs into the page
};

class WebHost : public Host {
 public:
  explicit WebHost(PageRun run);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Whether a program runs on a page's host now: key events go to it.
  static bool Running();
  // Whether a watched session still plays: the player's keys wait.
  static bool Watching();

  bool OpenScreen() override;
  void CloseScreen() override;
  void ShowFrame(const Frame& frame) override;
  bool WaitForKeys(KeyWait how) override;
  uint32_t ClockHundredths() override;
  void WriteStandardOutput(std::string_view text) override;
  void Finish(const ProgramEnd& end, const Frame& last) override;

 private:
  // The replay's keys ran dry where the runner would stop: the page shows
  // where the session stands and the player goes on from there.
  void ReplayRanDry();
  // Shows a frame, read in words: the screen reader's lines, the board's
  // end beside the picture.
  void Show(const Frame& frame);
  // Milliseconds on the page's steady clock since the host began.
  uint64_t SinceStart() const;

  PageRun run_;
  // The link's or the watched session's player; a link's clock stays when
  // its looks are done.
  SessionPlayer player_;
  bool replaying_ = false;  // the link's looks last
  bool shown_since_dump_ = false;
  Frame shown_;         // the frame handed last
  ScreenWords words_;   // what the page's screen reader is told
  EndWords end_words_;  // the board's end beside the picture
  std::chrono::steady_clock::time_point start_;
  uint64_t look_ms_ = 0;  // the moment of the look the frames answer, since the start
};

// Shows a frame in the page: the canvas while graphics is open, else the
// text screen.
void ShowInPage(const Frame& frame);

// The canvas's colours: the frame on it is painted again in them.
void SetCanvasPalette(const Palette& palette);

// The canvas's size in pixels, as the page laid it out: width x height by
// sharp bilinear scaling from whole multiple `up`, or 0 x 0 for the screen
// itself (which the browser scales by whole pixels). The frame on it is
// painted again.
void SetCanvasSize(int width, int height, int up);

}  // namespace platform::web
