// Showing the primary surface: the window's client area goes into its SDL window through a
// streaming texture in the surface's own layout; full screen is the SDL window made
// desktop-fullscreen with the mode as the renderer's logical size (SDL letterboxes, scales and
// maps pointer positions back).  A window without an SDL window (headless, never shown) shows
// nothing, but the frame is still kept for PAVO_FRAME_DUMP, which writes the last presented frame
// as PNG at exit.  Main thread only.  Internal to platform/ddraw.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw/BltKernels.h"
#include "platform/win32/WinTypes.h"

namespace Pavo::DDraw {

void ShowFullScreen(HWND hwnd, int width, int height);
void ShowWindowed(HWND hwnd);

// Presents `area` of the primary's pixels (desktop coordinates in a window; the whole surface in
// full screen).  Parts of the area off the surface show black.
void PresentFrame(HWND hwnd, const PixelView& primary, const RECT& area, bool fullScreen);

// Surfaces call this before their pixels (starting at `bits`) change other than by a blit or flip
// that presents, or go away: a kept frame still lying in them is copied out first.
void BeforeSurfaceChanges(const uint8_t* bits);
// How many kept frames were copied out of their surface (a test hook).
std::atomic<int>& KeptFrameCopies();

// The frame dump: the last presented frame, expanded to 0xFFRRGGBB.  False when none was kept.
bool LastFrame(std::vector<uint32_t>* argb, int* width, int* height);
// Writes the last frame as an 8-bit RGB PNG; false when there is none or the file cannot be written.
bool WriteLastFrame(const std::string& path);

} // namespace Pavo::DDraw
