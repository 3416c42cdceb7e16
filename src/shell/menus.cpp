// The main menu, the level menu and the help page.
#include "shell/menus.h"

#include "dos/console.h"
#include "dos/keyboard.h"
#include "dos/marks.h"
#include "dos/screen.h"
#include "minefield/game.h"
#include "pc/pc_keys.h"
#include "picture/picture.h"

int16_t MenuChoice = 1;
int16_t LevelChoice = 1;

const Level Levels[3] = {{8, 8, 10}, {16, 16, 40}, {30, 16, 99}};

// The entry frames, the same in both menus; their tops are 55 and then 60
// pixels apart.
static const int16_t EntryFrames[3][4] = {{230, 120, 410, 150}, {230, 175, 410, 205}, {230, 235, 410, 265}};

static void DrawEntryFrame(int16_t entry) {
  const int16_t* f = EntryFrames[entry - 1];
  Rectangle(f[0], f[1], f[2], f[3]);
}

void DrawMenuFrames(int16_t choice) {
  SetColor(2);
  for (int16_t entry = 1; entry <= 3; ++entry) DrawEntryFrame(entry);
  SetColor(4);
  DrawEntryFrame(choice);
}

// The steps both menus share: the panel, the picture, entry 1 marked, and
// keys until Enter or Esc. Returns the key that ended the menu (Enter or Esc).
static uint8_t RunMenu(const char* picture, int16_t& choice) {
  // Lent to a host that points at entries; nothing here reads it.
  const platform::MenuMarks marks(choice);
  SetColor(2);
  for (int16_t x = 123; x <= 520; ++x) Line(x, 80, x, 320);
  DrawPicture(200, 100, picture, 0);
  choice = 1;
  // Only entry 1's red frame at first: the green ones come with the first
  // key that is not Enter.
  SetColor(4);
  DrawEntryFrame(1);
  for (;;) {
    const uint8_t key = ReadKey();
    if (key == pc::kUp) {
      choice = static_cast<int16_t>(choice - 1);
      if (choice == 0) choice = 3;
    } else if (key == pc::kDown) {
      choice = static_cast<int16_t>(choice + 1);
      if (choice == 4) choice = 1;
    } else if (key == pc::kEnter) {
      return key;  // without a redraw
    }
    DrawMenuFrames(choice);
    if (key == pc::kEsc) return key;
  }
}

// Enter and Esc both confirm the marked entry.
void MainMenu() { RunMenu("menu.vlk", MenuChoice); }

void LevelMenu() {
  if (RunMenu("menu2.vlk", LevelChoice) != pc::kEnter) return;  // Esc: back without a game
  ClearDevice();
  TileBackdrop();
  const Level& level = Levels[LevelChoice - 1];
  PlayGame(level.cols, level.rows, level.mines);
  ClearDevice();
}

// The key that ends the page is left for the main menu to read.
void ShowHelpPage() {
  ClrScr();
  ClearDevice();
  DrawPicture(0, 100, "help.vlk", 0);
  while (!KeyPressed()) {
  }
  ClearDevice();
}
