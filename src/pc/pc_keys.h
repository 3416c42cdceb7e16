#pragma once
// The PC's key bytes as ReadKey delivers them: the character codes the game
// acts on, and the scan codes that follow the 0 of a key without a
// character. The game compares one byte at a time, so "H", "P", "K" and "M"
// are the arrows' scan codes too.
#include <cstdint>

namespace pc {

// Character codes.
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kCtrlEnter = 10;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kSpace = 32;
inline constexpr uint8_t kCtrlBackspace = 127;

// Scan codes: of the arrows (which are also "H", "P", "K", "M") ...
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
// ... and of every other key the key-script words and the key maps name.
inline constexpr uint8_t kScanEsc = 1;
inline constexpr uint8_t kScanBackspace = 14;
inline constexpr uint8_t kScanTab = 15;
inline constexpr uint8_t kScanEnter = 28;
inline constexpr uint8_t kScanSpace = 57;
inline constexpr uint8_t kScanLeftBracket = 26;
inline constexpr uint8_t kScanRightBracket = 27;
inline constexpr uint8_t kScanBackslash = 43;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;
inline constexpr uint8_t kF1 = 59;       // F1..F10 are 59..68
inline constexpr uint8_t kShiftF1 = 84;  // 84..93
inline constexpr uint8_t kCtrlF1 = 94;   // 94..103
inline constexpr uint8_t kAltF1 = 104;   // 104..113
inline constexpr uint8_t kCtrlLeft = 115;
inline constexpr uint8_t kCtrlRight = 116;
inline constexpr uint8_t kCtrlEnd = 117;
inline constexpr uint8_t kCtrlPgDn = 118;
inline constexpr uint8_t kCtrlHome = 119;
inline constexpr uint8_t kCtrlPgUp = 132;

// The scan codes of the letter keys, a to z.
inline constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace pc
