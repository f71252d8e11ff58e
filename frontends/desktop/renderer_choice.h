// Which SDL renderer draws the window: the one that costs least CPU on this display.
#pragma once

#include <SDL.h>

#include "desktop/sdl_handles.h"

namespace desktop {

// A GPU renderer where there is a GPU; SDL's software renderer straight into an X11 shared
// image where OpenGL would itself be drawn on the CPU (no GPU, a virtual X server, a VM):
// there, emulated OpenGL costs ten times as much. SDL_RENDER_DRIVER, when set, decides.
RendererHandle makeRenderer(SDL_Window* window);

} // namespace desktop
