#pragma once
// The keyboard: a queue of keys as the PC's buffer holds them (a character
// code and a scan code), and the Ctrl-Break flag.
#include <cstddef>
#include <cstdint>

// Waits for a key; its character code, or 0 for a key without one, whose
// scan code the next call returns at once.
uint8_t ReadKey();
// True while a key, a kept scan code or a Ctrl-Break waits; takes nothing.
bool KeyPressed();

namespace platform {
void ResetKeyboard();
// Host side: a key arrives. ch 0 marks an extended key with its scan code.
void PushKey(uint8_t ch, uint8_t scan);
// Host side: one byte alone, even a 0, with no scan code after it.
void PushByte(uint8_t byte);
// Host side: Ctrl-Break, noted at once; safe to call from a signal handler.
void NoteBreak();
// Keys in the buffer, a kept scan code not counted.
size_t KeysInBuffer();
bool BreakPending();
// A noted Ctrl-Break takes effect: the buffer is emptied, "^C" and a line
// break go to the console, and the program ends with status 255.
void ActOnBreak();
}  // namespace platform
