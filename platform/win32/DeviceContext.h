// The object behind every HDC: a window or screen DC (no pixels of its own), a DC over a
// surface's pixels, or a memory DC.  Internal to the platform layer; the GDI calls keep their
// state here so text drawn through any DC behaves the same.
#pragma once

#include <memory>

#include "platform/win32/Handles.h"
#include "platform/win32/WinSurfaceDC.h"
#include "platform/win32/WinTypes.h"

namespace Pavo::Platform {

struct DeviceContext : KernelObject
{
    PavoDCTarget target;     // pixels drawn into; bits null for a window or screen DC
    HWND window = nullptr;   // the window of a window DC (null: the screen, a surface or memory)

    // GDI state, owned by the GDI calls that set it.
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;      // selected into a memory DC
    COLORREF textColor = 0;        // black
    int backgroundMode = 2;        // OPAQUE
    int graphicsMode = 1;          // GM_COMPATIBLE
    float transform[6] = {1, 0, 0, 1, 0, 0}; // eM11, eM12, eM21, eM22, eDx, eDy
    bool hasClip = false;
    RECT clip = {0, 0, 0, 0};
};

// A new DC registered as a handle.
HDC AddDeviceContext(std::shared_ptr<DeviceContext> dc);
// The DC behind a handle, or null for an unknown handle.
std::shared_ptr<DeviceContext> FindDeviceContext(HDC dc);

} // namespace Pavo::Platform
