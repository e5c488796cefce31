// The developer keys (developer mode, or any key-down while a demo plays) and the boxes they show.
#include "framework/app/PavoAppBase.h"

#include "framework/base/Profiler.h"
#include "framework/base/StrUtil.h"
#include "framework/app/Tweakables.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/dsound/WinMM.h"
#include "platform/win32/Win32.h"

#include <algorithm>

namespace Pavo {

namespace {

constexpr const char* kMenuSound = "c:\\windows\\media\\Windows XP Menu Command.wav";

} // namespace

// Puts a comma before each digit whose number of digits to its right is a multiple of three.
// Example: 1234567 has seven digits, so commas go before index 1 (six to its right) and index 4
// (three to its right), giving "1,234,567"; values under 1000 come back unchanged.
std::string GroupThousands(uint64_t value)
{
    std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string VideoStatsText(const VideoStats& stats)
{
    static const char* const kFormats[4] = {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"};
    uint64_t textureBytes = 0;
    for (uint64_t bytes : stats.mTextureBytes)
        textureBytes += bytes;
    // Used video memory is total minus free, clamped to zero if free ever reads above total so the
    // unsigned subtraction cannot wrap; every byte figure is shown in whole KB.
    const uint64_t used = stats.mVideoTotal >= stats.mVideoFree ? stats.mVideoTotal - stats.mVideoFree : 0;
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", stats.mIs3D ? "On" : "Off",
                                    stats.mSupport.c_str());
    text += FormatString("Num Images: %d\r\n", stats.mImages);
    text += FormatString("Num Sounds: %d\r\n", stats.mSounds);
    text += FormatString("Video Memory: %s/%s KB\r\n", GroupThousands(used / 1024).c_str(),
                         GroupThousands(stats.mVideoTotal / 1024).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", GroupThousands(textureBytes / 1024).c_str());
    for (int i = 0; i < 4; ++i)
        text += FormatString("%s: %d - %s KB\r\n", kFormats[i], stats.mTextureCount[i],
                             GroupThousands(stats.mTextureBytes[i] / 1024).c_str());
    return text;
}

bool PavoAppBase::OnDeveloperKey(int32_t key)
{
    // While a demo plays the widget manager's table holds the recorded keys; the developer
    // at the keyboard means the ones held now.
    const bool* keys = mWidgetManager ? mWidgetManager->mKeysDown : nullptr;
    // GetKeyState sets its high bit while a key is down; with no widget manager the table is null
    // and every key reads as up.
    auto held = [&](int vk) { return mPlaying ? (GetKeyState(vk) & 0x8000) != 0 : keys && keys[vk]; };
    const bool shift = held(VK_SHIFT);
    const bool ctrl = held(VK_CONTROL);
    const bool alt = held(VK_MENU);

    switch (key) {
    case 'R':
        // Alt+R reloads the tweakables. Success plays the menu sound asynchronously by file name;
        // failure marks every key in the widget manager's table as up. With or without Alt, false
        // is returned.
        if (!alt)
            return false;
        if (ReloadTweakables())
            PlaySoundA(kMenuSound, nullptr, SND_ASYNC | SND_FILENAME);
        else if (mWidgetManager)
            std::fill(std::begin(mWidgetManager->mKeysDown), std::end(mWidgetManager->mKeysDown), false);
        return false;
    case VK_F2:
        // F2 toggles profiling: stopping shows the report in a message box and then resets frame
        // timing, while starting resets frame timing first.
        if (IsProfiling()) {
            StopProfiling();
            ShowMessageBox(GetProfileReport(), std::string("Perf Results"), MB_OK);
            ResetFrameTiming();
        } else {
            ResetFrameTiming();
            StartProfiling();
        }
        return false;
    case VK_F3:
        // Shift+F3 switches between the frame-rate and mouse modes and forces the overlays on;
        // plain F3 toggles them. Every widget is invalidated so the next draw covers the whole
        // screen.
        if (shift) {
            mOverlays.mOn = true;
            mOverlays.mMode = mOverlays.mMode == 0 ? 1 : 0;
        } else {
            mOverlays.mOn = !mOverlays.mOn;
        }
        if (mWidgetManager)
            mWidgetManager->InvalidateAll();
        if (mOverlays.mOn) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            mOverlays.mFrames = 0;
            mOverlays.mRate = 0;
            // The reset flag makes the next frame-rate draw show "FPS: 0" and restart its
            // one-second window from now.
            mOverlays.mResetRequested = true;
            mOverlays.mMeasureStart = now.QuadPart;
        }
        return false;
    case VK_F8:
        // Shift+F8 toggles 3D mode and reports the mode read back after the switch, so the box
        // shows the mode in effect; plain F8 shows the video stats.
        if (shift) {
            Switch3D(!Is3D(), true);
            ShowMessageBox(FormatString("3D-Mode: %s", Is3D() ? "ON" : "OFF"), std::string("Mode Switch"), MB_OK);
        } else {
            ShowVideoStats();
        }
        return true;
    case VK_F10:
        if (ctrl) {
            // Ctrl+F10 toggles the speed factor, and any value other than 0.25 goes to 0.25.
            // Shift+F10 sets mSingleStep to 0 and resets frame timing; plain F10 sets it to 1.
            mSpeedFactor = mSpeedFactor == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            mSingleStep = 0;
            ResetFrameTiming();
        } else {
            mSingleStep = 1;
        }
        return true;
    case VK_F11:
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

void PavoAppBase::ShowVideoStats()
{
    VideoStats stats;
    stats.mIs3D = Is3D();
    stats.mSupport = Is3DRecommended() ? "Recommended" : Has3DSupport() ? "Supported" : "Unsupported";
    stats.mImages = static_cast<int32_t>(mImageSet.size());
    stats.mSounds = mSoundManager ? mSoundManager->CountLoadedSounds() : 0;
    if (mDDInterface && mDDInterface->mDD7) {
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        DWORD total = 0;
        DWORD free = 0;
        // On failure, or with no DirectDraw interface, both video memory figures stay 0 and the
        // box shows 0/0 KB.
        if (SUCCEEDED(mDDInterface->mDD7->GetAvailableVidMem(&caps, &total, &free))) {
            stats.mVideoTotal = total;
            stats.mVideoFree = free;
        }
    }
    for (MemoryImage* image : mImageSet) {
        ImageDumpRow row = MeasureImage(*image);
        for (int i = 0; i < 4; ++i) {
            // Format values 1, 2, 4 and 8 land in buckets 0 to 3. An image without a texture set
            // has format 0 and is counted in no bucket, though it still counts in Num Images.
            if (row.mTextureFormat == (1 << i)) {
                ++stats.mTextureCount[i];
                stats.mTextureBytes[i] += row.mTextureBytes;
            }
        }
    }
    ShowMessageBox(VideoStatsText(stats), std::string("Video Stats"), MB_OK);
}

} // namespace Pavo
