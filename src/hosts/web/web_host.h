#pragma once
// The page's host: the graphics screen in a canvas, the text screen as text
// in the page, keys from the page's key events, the local clock. The page's
// script (page.js) calls in through the functions of page_api.cpp.
//
// A replay link's session runs first on the headless host's rules (its
// bursts, its clock), at once; where its keys run dry the player's keys
// take over, each key event a burst, on the same clock.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host.h"
#include "session/key_script.h"

namespace platform::web {

struct Session {
  bool replay = false;  // a replay link: the script's keys and clock first
  std::vector<KeyBurst> bursts;
  uint32_t seed = 0;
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
  Frame shown_;  // the frame handed last
};

// Shows a frame in the page: the canvas while graphics is open, else the
// text screen.
void ShowInPage(const Frame& frame);

}  // namespace platform::web
