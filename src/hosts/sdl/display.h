#pragma once
// The window's display connection, for waiting on it with poll.
#include <SDL.h>

namespace platform::sdl {
// The file descriptor of the window's X display connection; -1 for a
// window of another video driver.
int DisplayConnection(SDL_Window* window);
}  // namespace platform::sdl
