// Input state shared by the SDL event translation, the keyboard calls and the cursor calls.
// Internal to the platform layer.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

struct SDL_Keysym;

namespace Pavo::Platform::Input {

// The state SDL events said (GetAsyncKeyState): keys by their message's virtual key and lParam,
// mouse buttons by their message.
void SetAsyncKey(int vk, bool down, LPARAM lParam);
void SetAsyncButton(UINT message, WPARAM wParam);
bool AsyncDown(int vk);

// A key of an SDL event as Windows reports it: virtual key, scan code (set 1) and extended bit;
// false for keys Windows has no virtual key for.
struct KeyCode
{
    int vk;
    int scan;
    bool extended;
};
bool KeyFromSdl(const SDL_Keysym& key, KeyCode* out);

// The cursor position on the virtual desktop, safe from any thread.
POINT CursorPosition();
void SetCursorPosition(POINT p);
// Brings SDL's cursor in line with SetCursor/ShowCursor calls made off the video thread.
void ApplyCursorIfChanged();

} // namespace Pavo::Platform::Input
