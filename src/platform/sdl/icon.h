#pragma once
// The window's icon, made from the game's artwork.
#include <SDL.h>

#include <string>
#include <string_view>

namespace platform::sdl {

// The backdrop tile as a surface (the file's own colours), or null when
// the file is missing or isn't a 4-bit picture.
SDL_Surface* LoadPictureIcon(std::string_view name);
// The game's drawn icon, for when no picture can be had.
SDL_Surface* BuiltInIcon();

}  // namespace platform::sdl
