// PAVO_FRAME_HASHES=file: every 10th update asks for a hash of its frame, and "<update count> <hash>"
// of the draw surface is appended to the file, so whole-program tests compare runs frame by frame.
//
// The hash of update N is that of the frame drawn for the state update N left, before any input of
// its step: live input comes whenever the window system hands it over, so a recording and its
// playback agree only on the state at the update. The loop ends its update phase right after such
// an update and hashes its own draw, before the developer overlays and the present (where the
// software cursor, moved by its own thread, goes on). When input (the message pump, a demo's
// commands), update N + 1 or the loop's end comes first (a display that is lost or idle, a
// fast-forward, refresh pacing's extra updates), the dirty widgets are drawn there and that is
// hashed: the same state the loop's draw would have seen, so a run's hashes do not depend on when
// the loop happened to draw.
//
// A playback ends its update phase after every 10th update whether hashes are asked for or not:
// its phases, its draw steps, and so the frames its input sees (F11 shots) and what the widgets step
// per drawn frame, are the same with hashes as without. Unwatched and unhashed, such a draw step
// draws only what an unwatched playback draws at any step (a frame taken soon, a widget stepped).
#include "framework/app/PavoAppBase.h"

#include "framework/images/DDImage.h"
#include "framework/widgets/WidgetManager.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Pavo {

namespace {

const char* FrameHashesPath()
{
    const char* path = std::getenv("PAVO_FRAME_HASHES");
    return path && *path ? path : nullptr;
}

// Eight lanes of eight bytes a step, each word folded into its lane by a rotate, an exclusive or
// and a multiply, the lanes folded together at the row's end: fewer lanes left the hash waiting on
// each lane's chain of multiplies, and it runs on every tenth frame of every whole-program test,
// under the sanitizers too. Runs are compared with each other only, never with stored values.
uint64_t HashBytes(uint64_t hash, const uint8_t* bytes, size_t count)
{
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    constexpr int kLanes = 8;
    auto fold = [](uint64_t h, uint64_t word) { return (std::rotl(h, 29) ^ word) * kMultiplier; };
    uint64_t lanes[kLanes];
    for (int k = 0; k < kLanes; ++k)
        lanes[k] = hash ^ static_cast<uint64_t>(k);
    size_t i = 0;
    for (; i + sizeof lanes <= count; i += sizeof lanes) {
        uint64_t words[kLanes];
        std::memcpy(words, bytes + i, sizeof words);
        for (int k = 0; k < kLanes; ++k)
            lanes[k] = fold(lanes[k], words[k]);
    }
    hash = lanes[0];
    for (int k = 1; k < kLanes; ++k)
        hash = fold(hash, lanes[k]);
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = fold(hash, word);
    }
    for (; i < count; ++i)
        hash = fold(hash, bytes[i]);
    return hash;
}

} // namespace

bool HashScreenSurface(DDImage& screen, uint64_t& hash)
{
    if (!screen.LockDrawSurface())
        return false;
    hash = 0xCBF29CE484222325ull;
    const DDSURFACEDESC& desc = screen.mLockedSurfaceDesc;
    const size_t rowBytes = static_cast<size_t>(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        hash = HashBytes(hash, static_cast<const uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch,
                         rowBytes);
    screen.UnlockDrawSurface();
    return true;
}

void PavoAppBase::RecordFrameHash()
{
    if (mUpdateCount % kFrameHashEvery == 0 && (mPlaying || FrameHashesPath())) {
        mFrameHashPending = mUpdateCount;
        mFrameHashDrawDue = true;
    }
}

void PavoAppBase::HashDrawnFrame()
{
    if (mFrameHashPending == 0)
        return;
    const int32_t update = mFrameHashPending;
    mFrameHashPending = 0;
    const char* path = FrameHashesPath();
    auto* screen = mWidgetManager ? dynamic_cast<DDImage*>(mWidgetManager->mScreenImage) : nullptr;
    uint64_t hash = 0;
    if (!path || !screen || !HashScreenSurface(*screen, hash))
        return;
    if (FILE* file = std::fopen(path, mFrameHashesStarted ? "a" : "w")) {
        mFrameHashesStarted = true;
        std::fprintf(file, "%d %016llx\n", static_cast<int>(update), static_cast<unsigned long long>(hash));
        std::fclose(file);
    }
}

bool PavoAppBase::FrameHashesAsked()
{
    return FrameHashesPath() != nullptr;
}

void PavoAppBase::FlushFrameHash()
{
    if (mFrameHashPending == 0)
        return;
    if (FramesUnwatched()) {
        // Like any unwatched draw step: the frame is owed unless something takes it.
        mDrawBeforeInput = true;
        const bool needed = UnwatchedDrawNeeded();
        mDrawBeforeInput = false;
        if (!needed) {
            mFrameHashPending = 0;
            mFrameOwed = true;
            return;
        }
    }
    DrawWidgetsUnpresented();
    HashDrawnFrame();
    mFrameHashPending = 0;
}

} // namespace Pavo
