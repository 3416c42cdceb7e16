// Writes what the page's script and style sheet share with the game's
// module, from the C++ headers that define it: constants.js (the screen's
// and text screen's sizes, minefield_run's flags, minefield_key's answer,
// the key events' modifier bits, the pad's actions and map, the palettes)
// and colours.css (the text screen's colour
// classes in the VGA colours). Run at build time for the page.
//   page_constants CONSTANTS.js COLOURS.css
#include <cstdint>
#include <cstdio>
#include <string>

#include "dos/host.h"
#include "hosts/palettes.h"
#include "hosts/pointing.h"
#include "hosts/web/dom_keys.h"
#include "hosts/web/page_api.h"
#include "pc/vga_palette.h"

namespace {

std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
  return text;
}

// A text for a single-quoted JavaScript string.
std::string Quoted(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\'' || *c == '\\') out += '\\';
    out += *c;
  }
  return out;
}

std::string ConstantsJs() {
  using namespace platform;
  using namespace platform::web;
  std::string js =
      "// Made at build time by tools/page_constants from the game's headers:\n"
      "// what page.js shares with the module.\n"
      "'use strict';\n\n"
      "var MinefieldConstants = Object.freeze({\n";
  const auto add = [&js](const char* name, long value) {
    js += "  ";
    js += name;
    js += ": ";
    js += std::to_string(value);
    js += ",\n";
  };
  add("screenWidth", kScreenWidth);
  add("screenHeight", kScreenHeight);
  add("textColumns", kTextColumns);
  add("textRows", kTextRows);
  add("keyDelivered", kKeyDelivered);
  add("keyTaken", kKeyTaken);
  add("keyFullscreen", kKeyFullscreen);
  add("domCtrl", kDomCtrl);
  add("domAlt", kDomAlt);
  add("domShift", kDomShift);
  add("domMeta", kDomMeta);
  add("domNumLock", kDomNumLock);
  add("domRepeat", kDomRepeat);
  add("domAltGraph", kDomAltGraph);
  js += "  vgaPalette: Object.freeze([";
  for (int i = 0; i < 16; ++i) {
    js += i == 0 ? "'" : ", '";
    js += Hex(platform::kVgaPalette[i]);
    js += "'";
  }
  js += "]),\n";
  // A gamepad's actions by minefield_pad's numbers, and the map the page
  // lists with its keys.
  js += "  padActions: Object.freeze({";
  const char* actions[] = {"up", "down", "left", "right", "open", "flag", "dealAgain", "back"};
  static_assert(static_cast<int>(PadAction::Back) == 7);
  for (int i = 0; i < 8; ++i) js += std::string(i == 0 ? "" : ", ") + actions[i] + ": " + std::to_string(i);
  js += "}),\n  padControls: Object.freeze([";
  for (const PadControl& control : kPadControls) {
    js += "\n    ['" + std::string(control.control) + "', '" + Quoted(control.does) + "'],";
  }
  js += "\n  ]),\n  palettes: Object.freeze([";
  for (const Palette& palette : kPalettes) {
    js += "\n    { name: '" + std::string(palette.name) + "', what: '" + Quoted(palette.what) + "', colours: [";
    for (int i = 0; i < 16; ++i) js += (i == 0 ? "'" : ", '") + Hex(palette.colours[i]) + "'";
    js += "] },";
  }
  js += "\n  ]),\n});\n";
  return js;
}

std::string ColoursCss() {
  std::string css =
      "/* Made at build time by tools/page_constants from the game's VGA colours:\n"
      "   the text screen's foregrounds 0..15 and backgrounds 0..7. */\n";
  // The text screen's backgrounds are the first 8 colours (a cell's blink
  // bit is not a colour).
  const auto add = [&css](const char* kind, int colour, const char* property) {
    css += kind;
    css += std::to_string(colour);
    css += " { ";
    css += property;
    css += ": ";
    css += Hex(platform::kVgaPalette[colour]);
    css += " }\n";
  };
  for (int i = 0; i < 16; ++i) add(".f", i, "color");
  for (int i = 0; i < 8; ++i) add(".b", i, "background");
  return css;
}

bool Write(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "page_constants: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: page_constants CONSTANTS.js COLOURS.css\n");
    return 2;
  }
  return Write(argv[1], ConstantsJs()) && Write(argv[2], ColoursCss()) ? 0 : 1;
}
