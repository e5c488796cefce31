// Display initialisation: DirectDraw, the full-screen or windowed surfaces, letter-boxing and the
// windowed aspect fix, the clipper, the refresh rate, the cursor areas and the pixel format.
#include "framework/graphics/DDInterface.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/images/DDImage.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinWindow.h"

namespace Pavo {

namespace {

void LogSize(const wchar_t* format, int32_t w, int32_t h, const AspectRatio& a)
{
    // The format expects unsigned longs for the sizes and ints for the ratio, hence the casts.
    DebugTrace(format, static_cast<unsigned long>(w), static_cast<unsigned long>(h), a.mNumerator, a.mDenominator);
}

// A zeroed descriptor with dwSize set, which DirectDraw checks.
DDSURFACEDESC2 SurfaceDesc(DWORD flags, DWORD caps)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

} // namespace

// The order matters. Everything is released first, then DirectDraw is created. The device test may
// then change mIs3D, which picks the caps of every surface made afterwards. Next the sizes are
// reset from the owner and the mode's surfaces are built. Refresh, cursor areas, pixel tables, the
// screen image and 3-D setup follow. The lock is held throughout.
int32_t DDInterface::InitDisplay(HWND hwnd, bool windowed)
{
    ScopedLock lock(mCritSect);
    mInitialized = false;
    ReleaseSurfaces();

    HRESULT createResult = DDERR_NODIRECTDRAWSUPPORT;
    if (mDirectDrawCreateEx) {
        createResult = mDirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&mDD7), IID_IDirectDraw7, nullptr);
        if (CheckResult("DirectDrawCreateEx", createResult))
            return RESULT_DD_CREATE_FAIL;
        createResult = mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&mDD));
        if (CheckResult("QueryrInterface IID_IDirectDraw", createResult))
            return RESULT_DD_CREATE_FAIL;
    } else if (mDirectDrawCreate) {
        createResult = mDirectDrawCreate(nullptr, &mDD, nullptr);
    }

    // The test runs at most once per display; later initialisations keep mIs3D as it stands. Run
    // gets mDD7, which is null when only DirectDrawCreate was found.
    if (!mD3DTester && (mApp->GetAutoDetect3D() || mApp->GetIs3DKnown())) {
        mD3DTester = new D3DTester(mApp);
        mD3DTester->mMinVidMemory = mApp->GetMinVidMemory();
        mD3DTester->mRecommendedVidMemory = mApp->GetRecVidMemory();
        mD3DTester->Run(mDD7, hwnd);
        // A recommendation turns 3-D on only under auto-detect. No support always turns it off. A
        // fresh result with a warning also turns it off, while a cached warning leaves the
        // application's choice.
        if (mApp->GetAutoDetect3D() && mD3DTester->Recommends3D())
            mIs3D = true;
        if (!mD3DTester->Supports3D())
            mIs3D = false;
        if (mD3DTester->mFreshResult && !mD3DTester->Recommends3D())
            mIs3D = false;
        // The hook fires only for a result produced just now, not one read from the cache.
        if (mD3DTester->mFreshResult)
            mApp->DeviceTestDoneHook();
    }

    mHWnd = hwnd;
    mWidth = mApp->GetLogicalWidth();
    mHeight = mApp->GetLogicalHeight();
    // Sizes and aspect are reset from the owner on every call, so a stretch from an earlier
    // initialisation does not carry over.
    mAspect.Set(mWidth, mHeight);
    mDesktopWidth = GetSystemMetrics(SM_CXSCREEN);
    mDesktopHeight = GetSystemMetrics(SM_CYSCREEN);
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mIsWidescreen = false;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mApp->SetScreenRect(mPresentationRect);
    mFullscreenBits = mApp->GetFullscreenBits();
    mIsWindowed = windowed;
    mHasOldCursorArea = false;
    LogSize(L"Application requests %4lu x %4lu [%2d:%2d]\n", mWidth, mHeight, mAspect);

    // Checked only after the per-call state is reset. createResult keeps DDERR_NODIRECTDRAWSUPPORT
    // when neither entry point was found.
    if (CheckResult("DirectDrawCreate", createResult))
        return RESULT_DD_CREATE_FAIL;

    const int32_t result = windowed ? InitWindowed(hwnd) : InitFullScreen(hwnd);
    if (result != RESULT_OK)
        return result;
    // Logged again because stretching may have changed mWidth and mAspect.
    LogSize(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", mWidth, mHeight, mAspect);

    SetupRefresh();
    if (int32_t r = CreateCursorAreas(); r != RESULT_OK)
        return r;
    if (int32_t r = ReadPixelFormat(); r != RESULT_OK)
        return r;
    RebuildScreenImage(mDrawIntoBack);

    // The renderer starts only after every surface exists; its failure text comes from D3DState.
    if (mIs3D && !mD3DInterface->Init()) {
        mErrorString = "3D init error: " + D3DState().mLastError;
        return RESULT_3D_FAIL;
    }
    // Counts only initialisations that got this far.
    ++mInitCount;
    mInitialized = true;
    return RESULT_OK;
}

