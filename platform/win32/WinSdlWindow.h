// What the display stand-in needs of the window layer: the SDL window behind a window handle,
// so frames can be presented into it.  Only the platform layer uses this.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win32/WinTypes.h"

struct SDL_Window;

// The SDL window of a shown top-level window, or null (headless, never shown, or destroyed).
// The window layer creates it on the first ShowWindow, at the client area's place and size, and
// destroys it with the window.
SDL_Window* PavoSdlWindowOf(HWND hwnd);
// The window handle whose SDL window has this SDL window id, or null.
HWND PavoWindowOfSdlId(uint32_t sdlWindowId);
// Called on the window's thread just before an SDL window is destroyed (with DestroyWindow), so
// that whatever was made on it (a renderer) is let go first.
using PavoSdlWindowDestroyed = std::function<void(HWND hwnd, SDL_Window* window)>;
void PavoAddSdlWindowDestroyedListener(PavoSdlWindowDestroyed listener);
