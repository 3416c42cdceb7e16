// Apart from the rest of the host: the X11 headers name a type Window, as
// the game's console names a procedure.
#include "hosts/sdl/display.h"

#include <SDL_syswm.h>

namespace platform::sdl {

int DisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  return ConnectionNumber(info.info.x11.display);
#else
  return -1;
#endif
}

}  // namespace platform::sdl
