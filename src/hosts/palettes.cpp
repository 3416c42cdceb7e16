// Finding a palette by its name.
#include "hosts/palettes.h"

namespace platform {

const Palette* FindPalette(std::string_view name) {
  for (const Palette& palette : kPalettes) {
    if (name == palette.name) return &palette;
  }
  return nullptr;
}

}  // namespace platform
