// Mouse cursors and the cursor position.
//
// LoadCursor gives the system cursors (SDL's); CreateCursor makes a cursor from monochrome AND
// and XOR planes by the documented truth table: AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 0
// transparent, AND 1 XOR 1 the inverted screen, which SDL cannot show, so it is black.  SetCursor
// is traced; NULL hides the cursor, and ShowCursor's display counter shows it at 0 or more.
// SetCursorPos warps the pointer and queues the WM_MOUSEMOVE Windows would, so a relative move
// sees its own result at once.  GetCursorPos, GetCursor and ScreenToClient may be called from any
// thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/WinTypes.h"

#define PAVO_MAKEINTRESOURCEA(id) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define PAVO_MAKEINTRESOURCEW(id) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define MAKEINTRESOURCEA(id) PAVO_MAKEINTRESOURCEA(id)
#define MAKEINTRESOURCEW(id) PAVO_MAKEINTRESOURCEW(id)
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// The system cursors, as resource numbers (pass with MAKEINTRESOURCE, or as these macros do).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// instance null: a system cursor (the same handle every time); anything else names a cursor
// resource of the program, which has none (null, ERROR_RESOURCE_NAME_NOT_FOUND).
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// The program carries no icon resources: IDI_APPLICATION (instance null) gives the system's icon
// handle, anything else null.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// Planes of (width + 15) / 16 * 2 bytes per row, most significant bit leftmost.
HCURSOR CreateCursor(HINSTANCE instance, int xHotSpot, int yHotSpot, int width, int height,
                     const void* andPlane, const void* xorPlane);
// System cursors are not destroyed (TRUE, as documented for shared cursors).
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Returns the new display count.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// Test view of a cursor: its pixels as 0xAARRGGBB (transparent 0, black 0xFF000000, white
// 0xFFFFFFFF), the image handed to SDL, and its hot spot; false for an unknown handle or a system
// cursor.
struct PavoCursorImage
{
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};
bool PavoGetCursorImage(HCURSOR cursor, PavoCursorImage* image);
// Test view: whether the pointer is shown (a cursor is set and the display count is 0 or more).
bool PavoCursorVisible();
