// Placeholder until the window layer creates SDL windows: no window has one yet.
#include "platform/win32/WinSdlWindow.h"

SDL_Window* PavoSdlWindowOf(HWND)
{
    return nullptr;
}

HWND PavoWindowOfSdlId(uint32_t)
{
    return nullptr;
}
