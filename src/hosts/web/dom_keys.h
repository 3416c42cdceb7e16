#pragma once
// The page's key events named by their place (KeyboardEvent.code), for the
// shared key table.
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/keymap.h"

namespace platform::web {

// KeyboardEvent's modifier state, as page.js packs it (from constants.js,
// which tools/page_constants writes from this header).
enum DomModifier : uint32_t {
  kDomCtrl = 1,
  kDomAlt = 2,
  kDomShift = 4,
  kDomMeta = 8,
  kDomNumLock = 16,
  kDomRepeat = 32,
  kDomAltGraph = 64,
};

struct DomKeyResult {
  KeyMeaning meaning = KeyMeaning::Nothing;
  // The browser's default action is to be stopped: the game takes the key.
  bool taken = false;
};

// One keydown: its code (the key's place), its key (the character the
// layout gives it, or a name such as "ArrowUp") and the modifiers.
DomKeyResult TranslateDomKey(std::string_view code, std::string_view key, uint32_t modifiers, std::vector<PcKey>& keys);

}  // namespace platform::web
