// The page's host: frames to the canvas or the text screen, waiting for the
// page's key events without holding the browser, the local clock.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/web/canvas_scaler.h"
#include "hosts/web/pointing_api.h"
#include "pc/cp866.h"
#include "pc/vga_palette.h"
#include "session/texts.h"

// The page's side, in page.js.
// clang-format off
// Rows first to last - 1 of the canvas's pixels (bytes long, width pixels
// a row) are new: a frame shown, or (show 0) the same frame painted again
// on a canvas that was laid out anew.
EM_JS(void, page_show_canvas, (const uint32_t* rgba, int bytes, int width, int first, int last, int show), {
  MinefieldPage.showCanvas(HEAPU8.subarray(rgba, rgba + bytes), width, first, last, show !== 0);
});
EM_JS(void, page_show_text, (const char* html), { MinefieldPage.showText(UTF8ToString(html)); });
// Sleeps until a key arrives or, when timeout is not negative, that many
// milliseconds have passed; the browser runs meanwhile.
EM_JS(void, page_wait, (int timeout), {
  return Asyncify.handleSleep(function(wakeUp) { MinefieldPage.sleep(wakeUp, timeout); });
});
EM_JS(uint32_t, page_clock, (), {
  var now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});
EM_JS(void, page_standard_output, (const char* text), { MinefieldPage.standardOutput(UTF8ToString(text)); });
EM_JS(void, page_replay_dry, (double looks, const char* played), { MinefieldPage.replayDry(looks, UTF8ToString(played)); });
EM_JS(void, page_dump, (const char* report, const uint8_t* pixels, int bytes, const char* console), {
  MinefieldPage.dump(UTF8ToString(report), HEAPU8.subarray(pixels, pixels + bytes), UTF8ToString(console));
});
EM_JS(void, page_finished, (int status, int no_graphics), { MinefieldPage.finished(status, no_graphics !== 0); });
EM_JS(void, page_watch_done, (), { MinefieldPage.watchDone(); });
EM_JS(void, page_announce, (const char* text), { MinefieldPage.announce(UTF8ToString(text)); });
EM_JS(void, page_end_words, (const char* text), { MinefieldPage.endWords(UTF8ToString(text)); });
EM_JS(void, page_playing, (int watching), { MinefieldPage.playing(watching !== 0); });
// clang-format on

