// Device contexts over memory pixels.  The display stand-in hands one out for a surface's
// GetDC; the GDI text calls draw into whatever pixels the DC names.  The DC does not own the
// pixels: whoever made it keeps them alive and deletes the DC first.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

struct PavoDCTarget
{
    void* bits = nullptr;   // top-left pixel
    int pitch = 0;          // bytes from one row to the next
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;   // 8 (palette indices), 16 or 32
    uint32_t redMask = 0;   // channel masks of 16- and 32-bit pixels
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

// A new DC over the target's pixels; never null.
HDC PavoCreateSurfaceDC(const PavoDCTarget& target);
// Forgets the DC; false when it was not a DC over pixels.
bool PavoDeleteSurfaceDC(HDC dc);
// The pixels behind any DC (bits null for a window or screen DC); false for an unknown handle.
bool PavoGetSurfaceDCTarget(HDC dc, PavoDCTarget* target);
