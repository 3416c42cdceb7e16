#pragma once
// The frames the window's and the terminal's benchmarks draw: the game on
// the headless host, each graphics frame it hands over kept with the rows
// drawn on for it.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/record_file.h"
#include "dos/run.h"
#include "hosts/headless/headless_host.h"
#include "shell/program.h"

namespace bench {

struct Shown {
  uint8_t pixels[kScreenHeight][kScreenWidth];
  uint8_t drawn_rows[kScreenHeight];
};

// Keeps every graphics frame the game hands over.
class FrameRecorder : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::vector<Shown> frames;
  void ShowFrame(const platform::Frame& frame) override {
    if (frame.pixels == nullptr) return;
    Shown& shown = frames.emplace_back();
    std::memcpy(shown.pixels, *frame.pixels, sizeof shown.pixels);
    std::memcpy(shown.drawn_rows, frame.drawn_rows, sizeof shown.drawn_rows);
  }
};

// The frames of 200 arrow keys on the 30x16 board, the frame before them
// first; the game's pictures from art_folder.
inline const std::vector<Shown>& ArrowFrames(const char* art_folder) {
  static const std::vector<Shown> frames = [art_folder] {
    std::string keys = "Enter | Enter | Down Down Enter |";
    for (int round = 0; round < 4; ++round) {
      for (const char* key : {"Right", "Down", "Left", "Up"}) {
        for (int i = 0; i < (key[0] == 'R' || key[0] == 'L' ? 15 : 10); ++i) keys += std::string(" ") + key + " |";
      }
    }
    std::string error;
    FrameRecorder host(*platform::ParseKeyScript(keys, error));
    platform::SetFileFolders({art_folder});
    platform::RunProgram(host, MinefieldProgram);
    platform::SetFileFolders({"."});
    if (host.frames.size() < 203) throw std::runtime_error("the game did not take the arrows");
    return std::vector<Shown>(host.frames.end() - 201, host.frames.end());
  }();
  return frames;
}

}  // namespace bench
