// The SDL message box behind MessageBoxA/W with a display.  Internal to the platform layer.
#pragma once

#include <string>

#include "platform/win32/WinTypes.h"

struct SDL_Window;

// Shows the box (UTF-8 texts) with the buttons of the MB_* type, the default button (MB_DEFBUTTONn)
// answering the Return key; parent may be null.  Returns the ID* answer, 0 when no box could be
// shown or it was closed without a button.
int PavoShowSdlMessageBox(SDL_Window* parent, const std::string& text, const std::string& caption, UINT type);