int32_t DDInterface::InitFullScreen(HWND hwnd)
{
    LogSize(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", mDesktopWidth, mDesktopHeight, mDesktopAspect);
    // Letter-boxing keeps the desktop mode; only the 3-D path can scale the picture into it.
    if (mIs3D && mAspect.IsNarrowerThan(mDesktopAspect)) {
        // The mode becomes the desktop's own size. Stretching widens the draw buffer to the
        // desktop aspect over the logical height and fills the screen. Otherwise the picture is
        // scaled to full height and centred. For example, 1024 x 768 on 1920 x 1080 gives w = 1440
        // at x = 240.
        mDisplayWidth = mDesktopWidth;
        mDisplayHeight = mDesktopHeight;
        mDisplayAspect = mDesktopAspect;
        mIsWidescreen = true;
        if (mApp->GetStretchEnabled()) {
            mAspect = mDesktopAspect;
            mWidth = mAspect.Scale(mHeight);
            mPresentationRect = Rect(0, 0, mDesktopWidth, mDesktopHeight);
        } else {
            const int32_t w = mWidth * mDesktopHeight / mHeight;
            mPresentationRect = Rect((mDesktopWidth - w) / 2, 0, w, mDesktopHeight);
        }
    }
    LogSize(L"Display is           %4lu x %4lu [%2d:%2d]\n", mDisplayWidth, mDisplayHeight, mDisplayAspect);

    // Exclusive mode must be granted before SetDisplayMode. The mode uses the display size and the
    // owner's bit depth.
    if (CheckResult("SetCooperativeLevel FullScreen", mDD->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
        return RESULT_EXCLUSIVE_FAIL;
    if (CheckResult("SetDisplayMode FullScreen",
                    mDD->SetDisplayMode(static_cast<DWORD>(mDisplayWidth), static_cast<DWORD>(mDisplayHeight),
                                        static_cast<DWORD>(mFullscreenBits))))
        return RESULT_DISPCHANGE_FAIL;

    // One flipping chain of a primary and one back buffer; the 3-D caps are added only when the
    // renderer will draw.
    DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP |
                                                                             DDSCAPS_COMPLEX |
                                                                             (mIs3D ? DDSCAPS_3DDEVICE : 0));
    desc.dwBackBufferCount = 1;
    if (CheckResult("CreateSurface FullScreen Primary", CreateSurfaceLocked(&desc, &mPrimarySurface)))
        return RESULT_SURFACE_FAIL;
    DDSCAPS back{DDSCAPS_BACKBUFFER};
    if (CheckResult("GetAttachedSurface", mPrimarySurface->GetAttachedSurface(&back, &mSecondarySurface)))
        return RESULT_SURFACE_FAIL;
    // Clears both flip buffers so the bars beside the presentation rectangle start black.
    if (mIsWidescreen) {
        ClearSurface(mPrimarySurface);
        ClearSurface(mSecondarySurface);
    }
    if (int32_t r = CreateDrawSurface("CreateSurface FullScreen DrawSurface"); r != RESULT_OK)
        return r;
    if (int32_t r = CreateClipper(hwnd, "CreateClipper FullScreen"); r != RESULT_OK)
        return r;
    // Without page flipping, the GDI surface is put in front.
    if (!mApp->GetPageFlipAllowed())
        mDD->FlipToGDISurface();
    return RESULT_OK;
}

int32_t DDInterface::InitWindowed(HWND hwnd)
{
    const AspectRatio appAspect = mApp->GetWindowAspect();
    DebugTrace(L"Hack aspect is                   [%2d:%2d]\n", appAspect.mNumerator, appAspect.mDenominator);
    // The window is widened only when the logical aspect is narrower than the owner's window
    // aspect.
    if (mApp->GetAspectFixEnabled() && mAspect.IsNarrowerThan(appAspect)) {
        mIsWidescreen = true;
        mDisplayWidth = appAspect.Scale(mHeight);
        mDisplayHeight = mHeight;
        mDisplayAspect = appAspect;
        // Widen the window around the middle of its client area, which a window widened before
        // already has: the picture stays where it was, however often the display is set up.
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        RECT client{};
        GetClientRect(hwnd, &client);
        RECT r;
        // Example: a 1024-wide client with a 1366-wide display moves the left edge by (1366 -
        // 1024) / 2 = 171. A second setup finds the client already 1366 wide and moves it by 0.
        r.left = origin.x - (mDisplayWidth - (client.right - client.left)) / 2;
        r.top = origin.y - (mDisplayHeight - (client.bottom - client.top)) / 2;
        r.right = r.left + mDisplayWidth;
        r.bottom = r.top + mDisplayHeight;
        // Grows the client rectangle into a window rectangle for this window's styles, without a
        // menu.
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
        // The frame goes around that client rectangle; only the screen's edge holds it back.
        MoveWindow(hwnd, std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), r.right - r.left, r.bottom - r.top,
                   FALSE);
        // With stretch the draw buffer takes the window's full size. Otherwise it keeps the
        // logical width, centred: in the example, x = (1366 - 1024) / 2 = 171.
        if (mApp->GetStretchEnabled()) {
            mWidth = mDisplayWidth;
            mHeight = mDisplayHeight;
            mAspect = mDisplayAspect;
            mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
        } else {
            mPresentationRect = Rect((mDisplayWidth - mWidth) / 2, 0, mWidth, mHeight);
        }
    }
    LogSize(L"Window is            %4lu x %4lu [%2d:%2d]\n", mDisplayWidth, mDisplayHeight, mDisplayAspect);
    // The windowed mode uses the normal cooperative level; its result is not checked.
    mDD->SetCooperativeLevel(hwnd, DDSCL_NORMAL);

    // A window has no flip chain: the primary alone, with frames coming from the draw surface.
    DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | (mIs3D ? DDSCAPS_3DDEVICE : 0));
    const HRESULT hr = CreateSurfaceLocked(&desc, &mPrimarySurface);
    if (CheckResult("CreateSurface Windowed Primary", hr))
        return hr == DDERR_INVALIDPIXELFORMAT ? RESULT_INVALID_COLORDEPTH : RESULT_SURFACE_FAIL;
    if (int32_t r = CreateDrawSurface("CreateSurface Windowed DrawSurface"); r != RESULT_OK)
        return r;
    return CreateClipper(hwnd, "CreateClipper Windowed");
}

