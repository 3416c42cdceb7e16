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
// readings; then the keyboard and the clock are the player's.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"
#include "hosts/palettes.h"
#include "hosts/screen_words.h"
#include "session/key_script.h"
#include "session/session.h"

namespace platform::web {

struct Session {
  bool replay = false;  // a replay link: the script's keys and clock first
  std::vector<KeyBurst> bursts;
  uint32_t seed = 0;
  std::vector<uint32_t> clock;  // the link's clock readings, when it gives them
  // A session to watch (not with replay).
  std::optional<platform::Session> watch;
  bool graphics = true;  // false: the screen can't be opened
  bool dump = false;     // put the runner's outputs into the page
};

class WebHost : public Host {
 public:
  explicit WebHost(Session session);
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

  Session session_;
  // A replay link's keys and clock; its clock stays when the keys are done.
  std::unique_ptr<KeyScriptPlayer> replay_;
  bool replaying_ = false;  // the link's keys last
  bool shown_since_dump_ = false;
  Frame shown_;        // the frame handed last
  ScreenWords words_;  // what the page's screen reader is told
  // A watched session: the next look, the looks of its run already given,
  // the next clock reading; when it began, in the page's milliseconds.
  size_t next_look_ = 0;
  uint32_t taken_of_run_ = 0;
  size_t next_clock_ = 0;
  double watch_start_ms_ = 0;
};

// Shows a frame in the page: the canvas while graphics is open, else the
// text screen.
void ShowInPage(const Frame& frame);

// The canvas's colours: the frame on it is painted again in them.
void SetCanvasPalette(const Palette& palette);

}  // namespace platform::web
