#pragma once
// The window's icon: the desktop's icon, compiled in from the art's source.
#include <SDL.h>

namespace platform::sdl {

// The icon as a surface, its pixels scaled up by a whole multiple (so a
// window manager that shrinks it still has detail to work with); null when
// SDL can't make the surface.
SDL_Surface* GameIcon();

}  // namespace platform::sdl