int32_t DDInterface::CreateDrawSurface(const char* operation)
{
    // In 3-D the draw surface must be a video-memory device target; in 2-D it is a system-memory
    // surface the blitters write.
    DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT,
                                      mIs3D ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE
                                            : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    desc.dwWidth = static_cast<DWORD>(mWidth);
    desc.dwHeight = static_cast<DWORD>(mHeight);
    if (CheckResult(operation, CreateSurfaceLocked(&desc, &mDrawSurface)))
        return RESULT_SURFACE_FAIL;
    return RESULT_OK;
}

int32_t DDInterface::CreateClipper(HWND hwnd, const char* operation)
{
    IDirectDrawClipper* clipper = nullptr;
    if (CheckResult(operation, mDD->CreateClipper(0, &clipper, nullptr)))
        return RESULT_FAIL;
    // If SetHWnd fails, the primary is left without a clipper and the call still succeeds. The
    // local reference is dropped because SetClipper takes its own.
    if (SUCCEEDED(clipper->SetHWnd(0, hwnd)))
        mPrimarySurface->SetClipper(clipper);
    clipper->Release();
    return RESULT_OK;
}

void DDInterface::SetupRefresh()
{
    DWORD frequency = 0;
    const HRESULT hr = mDD->GetMonitorFrequency(&frequency);
    mRefreshRate = static_cast<int32_t>(frequency);
    // Rates are clamped to 60..100 and flagged as unreliable. For example, 75 Hz gives 13 ms per
    // frame, 120 Hz gives 100 and 10 ms, and a failure or 0 gives 60 and 16 ms.
    if (FAILED(hr) || frequency < 60) {
        mRefreshRate = 60;
        mApp->SetRefreshUnreliable();
    } else if (frequency > 100) {
        mRefreshRate = 100;
        mApp->SetRefreshUnreliable();
    }
    mMillisecondsPerFrame = 1000 / mRefreshRate;
}

