// The display device: owns the DirectDraw objects (primary surface, full-screen back buffer, the
// off-screen draw surface every frame is drawn into), presents the draw surface, draws the
// software cursor, keeps the pixel format and colour tables the blitters use, holds the display
// lock shared by the main, cursor and loading threads, and keeps the set of surface images.
#pragma once

#include "framework/base/CritSect.h"
#include "framework/base/ScreenRatio.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/Rect.h"
#include "platform/ddraw/DDraw.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

namespace Pavo {

class D3DInterface;
class D3DTester;
class DDImage;
class Image;

// What the display reads of the application that creates it, and what it tells back. The
// application object implements it; tools and tests use DisplayOwnerDefaults.
class DisplayOwner
{
public:
    virtual ~DisplayOwner() = default;
    // The logical (draw) size: 1024 x 768 in the game.
    virtual int32_t GetLogicalWidth() const = 0;
    virtual int32_t GetLogicalHeight() const = 0;
    virtual int32_t GetFullscreenBits() const = 0;
    // The aspect the windowed aspect fix widens to, and the two switches.
    virtual AspectRatio GetWindowAspect() const = 0;
    virtual bool GetAspectFixEnabled() const = 0;
    virtual bool GetStretchEnabled() const = 0;
    // Page flipping is off on Tablet PCs.
    virtual bool GetPageFlipAllowed() const = 0;
    // A system message box is on the screen (full screen then blits instead of flipping).
    virtual bool IsSystemBoxShowing() const = 0;
    // The monitor's refresh rate could not be trusted (too low, too high or unknown).
    virtual void SetRefreshUnreliable() = 0;
    // Where the draw surface lands.
    virtual void SetScreenRect(const Rect& rect) = 0;

    // ---- 3-D ----
    // The window is minimised right now (nothing is drawn in 3-D then).
    virtual bool IsMinimizedNow() const { return false; }
    // Either wish makes the display run its device test; only auto-detect lets a recommendation
    // turn 3-D on.
    virtual bool GetAutoDetect3D() const { return false; }
    virtual bool GetIs3DKnown() const { return false; }
    // Megabytes handed to the device test.
    virtual uint32_t GetMinVidMemory() const { return 6; }
    virtual uint32_t GetRecVidMemory() const { return 14; }
    // Called after a device test that ran now and produced a fresh result.
    virtual void DeviceTestDoneHook() {}
    // A demo is being replayed (the device test is skipped then).
    virtual bool IsPlayingDemo() const { return false; }
    // The device test's outcome through the demo stream: recorded when recording, replaced by the
    // recorded values when replaying.
    virtual void ExchangeDeviceTestResult(std::string& failure, std::string& warning, bool& fresh)
    {
        (void)failure;
        (void)warning;
        (void)fresh;
    }
    // The registry key path under HKEY_CURRENT_USER\SOFTWARE (empty: no registry).
    virtual std::string GetRegistryKey() const { return std::string(); }
    // Writes a text value ("Sub\Name" names a subkey) under the registry key; by default straight
    // to the registry, the application records it for demos.
    virtual bool WriteRegistryValueText(const std::string& name, const std::string& text);
};

// Plain settings for a display made without an application object.
class DisplayOwnerDefaults : public DisplayOwner
{
public:
    int32_t mWidth = 1024;
    int32_t mHeight = 768;
    int32_t mFullscreenBits = 16;
    AspectRatio mWindowAspect{4, 3};
    bool mAspectFix = false;
    bool mStretch = false;
    bool mPageFlip = true;
    bool mSystemBox = false;
    bool mRefreshUnreliable = false;
    Rect mScreenRect;
    bool mMinimizedNow = false;
    bool mAutoDetect3D = false;
    bool mIs3DKnown = false;
    uint32_t mMinVidMemory = 6;
    uint32_t mRecVidMemory = 14;
    int32_t mDeviceTestsDone = 0;
    bool mPlayingDemo = false;
    std::string mRegKey;

