// The whole program: start-up, the splash, the menus in turn, the closing screen.
#include "shell/program.h"

#include "dos/console.h"
#include "dos/ending.h"
#include "dos/keyboard.h"
#include "dos/screen.h"
#include "minefield/game.h"
#include "picture/picture.h"
#include "shell/closing_lines.h"
#include "shell/menus.h"

// What InitGraph writes back is dropped and the outcome is not examined: a
// screen that did not open shows at the first drawing operation.
static void StartGraphics(int16_t driver, int16_t mode) {
  int16_t graph_driver = driver;
  int16_t graph_mode = mode;
  InitGraph(graph_driver, graph_mode, "");
}

static void ShowSplash() {
  TileBackdrop();
  DrawPicture(123, 60, "kelvarn.vlk", 0);
  while (!KeyPressed()) {
  }
  // Every key typed during the splash is thrown away, both bytes of an
  // extended key included.
  while (KeyPressed()) ReadKey();
  // Tiles over the logo; columns 0, 1, 14 and 15 and the top row stay.
  for (int16_t i = 2; i <= 13; ++i) {
    for (int16_t j = 1; j <= 11; ++j) {
      DrawPicture(static_cast<int16_t>(40 * i), static_cast<int16_t>(40 * j), "bomb.vlk", 0);
    }
  }
  Window(1, 1, 10, 1);
}

static void ShowClosingScreen() {
  CloseGraph();
  TextColor(14);
  Window(1, 1, 80, 20);
  ClrScr();
  GotoXY(1, 3);
  WriteLineBreak();
  for (const Cp866Line& line : ClosingLines) {
    WriteString(line);
    WriteLineBreak();
  }
  // The key is not read: it is still waiting when the program has ended.
  while (!KeyPressed()) {
  }
}

void MinefieldProgram() {
  StartGraphics(9, 2);
  ShowSplash();
  for (;;) {
    MainMenu();
    if (MenuChoice == 1) LevelMenu();
    if (MenuChoice == 3) break;
    if (MenuChoice == 2) ShowHelpPage();
  }
  ShowClosingScreen();
  Halt(0);
}