namespace platform::web {

namespace {

// How long a KeyPressed that found no key the last time waits before it
// answers; a key ends the wait at once. The game's polling loops do
// nothing else, so the page sleeps nearly all the time.
constexpr int kPollMilliseconds = 100;

bool KeyWaiting() { return KeysInBuffer() > 0 || BreakPending(); }

// The colour numbers on the canvas, and for a canvas of the screen's own
// size its pixels: only the rows that changed since the last frame are
// made again and handed to the canvas (an arrow key changes two cells'
// rows). A scaled canvas's pixels are made from the colour numbers.
uint32_t canvas_rgba[kScreenHeight * kScreenWidth];
bool canvas_rgba_made = false;  // every row of canvas_rgba is current
uint8_t canvas_pixels[kScreenHeight][kScreenWidth];
bool canvas_filled = false;
const Palette* canvas_palette = &kPalettes[0];

// The palette's colours as the canvas's pixels, for each colour number.
uint32_t canvas_colours[256];
bool canvas_colours_made = false;

void MakeCanvasColours() {
  for (unsigned c = 0; c < 256; ++c) {
    const uint32_t rgb = PaletteColour(*canvas_palette, c);
    // ImageData's bytes are R, G, B, A in memory order.
    canvas_colours[c] = 0xFF000000U | (rgb & 0xFFU) << 16 | (rgb & 0xFF00U) | (rgb >> 16 & 0xFFU);
  }
  canvas_colours_made = true;
}

// The page's picture box: the frame itself, or scaled to the box.
CanvasScaler canvas_scaler(kScreenWidth, kScreenHeight);

// The frame's rows first to last - 1 to the canvas, as the canvas's rows
// they reach.
void Present(int first, int last, bool show) {
  if (!canvas_colours_made) MakeCanvasColours();
  if (!canvas_scaler.smooth()) {
    // Rows the scaled canvas took in the meantime are made here too.
    if (!canvas_rgba_made) {
      first = 0;
      last = kScreenHeight;
      canvas_rgba_made = true;
    }
    if (last > first) {
      ToCanvasColours(&canvas_pixels[first][0], static_cast<size_t>(last - first) * kScreenWidth, canvas_colours,
                      &canvas_rgba[first * kScreenWidth]);
    }
    page_show_canvas(canvas_rgba, static_cast<int>(sizeof canvas_rgba), kScreenWidth, first, last, show ? 1 : 0);
    return;
  }
  canvas_rgba_made = false;
  const auto [top, bottom] = canvas_scaler.Scale(&canvas_pixels[0][0], canvas_colours, first, last);
  const int bytes = canvas_scaler.width() * canvas_scaler.height() * static_cast<int>(sizeof(uint32_t));
  page_show_canvas(canvas_scaler.pixels(), bytes, canvas_scaler.width(), top, bottom, show ? 1 : 0);
}

void ShowPixels(const uint8_t (&pixels)[kScreenHeight][kScreenWidth]) {
  int first = 0;
  int last = kScreenHeight;
  if (canvas_filled) {
    while (first < last && std::memcmp(pixels[first], canvas_pixels[first], kScreenWidth) == 0) ++first;
    while (last > first && std::memcmp(pixels[last - 1], canvas_pixels[last - 1], kScreenWidth) == 0) --last;
  }
  canvas_filled = true;
  for (int y = first; y < last; ++y) std::memcpy(canvas_pixels[y], pixels[y], kScreenWidth);
  Present(first, last, true);
}

void AppendEscaped(std::string& html, uint8_t byte) {
  switch (byte) {
    case '<':
      html += "&lt;";
      break;
    case '>':
      html += "&gt;";
      break;
    case '&':
      html += "&amp;";
      break;
    default:
      html += Cp866ToUtf8(byte);
  }
}

// The text screen as HTML: runs of one attribute in one element, its
// classes naming the foreground (f0..f15) and background (b0..b7) colours;
// the cursor's cell in an element of its own.
std::string TextScreenHtml(const TextScreen& text) {
  std::string html;
  html.reserve(kTextRows * kTextColumns * 3);
  for (int row = 0; row < kTextRows; ++row) {
    int open_attr = -1;
    for (int col = 0; col < kTextColumns; ++col) {
      const TextCell& cell = text.cells[row][col];
      const bool cursor = row == text.cursor_row && col == text.cursor_col;
      if (cell.attr != open_attr || cursor) {
        if (open_attr >= 0) html += "</span>";
        html += "<span class=\"f" + std::to_string(cell.attr & 0x0F) + " b" + std::to_string(cell.attr >> 4 & 0x07) +
                (cursor ? " cursor\">" : "\">");
        open_attr = cell.attr;
      }
      AppendEscaped(html, cell.ch);
      if (cursor) {
        html += "</span>";
        open_attr = -1;
      }
    }
    if (open_attr >= 0) html += "</span>";
    html += '\n';
  }
  return html;
}

void Dump(const ProgramEnd& end, const Frame& frame) {
  const std::string report = ReportText(end, frame.pixels != nullptr, frame.colour);
  const std::string console = ConsoleText(*frame.text);
  page_dump(report.c_str(), &(*frame.screen_memory)[0][0], static_cast<int>(sizeof *frame.screen_memory),
            console.c_str());
}

}  // namespace

void SetCanvasPalette(const Palette& palette) {
  canvas_palette = &palette;
  MakeCanvasColours();
  canvas_rgba_made = false;
  if (!canvas_filled) return;
  Present(0, kScreenHeight, true);
}

void SetCanvasSize(int width, int height, int up) {
  canvas_scaler.Resize(width, height, up);
  if (canvas_filled) Present(0, kScreenHeight, false);
}

void ShowInPage(const Frame& frame) {
  if (frame.pixels != nullptr) {
    ShowPixels(*frame.pixels);
  } else {
    page_show_text(TextScreenHtml(*frame.text).c_str());
  }
}

namespace {
int hosts_running = 0;
bool watching = false;
}  // namespace

bool WebHost::Running() { return hosts_running > 0; }

bool WebHost::Watching() { return watching; }

WebHost::~WebHost() {
  --hosts_running;
  watching = false;
}

WebHost::WebHost(PageRun run)
    : run_(std::move(run)), player_(std::move(run_.session), run_.seed), start_(std::chrono::steady_clock::now()) {
  ++hosts_running;
  replaying_ = run_.play == PageRun::Play::Link;
  watching = run_.play == PageRun::Play::Watch && !player_.done();
  if (watching) player_.PaceByWallClock(1);
  if (run_.play != PageRun::Play::Nothing) page_playing(run_.play == PageRun::Play::Watch ? 1 : 0);
}

bool WebHost::OpenScreen() { return run_.graphics; }

void WebHost::CloseScreen() { shown_.pixels = nullptr; }

void WebHost::ShowFrame(const Frame& frame) {
  // What the program waits on now: the screens it points to stay current.
  shown_ = frame;
  // A replay runs at once: only where it stops is shown.
  if (replaying_) return;
  Show(frame);
}

void WebHost::Show(const Frame& frame) {
  // Read before it is shown: the page's zoom takes in the end's message.
  const std::vector<std::string> said = words_.Update(CurrentMarks(), frame);
  NoteEndMessage(words_.message_shown());
  const std::optional<std::string> end = end_words_.Update(words_, look_ms_);
  ShowInPage(frame);
  shown_since_dump_ = true;
  for (const std::string& line : said) page_announce(line.c_str());
  // After the game's own message, which it puts in words.
  if (end) page_end_words(end->c_str());
}

uint64_t WebHost::SinceStart() const {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

void WebHost::ReplayRanDry() {
  replaying_ = false;
  if (run_.dump) Dump({0, true}, shown_);
  // Where the link stands is read as one frame.
  Show(shown_);
  page_replay_dry(static_cast<double>(player_.looks_in_all()), run_.played.c_str());
}

bool WebHost::WaitForKeys(KeyWait how) {
  // On the headless host's rules: a burst at every look, whose keys a poll
  // never finds; dry at a ReadKey or at a second poll that finds nothing.
  // Each look's moment: a link's keys all come at once, where the page
  // runs them; a watched session's at their moments in it, which its pace
  // keeps on the page's clock from the same start.
  look_ms_ = SinceStart();
  if (replaying_) {
    if (player_.Look() || how == KeyWait::Poll) return false;
    ReplayRanDry();
  }
  // A watched session's look waits for its moment. Keys the player types
  // meanwhile are not delivered (minefield_key asks Watching()); a break is.
  if (watching) {
    while (const int ms = player_.MillisecondsToLook()) page_wait(ms);
    player_.Look();
    if (player_.last_look() != nullptr) look_ms_ = player_.last_look()->end_ms;
    if (player_.done()) {
      watching = false;
      page_watch_done();
    }
    return how == KeyWait::Block && KeyWaiting();
  }
  if (KeyWaiting()) return true;
  // A press's keys that the buffer had no room for go in now.
  if (BeginPointerLook(how)) {
    EndPointerLook();
    return how == KeyWait::Block;
  }
  // No key can have come in while the program ran: a first look finds
  // nothing, and a drain of waiting keys ends at once.
  if (how == KeyWait::Poll) {
    EndPointerLook();
    return false;
  }
  // The program waits: where the runner, out of keys, stops. The outputs
  // are put there each time the screens may have changed.
  if (run_.dump && shown_since_dump_) Dump({0, true}, shown_);
  shown_since_dump_ = false;
  // A program that polls again with nothing drawn since waits for a key:
  // the page sleeps until one comes.
  page_wait(how == KeyWait::Block || how == KeyWait::Idle ? -1 : kPollMilliseconds);
  look_ms_ = SinceStart();
  EndPointerLook();
  // As in the window: keys that came during a poll are there for the next
  // test, and this one found none.
  return how == KeyWait::Block && KeyWaiting();
}

// A replay link's session keeps the runner's clock to its end, so that keys
// typed after the link's run out go on as further bursts would.
// A watched session's readings come first, as in the window.
uint32_t WebHost::ClockHundredths() {
  if (run_.play == PageRun::Play::Link) return player_.ClockHundredths();
  if (const std::optional<uint32_t> reading = player_.RecordedReading()) return *reading;
  return page_clock();
}

void WebHost::WriteStandardOutput(std::string_view text) { page_standard_output(std::string(text).c_str()); }

// What the text screen holds last (the closing screen, a "^C", the
// graphics error line) is what the page shows, as the window host leaves
// it in the terminal.
void WebHost::Finish(const ProgramEnd& end, const Frame& last) {
  replaying_ = false;
  if (run_.dump) Dump(end, last);
  ShowInPage({nullptr, last.text});
  page_finished(end.status, run_.graphics ? 0 : 1);
}

}  // namespace platform::web
