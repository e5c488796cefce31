// State and helpers of the developer tools: the overlay images and their measurements, and the
// texts of the "Video Stats" box and the image dump, kept apart so they can be checked alone.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace Pavo {

class Font;
class MemoryImage;

struct DeveloperOverlays
{
    DeveloperOverlays();
    ~DeveloperOverlays();
    DeveloperOverlays(const DeveloperOverlays&) = delete;
    DeveloperOverlays& operator=(const DeveloperOverlays&) = delete;
    // Deletes the images (before the display goes).
    void Release();

    bool mOn = false;
    // 0 frame rate, 1 mouse position.
    int32_t mMode = 0;
    // Shared by the frame-rate and mouse overlays; the demo time has its own.
    MemoryImage* mImage = nullptr;
    MemoryImage* mDemoImage = nullptr;
    std::unique_ptr<Font> mFont;
    std::unique_ptr<Font> mDemoFont;
    // Frame-rate measurement (performance counter).
    int32_t mFrames = 0;
    int64_t mMeasureStart = 0;
    int32_t mRate = 0;
    bool mResetRequested = false;
    // Demo time: the tick of its last refresh.
    uint32_t mLastDemoTick = 0;
    bool mDemoTickValid = false;
    // The screen's bytes under the overlays while they are blitted in, row after row.
    struct Covered
    {
        int32_t mX = 0;
        int32_t mY = 0;
        int32_t mWidth = 0;
        int32_t mHeight = 0;
        std::vector<uint8_t> mBytes;
    };
    std::vector<Covered> mCovered;
};

// "1,234,567"; "0" for zero.
std::string GroupThousands(uint64_t value);

// The numbers the "Video Stats" box shows, and its text.
struct VideoStats
{
    bool mIs3D = false;
    // "Recommended", "Supported" or "Unsupported".
    std::string mSupport = "Unsupported";
    int32_t mImages = 0;
    int32_t mSounds = 0;
    uint64_t mVideoTotal = 0;
    uint64_t mVideoFree = 0;
    // Texture sets and bytes per format: A8R8G8B8, A4R4G4B4, R5G6B5, Palette8.
    int32_t mTextureCount[4] = {};
    uint64_t mTextureBytes[4] = {};
};
std::string VideoStatsText(const VideoStats& stats);

// One row of the image dump.
struct ImageDumpRow
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint64_t mPixelBytes = 0;
    uint64_t mPaletteBytes = 0;
    uint64_t mSurfaceBytes = 0;
    uint64_t mTextureBytes = 0;
    // 1, 2, 4 or 8; anything else names no format.
    int32_t mTextureFormat = 0;
    bool mVolatile = false;
    bool mForced = false;
    bool mHasAlpha = false;
    bool mHasTrans = false;
    uint64_t mNativeBytes = 0;
    uint64_t mAlphaRunBytes = 0;
    uint64_t mAdditiveRunBytes = 0;
    std::string mPath;
    bool mHasPixels = false;
    uint64_t Total() const;
};
// Measures a registered image's buffers.
ImageDumpRow MeasureImage(MemoryImage& image);
// The text of "imagelist.html" for rows already in list order, headed by the asctime text.
std::string ImageListHtml(const std::vector<ImageDumpRow>& rows, const std::string& timeText);
// The 64 x 64 thumbnail: pixel (x, y) samples (trunc((x + 0.5) * width) / 64, likewise y).
std::vector<uint32_t> SampleThumbnail(const uint32_t* pixels, int32_t width, int32_t height);

// The number of the next screenshot in a folder: 1 + the highest N of the "image<N>.png" there;
// the lowest free number when the highest is the largest an int holds.
int32_t NextScreenshotNumber(const std::string& folder);
// Removes the files of shots cut off by a kill ("screenshot.tmp<pid>" of processes no longer
// running) from the screenshots folder; those of a running copy are its own.
void RemoveScreenshotLeftovers(const std::string& folder);

// The in-memory templates of the two playback dialogs (1024 bytes of 16-bit words).
std::array<uint16_t, 512> JumpToTimeTemplateWords();
std::array<uint16_t, 512> DemoPositionsTemplateWords();

// Test hook: the dump's heading time.
using DumpTimeSource = time_t (*)();
void SetDumpTimeSourceForTest(DumpTimeSource source);

} // namespace Pavo