    int32_t GetLogicalWidth() const override { return mWidth; }
    int32_t GetLogicalHeight() const override { return mHeight; }
    int32_t GetFullscreenBits() const override { return mFullscreenBits; }
    AspectRatio GetWindowAspect() const override { return mWindowAspect; }
    bool GetAspectFixEnabled() const override { return mAspectFix; }
    bool GetStretchEnabled() const override { return mStretch; }
    bool GetPageFlipAllowed() const override { return mPageFlip; }
    bool IsSystemBoxShowing() const override { return mSystemBox; }
    void SetRefreshUnreliable() override { mRefreshUnreliable = true; }
    void SetScreenRect(const Rect& rect) override { mScreenRect = rect; }
    bool IsMinimizedNow() const override { return mMinimizedNow; }
    bool GetAutoDetect3D() const override { return mAutoDetect3D; }
    bool GetIs3DKnown() const override { return mIs3DKnown; }
    uint32_t GetMinVidMemory() const override { return mMinVidMemory; }
    uint32_t GetRecVidMemory() const override { return mRecVidMemory; }
    void DeviceTestDoneHook() override { ++mDeviceTestsDone; }
    bool IsPlayingDemo() const override { return mPlayingDemo; }
    std::string GetRegistryKey() const override { return mRegKey; }
};

class DDInterface : public NativeDisplay
{
public:
    enum Result
    {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    DisplayOwner* mApp = nullptr;
    D3DInterface* mD3DInterface = nullptr; // owned
    D3DTester* mD3DTester = nullptr;       // owned; made by the first initialisation that asks for it
    // Draw through the 3-D renderer: set by the application, the device test and a failed present.
    bool mIs3D = false;
    CriticalSection mCritSect;
    IDirectDraw* mDD = nullptr;
    IDirectDraw7* mDD7 = nullptr;
    IDirectDrawSurface* mPrimarySurface = nullptr;
    IDirectDrawSurface* mSecondarySurface = nullptr;
    IDirectDrawSurface* mDrawSurface = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    AspectRatio mAspect{1, 1};
    int32_t mDesktopWidth = 0;
    int32_t mDesktopHeight = 0;
    AspectRatio mDesktopAspect{1, 1};
    bool mIsWidescreen = false; // the picture is letter-boxed or the window widened
    int32_t mDisplayWidth = 0;
    int32_t mDisplayHeight = 0;
    AspectRatio mDisplayAspect{1, 1};
    Rect mPresentationRect;
    int32_t mFullscreenBits = 0;
    int32_t mRefreshRate = 60;
    std::atomic<int32_t> mMillisecondsPerFrame{16};
    // Per channel 256 entries: (level * mask / 255) & mask, an 8-bit level in the channel's field.
    int32_t mRedLevels[256] = {};
    int32_t mGreenLevels[256] = {};
    int32_t mBlueLevels[256] = {};
    bool mInitialized = false;
    HWND mHWnd = nullptr;
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr;
    std::set<DDImage*> mDDImageSet;
    bool mDrawIntoBack = false;
    int32_t mInitCount = 0;
    int32_t mCursorWidth = 128;
    int32_t mCursorHeight = 128;
    // Stored by the cursor thread without the lock; read at present time.
    std::atomic<int32_t> mNextCursorX{0};
    std::atomic<int32_t> mNextCursorY{0};
    // Where the cursor was last drawn; the application's cursor thread reads it.
    std::atomic<int32_t> mCursorX{0};
    std::atomic<int32_t> mCursorY{0};
    Image* mCursorImage = nullptr;
    // When the cursor image was last changed (timeGetTime): its animation counts from there.
    uint32_t mCursorImageSince = 0;
    bool mHasOldCursorArea = false;
    IDirectDrawSurface* mOldCursorArea = nullptr;
    IDirectDrawSurface* mNewCursorArea = nullptr;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;
    std::string mErrorString;

    explicit DDInterface(DisplayOwner* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    int32_t InitDisplay(HWND hwnd, bool windowed);
    bool Redraw(const Rect* rect);
    void ReleaseSurfaces();
    HRESULT CreateSurfaceLocked(DDSURFACEDESC2* desc, IDirectDrawSurface** surface);
    void RebuildScreenImage(bool drawIntoBack);
    bool ChangeCursorImage(Image* image);
    void RemoveImage(DDImage* image);
    void AddImage(DDImage* image);
    // False when hr is no failure; otherwise the error text becomes "<operation>: <name>".
    bool CheckResult(const char* operation, HRESULT hr);
    // The cursor thread's store of the position (client coordinates).
    void SetCursorPos(int32_t x, int32_t y);

    void DrawSoftwareCursor(IDirectDrawSurface* target, bool screenCoordinates);
    // The part of the cursor image drawn at `now`: of a strip, the one cell its animation shows
    // then (the first cell without one); else the whole image.
    Rect CursorCell(uint32_t now) const;
    void RestoreUnderCursor(IDirectDrawSurface* target);
    // Zeroes every row of the surface (write-only lock).
    void ClearSurface(IDirectDrawSurface* surface);

    // Stores the primary's layout and fills the saturation and level tables from it.
    void SetPixelFormatAndTables(int32_t bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue);

    // The 3-D draw surface (none while drawing in 2-D).
    IDirectDrawSurface* Get3DDrawSurface() const { return mIs3D ? mDrawSurface : nullptr; }

private:
    HMODULE mDDrawModule = nullptr;
    LPDIRECTDRAWCREATE mDirectDrawCreate = nullptr;
    LPDIRECTDRAWCREATEEX mDirectDrawCreateEx = nullptr;

    int32_t InitFullScreen(HWND hwnd);
    int32_t InitWindowed(HWND hwnd);
    int32_t CreateDrawSurface(const char* operation);
    int32_t CreateClipper(HWND hwnd, const char* operation);
    void SetupRefresh();
    int32_t CreateCursorAreas();
    int32_t ReadPixelFormat();
    bool BlitToPrimary(const RECT& from, const RECT& to, DWORD flags, DDBLTFX* fx, const char* operation);
    POINT ClientOrigin() const;
};

} // namespace Pavo
