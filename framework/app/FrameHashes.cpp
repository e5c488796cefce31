// PAVO_FRAME_HASHES=file: every 10 updates the dirty widgets are drawn and a hash of the draw
// surface is appended to the file ("<update count> <hash>"), so whole-program tests compare runs
// frame by frame. The hash is taken before the present, which is where the software cursor (moved
// by its own thread) goes on; forcing the draw at the update keeps it independent of when the
// loop happened to present.
#include "framework/app/PavoAppBase.h"

#include "framework/images/DDImage.h"
#include "framework/widgets/WidgetManager.h"

#include <cstdio>
#include <cstdlib>

namespace Pavo {

namespace {

constexpr int32_t kFrameHashEvery = 10;

// FNV-1a, 64 bits.
uint64_t HashBytes(uint64_t hash, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

} // namespace

void PavoAppBase::RecordFrameHash()
{
    static const char* path = std::getenv("PAVO_FRAME_HASHES");
    if (!path || !*path || mUpdateCount % kFrameHashEvery != 0 || !mWidgetManager)
        return;
    auto* screen = dynamic_cast<DDImage*>(mWidgetManager->mScreenImage);
    if (!screen)
        return;
    mDrawing = true;
    mWidgetManager->DrawScreen();
    mDrawing = false;
    uint64_t hash = 0xCBF29CE484222325ull;
    if (!screen->LockDrawSurface())
        return;
    const DDSURFACEDESC& desc = screen->mLockedSurfaceDesc;
    const size_t rowBytes = static_cast<size_t>(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        hash = HashBytes(hash, static_cast<const uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch,
                         rowBytes);
    screen->UnlockDrawSurface();
    if (FILE* file = std::fopen(path, mFrameHashesStarted ? "a" : "w")) {
        mFrameHashesStarted = true;
        std::fprintf(file, "%d %016llx\n", static_cast<int>(mUpdateCount), static_cast<unsigned long long>(hash));
        std::fclose(file);
    }
}

} // namespace Pavo
