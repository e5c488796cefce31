// Test controls of the display stand-in, read from the environment (all optional; unset changes
// nothing):
//   PAVO_DDRAW_FAIL=<call>:<DDERR_name>[*count][,...]   the call answers that error; with *count
//       only its next count calls do.  Calls: DirectDrawCreate (both create functions),
//       SetCooperativeLevel, SetDisplayMode, CreateSurface, Lock, Blt, Flip, and the 3-D
//       device's CreateDevice and DrawPrimitive.
//   PAVO_DDRAW_PRIMARY=555|bgr   a 16-bit primary gets 5-5-5 masks; bgr swaps the red and blue
//       masks of the primary (16 or 32 bits).
//   PAVO_DDRAW_VIDMEM=<megabytes>   the video-memory budget (default 256).
// A malformed entry is refused with one stderr line naming it and ignored.  PAVO_DDRAW_FAIL is
// read at the first call that may fail and again after PavoReloadDDrawControls (DDraw.h), which
// the tests' ScopedEnv calls when it changes a PAVO_DDRAW_* variable, so a test may set it between
// calls; the other two are read where they are used.  Internal to platform/ddraw.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/WinTypes.h"

namespace Pavo::DDraw {

enum class FailCall
{
    Create,
    CooperativeLevel,
    DisplayMode,
    CreateSurface,
    Lock,
    Blt,
    Flip,
    CreateDevice,
    DrawPrimitive,
};

// The injected failure of this call, or S_OK (consumes one of a counted entry).
HRESULT InjectedFailure(FailCall call);

enum class PrimaryMasks
{
    Normal,
    Rgb555,
    Bgr,
};
PrimaryMasks PrimaryMaskControl();

uint64_t VideoMemoryBudget();

// The DDERR_* (or other DirectX) value of a name, or S_OK when unknown.
HRESULT DirectDrawErrorByName(const std::string& name);

} // namespace Pavo::DDraw
