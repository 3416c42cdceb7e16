#pragma once
// The main menu, the level menu and the help page.
#include <cstdint>

// The marked entry of each menu, 1..3 from the top.
extern int16_t MenuChoice;
extern int16_t LevelChoice;

struct Level {
  int16_t cols;
  int16_t rows;
  int16_t mines;
};
// One level for each entry of the level menu.
extern const Level Levels[3];

void DrawMenuFrames(int16_t choice);
void MainMenu();
void LevelMenu();
void ShowHelpPage();
