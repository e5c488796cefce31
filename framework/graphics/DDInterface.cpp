// The display device's objects and bookkeeping: DirectDraw from "ddraw.dll", surface creation
// under the display lock, the screen image, the image set, release, and error texts.
#include "framework/graphics/DDInterface.h"

#include <cstdio>
#include <cstring>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DXErrors.h"
#include "framework/images/DDImage.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinRegistry.h"
#include "platform/win32/WinTime.h"

namespace Pavo {

namespace {

// Releases a COM pointer and clears it, so a second call on the same pointer does nothing.
template <class T> void ReleaseAndNull(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

// Returns false without touching the registry when the owner has no key. A name is split at its
// last backslash. For example, root "Game" and name "3D\Result" write the value "Result" under
// HKEY_CURRENT_USER\SOFTWARE\Game\3D.
bool DisplayOwner::WriteRegistryValueText(const std::string& name, const std::string& text)
{
    const std::string root = GetRegistryKey();
    if (root.empty())
        return false;
    std::string keyPath = "SOFTWARE\\" + root;
    std::string valueName = name;
    if (size_t cut = name.rfind('\\'); cut != std::string::npos) {
        keyPath += "\\" + name.substr(0, cut);
        valueName = name.substr(cut + 1);
    }
    HKEY key = nullptr;
    // The class text sits in a writable array because RegCreateKeyExA takes a non-const char
    // pointer.
    char keyClass[] = "Key";
    DWORD disposition = 0;
    // Creates the key, or opens it when it already exists; the disposition is not looked at.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminating zero, as REG_SZ data needs.
    const bool ok = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                   DWORD(text.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// The D3DInterface is given this display and is deleted in the destructor.
DDInterface::DDInterface(DisplayOwner* app) : mApp(app), mD3DInterface(new D3DInterface(this))
{
    // Either entry point stays null when ddraw.dll or its export is missing. InitDisplay prefers
    // DirectDrawCreateEx and falls back to DirectDrawCreate.
    RegisterDirectDrawModule();
    mDDrawModule = LoadLibraryA("ddraw.dll");
    if (mDDrawModule) {
        mDirectDrawCreate = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(mDDrawModule, "DirectDrawCreate"));
        mDirectDrawCreateEx =
            reinterpret_cast<LPDIRECTDRAWCREATEEX>(GetProcAddress(mDDrawModule, "DirectDrawCreateEx"));
    }
}

DDInterface::~DDInterface()
{
    // ReleaseSurfaces runs while mD3DInterface still exists, because it calls its Cleanup.
    ReleaseSurfaces();
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mD3DTester;
    mD3DTester = nullptr;
    {
        ScopedLock lock(mCritSect);
        // Images outliving the display forget it (their surfaces went with it) and draw in memory.
        for (DDImage* image : mDDImageSet) {
            image->mSurface = nullptr;
            image->mLockCount = 0;
            image->mDDInterface = nullptr;
        }
        mDDImageSet.clear();
    }
    // The library is freed only after every DirectDraw object made from it has been released.
    if (mDDrawModule)
        FreeLibrary(mDDrawModule);
}

// Returns true on failure, so callers can write "if (CheckResult(...)) return error". mErrorString
// keeps only the latest failure.
bool DDInterface::CheckResult(const char* operation, HRESULT hr)
{
    if (!FAILED(hr))
        return false;
    mErrorString = std::string(operation) + ": " + DirectXErrorName(hr);
    return true;
}

void DDInterface::AddImage(DDImage* image)
{
    ScopedLock lock(mCritSect);
    // A set, so adding the same image twice keeps a single entry.
    mDDImageSet.insert(image);
}

void DDInterface::RemoveImage(DDImage* image)
{
    ScopedLock lock(mCritSect);
    mDDImageSet.erase(image);
}

// Returns false for the image already shown, which keeps its animation clock running; a real
// change restarts the clock.
bool DDInterface::ChangeCursorImage(Image* image)
{
    ScopedLock lock(mCritSect);
    if (image == mCursorImage)
        return false;
    mCursorImage = image;
    mCursorImageSince = timeGetTime();
    return true;
}

void DDInterface::SetCursorPos(int32_t x, int32_t y)
{
    // The two coordinates are separate relaxed atomics, so a reader may briefly pair a new x with
    // an old y.
    mNextCursorX.store(x, std::memory_order_relaxed);
    mNextCursorY.store(y, std::memory_order_relaxed);
}

// Makes the surface through DirectDraw7 when it exists, else through the older interface, and
// always hands back an IDirectDrawSurface. The lock keeps other threads off the DirectDraw objects
// meanwhile.
HRESULT DDInterface::CreateSurfaceLocked(DDSURFACEDESC2* desc, IDirectDrawSurface** surface)
{
    ScopedLock lock(mCritSect);
    *surface = nullptr;
    HRESULT hr;
    if (mDD7) {
        IDirectDrawSurface7* s7 = nullptr;
        hr = mDD7->CreateSurface(desc, &s7, nullptr);
        if (FAILED(hr))
            return hr;
        // The DirectDraw7 surface pointer is released after the query; the caller keeps the
        // reference returned by QueryInterface.
        hr = s7->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(surface));
        s7->Release();
        if (FAILED(hr))
            return hr;
    } else if (mDD) {
        // The older, smaller descriptor gets the shared fields copied one by one; only the first
        // caps word carries over.
        DDSURFACEDESC old{};
        old.dwSize = sizeof(old);
        old.dwFlags = desc->dwFlags;
        old.dwHeight = desc->dwHeight;
        old.dwWidth = desc->dwWidth;
        old.lPitch = desc->lPitch;
        old.dwBackBufferCount = desc->dwBackBufferCount;
        old.dwMipMapCount = desc->dwMipMapCount;
        old.dwAlphaBitDepth = desc->dwAlphaBitDepth;
        old.dwReserved = desc->dwReserved;
        old.lpSurface = desc->lpSurface;
        old.ddpfPixelFormat = desc->ddpfPixelFormat;
        old.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
        hr = mDD->CreateSurface(&old, surface, nullptr);
        if (FAILED(hr))
            return hr;
    } else {
        // Neither interface exists before InitDisplay or after ReleaseSurfaces.
        return DDERR_NOTINITIALIZED;
    }
    // The primary is the surface just made when there was none yet.
    IDirectDrawSurface* primary = mPrimarySurface ? mPrimarySurface : *surface;
    DDSURFACEDESC pd{};
    pd.dwSize = sizeof(pd);
    pd.dwFlags = DDSD_PIXELFORMAT;
    // The depth tested is the primary's, whichever surface was just made. If the display is
    // neither 16 nor 32 bits, every surface request fails.
    if (SUCCEEDED(primary->GetSurfaceDesc(&pd))) {
        const DDPIXELFORMAT& pf = pd.ddpfPixelFormat;
        mRGBOrdered = IsRGBOrdered(pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask);
        if (pf.dwRGBBitCount != 32 && pf.dwRGBBitCount != 16) {
            // The new surface is released and the caller's pointer nulled, so no surface survives
            // on an unusable depth. InitWindowed turns this into RESULT_INVALID_COLORDEPTH.
            ReleaseAndNull(*surface);
            return DDERR_INVALIDPIXELFORMAT;
        }
    }
    return DD_OK;
}

void DDInterface::RebuildScreenImage(bool drawIntoBack)
{
    ScopedLock lock(mCritSect);
    mDrawIntoBack = drawIntoBack;
    // An existing secondary, such as the full-screen back buffer, is reused. If the video-memory
    // surface cannot be made, drawing falls back to the draw surface.
    if (drawIntoBack && !mSecondarySurface) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = static_cast<DWORD>(mWidth);
        desc.dwHeight = static_cast<DWORD>(mHeight);
        desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
        if (FAILED(CreateSurfaceLocked(&desc, &mSecondarySurface)))
            mDrawIntoBack = false;
    }
    // The screen image is rebuilt on every call, and its no-lock and video-memory flags follow
    // whichever surface was chosen.
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mDrawIntoBack ? mSecondarySurface : mDrawSurface);
    mScreenImage->mNoLock = mDrawIntoBack;
    mScreenImage->mVideoMemory = mDrawIntoBack;
    mScreenImage->ForceAlphaFlags(false, false);
}

// Teardown follows dependencies: the 3-D side first, then the images before the surfaces they
// wrap, then the surfaces before the DirectDraw objects that made them.
void DDInterface::ReleaseSurfaces()
{
    ScopedLock lock(mCritSect);
    mInitialized = false;
    if (mD3DInterface)
        mD3DInterface->Cleanup();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    ReleaseAndNull(mOldCursorArea);
    ReleaseAndNull(mNewCursorArea);
    delete mScreenImage;
    mScreenImage = nullptr;
    ReleaseAndNull(mDrawSurface);
    ReleaseAndNull(mSecondarySurface);
    ReleaseAndNull(mPrimarySurface);
    if (mDD) {
        // Drops exclusive mode before the object is released.
        mDD->SetCooperativeLevel(mHWnd, DDSCL_NORMAL);
        ReleaseAndNull(mDD);
    }
    ReleaseAndNull(mDD7);
}

void DDInterface::ClearSurface(IDirectDrawSurface* surface)
{
    if (!surface)
        return;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
        return;
    // Only width times bytes per pixel is zeroed per row, stepping by lPitch, so pitch padding is
    // left alone. For example, 1024 pixels at 16 bits clear 2048 bytes per row.
    const size_t rowBytes = static_cast<size_t>(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < desc.dwHeight; ++y)
        std::memset(static_cast<uint8_t*>(desc.lpSurface) + static_cast<intptr_t>(y) * desc.lPitch, 0, rowBytes);
    surface->Unlock(nullptr);
}

void DDInterface::SetPixelFormatAndTables(int32_t bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue)
{
    SetPixelFormat(bitsPerPixel, red, green, blue);
    // Example: red mask 0xF800 at level 128 gives 128 * 63488 / 255 = 31868 (0x7C7C). Masking that
    // gives 0x7800, a 5-bit value of 15; level 255 gives the full mask.
    for (uint32_t l = 0; l < 256; ++l) {
        mRedLevels[l] = static_cast<int32_t>((l * red / 255) & red);
        mGreenLevels[l] = static_cast<int32_t>((l * green / 255) & green);
        mBlueLevels[l] = static_cast<int32_t>((l * blue / 255) & blue);
    }
}

} // namespace Pavo
