#pragma once
// The keyboard: a queue of keys as the PC's buffer holds them (a character
// code and a scan code). Hosts fill it through host.h.
#include <cstdint>

// Waits for a key; its character code, or 0 for a key without one, whose
// scan code the next call returns at once.
uint8_t ReadKey();
// True while a key, a kept scan code or a Ctrl-Break waits; takes nothing.
bool KeyPressed();

namespace platform {
void ResetKeyboard();
// Empties the buffer and forgets a kept scan code, as a Ctrl-Break does.
void DropWaitingKeys();
}  // namespace platform