int32_t DDInterface::CreateCursorAreas()
{
    const char* operations[2] = {"CreateSurface OldCursorArea", "CreateSurface NewCursorArea"};
    IDirectDrawSurface** surfaces[2] = {&mOldCursorArea, &mNewCursorArea};
    DDImage** images[2] = {&mOldCursorAreaImage, &mNewCursorAreaImage};
    // Two cursor-sized system-memory surfaces, each wrapped in a DDImage. If the second fails, the
    // first stays until ReleaseSurfaces.
    for (int i = 0; i < 2; ++i) {
        DDSURFACEDESC2 desc =
            SurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        desc.dwWidth = static_cast<DWORD>(mCursorWidth);
        desc.dwHeight = static_cast<DWORD>(mCursorHeight);
        if (CheckResult(operations[i], CreateSurfaceLocked(&desc, surfaces[i])))
            return RESULT_SURFACE_FAIL;
        *images[i] = new DDImage(this);
        (*images[i])->SetSurface(*surfaces[i]);
        (*images[i])->ForceAlphaFlags(false, false);
    }
    return RESULT_OK;
}

int32_t DDInterface::ReadPixelFormat()
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    mPrimarySurface->GetSurfaceDesc(&desc);
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    // A repeat of the depth check in CreateSurfaceLocked, made here on the primary's full
    // description.
    if (pf.dwRGBBitCount != 32 && pf.dwRGBBitCount != 16)
        return RESULT_INVALID_COLORDEPTH;
    // Every 32-bit kernel moves channels by 8 - width: channels of other widths cannot be drawn.
    if (pf.dwRGBBitCount == 32 &&
        (MaskBits(pf.dwRBitMask) != 8 || MaskBits(pf.dwGBitMask) != 8 || MaskBits(pf.dwBBitMask) != 8))
        return RESULT_INVALID_COLORDEPTH;
    // The 16-bit masks pass as they are, so any 16-bit channel layout fills the tables.
    SetPixelFormatAndTables(static_cast<int32_t>(pf.dwRGBBitCount), pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask);
    return RESULT_OK;
}

} // namespace Pavo
