// PAVO_FRAME_HASHES=file: every 10 updates the dirty widgets are drawn and a hash of the draw
// surface is appended to the file ("<update count> <hash>"), so whole-program tests compare runs
// frame by frame. The hash is taken before the present, which is where the software cursor (moved
// by its own thread) goes on; forcing the draw at the update keeps it independent of when the
// loop happened to present.
#include "framework/app/PavoAppBase.h"

#include "framework/images/DDImage.h"
#include "framework/widgets/WidgetManager.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Pavo {

namespace {

constexpr int32_t kFrameHashEvery = 10;

// Eight bytes a step, each folded in by a rotate, an exclusive or and a multiply: the hash runs on
// every tenth frame of every whole-program test, under the sanitizers, where a byte-at-a-time loop
// took some 8% of a playback. Runs are compared with each other only, never with stored values.
uint64_t HashBytes(uint64_t hash, const uint8_t* bytes, size_t count)
{
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = (std::rotl(hash, 29) ^ word) * kMultiplier;
    }
    for (; i < count; ++i)
        hash = (std::rotl(hash, 29) ^ bytes[i]) * kMultiplier;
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
