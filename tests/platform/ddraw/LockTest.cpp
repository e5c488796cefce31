// Locks, device contexts and the injected failures.
#include "DDrawTestUtil.h"
#include "platform/win32/WinSurfaceDC.h"

using namespace ddtest;

namespace {

// Each test gets one DirectDraw object and two 10 x 6 5-6-5 surfaces. s_ is the one locked or
// given a DC, and other_ is its blit partner.
class LockFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dd_.out()[0] = MakeDirectDraw();
        s_.out()[0] = MakeSurface(dd_.get(), 10, 6, Format565());
        other_.out()[0] = MakeSurface(dd_.get(), 10, 6, Format565());
    }
    // A null rect locks the whole surface. The description is copied out even when the lock fails.
    HRESULT Lock(DWORD flags, RECT* rect = nullptr, DDSURFACEDESC2* out = nullptr)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof(d);
        HRESULT hr = s_->Lock(rect, &d, flags, nullptr);
        if (out)
            *out = d;
        return hr;
    }
    Ref<IDirectDraw7> dd_;
    Ref<IDirectDrawSurface7> s_;
    Ref<IDirectDrawSurface7> other_;
};

} // namespace

TEST_F(LockFixture, LockGivesPointerPitchAndDescription)
{
    DDSURFACEDESC2 d{};
    ASSERT_EQ(Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr, &d), DD_OK);
    EXPECT_TRUE(d.dwFlags & DDSD_LPSURFACE);
    EXPECT_TRUE(d.dwFlags & DDSD_PITCH);
    EXPECT_EQ(d.dwWidth, 10u);
    EXPECT_EQ(d.dwHeight, 6u);
    // Ten 2-byte pixels give at least 20 bytes per row, and the pitch is also a multiple of 4.
    EXPECT_GE(d.lPitch, 20);
    EXPECT_EQ(d.lPitch % 4, 0);
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, 0xF800u);
    // Kept to compare against the pointers given by later locks.
    void* whole = d.lpSurface;
    static_cast<uint16_t*>(whole)[0] = 0xBEEF;
    ASSERT_EQ(s_->Unlock(nullptr), DD_OK);

    // A rectangle lock points at the rectangle's first pixel, with the surface's pitch.
    RECT r = {3, 2, 7, 5};
    ASSERT_EQ(Lock(DDLOCK_WAIT | DDLOCK_READONLY, &r, &d), DD_OK);
    // For the rect with top 2 and left 3 at 2 bytes per pixel, the pointer is 2 * pitch + 6 bytes
    // past the start.
    EXPECT_EQ(static_cast<uint8_t*>(d.lpSurface), static_cast<uint8_t*>(whole) + 2 * d.lPitch + 3 * 2);
    ASSERT_EQ(s_->Unlock(&r), DD_OK);
    ASSERT_EQ(Lock(DDLOCK_WAIT), DD_OK);
    ASSERT_EQ(s_->Unlock(nullptr), DD_OK);
    // The read-only lock and the plain lock in between did not disturb pixel (0, 0).
    EXPECT_EQ(Read(s_.get()).at(0, 0), 0xBEEFu);

    // The first generation locks with its own description.
    IDirectDrawSurface* old = nullptr;
    ASSERT_EQ(s_->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&old)), DD_OK);
    DDSURFACEDESC d1{};
    d1.dwSize = sizeof(d1);
    ASSERT_EQ(old->Lock(nullptr, &d1, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(d1.lpSurface, whole);
    // The first-generation Unlock takes the surface pointer instead of a rect.
    EXPECT_EQ(old->Unlock(d1.lpSurface), DD_OK);
    // A seventh-generation size is refused by the first-generation Lock.
    d1.dwSize = sizeof(DDSURFACEDESC2);
    EXPECT_EQ(old->Lock(nullptr, &d1, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    old->Release();
}

// What may not be done while a lock or a device context is out, and the other documented errors.
TEST_F(LockFixture, MisuseAnswersTheDocumentedErrors)
{
    DDSURFACEDESC2 wrong{};
    wrong.dwSize = 124;
    // 124 is refused here too.
    EXPECT_EQ(s_->Lock(nullptr, &wrong, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s_->Lock(nullptr, nullptr, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(Lock(DDLOCK_READONLY | DDLOCK_WRITEONLY), DDERR_INVALIDPARAMS);
    // On the 10 x 6 surface these rects have a negative left, a right past 10, a bottom past 6,
    // zero width, and right less than left.
    const RECT bad[] = {{-1, 0, 4, 4}, {0, 0, 11, 4}, {0, 0, 4, 7}, {4, 0, 4, 4}, {5, 3, 2, 4}};
    for (RECT r : bad)
        EXPECT_EQ(Lock(DDLOCK_WAIT, &r), DDERR_INVALIDRECT) << r.left << "," << r.top << "," << r.right;
    EXPECT_EQ(s_->Unlock(nullptr), DDERR_NOTLOCKED);

    HDC dc = nullptr;
    ASSERT_EQ(Lock(DDLOCK_WAIT), DD_OK);
    EXPECT_EQ(Lock(DDLOCK_WAIT), DDERR_SURFACEBUSY);         // nested
    EXPECT_EQ(s_->GetDC(&dc), DDERR_SURFACEBUSY);            // DC while locked
    // A locked surface is refused both as a blit source and as a blit destination.
    EXPECT_EQ(other_->Blt(nullptr, s_.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s_->Blt(nullptr, other_.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    ASSERT_EQ(s_->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s_->Unlock(nullptr), DDERR_NOTLOCKED);

    // ReleaseDC with no DC out.
    EXPECT_EQ(s_->ReleaseDC(nullptr), DDERR_NODC);
    ASSERT_EQ(s_->GetDC(&dc), DD_OK);
    HDC second = nullptr;
    EXPECT_EQ(s_->GetDC(&second), DDERR_DCALREADYCREATED);
    EXPECT_EQ(Lock(DDLOCK_WAIT), DDERR_SURFACEBUSY);          // a DC out refuses Lock
    EXPECT_EQ(other_->Blt(nullptr, s_.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    // A handle other than the one GetDC gave is refused.
    EXPECT_EQ(s_->ReleaseDC(reinterpret_cast<HDC>(0x99)), DDERR_INVALIDPARAMS);
    ASSERT_EQ(s_->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(Lock(DDLOCK_WAIT), DD_OK);
    EXPECT_EQ(s_->Unlock(nullptr), DD_OK);
}

// The DC names the surface's own pixels and layout, and is forgotten when released (or when the
// surface goes with it still out).
TEST_F(LockFixture, DeviceContextIsOverTheSurfacePixels)
{
    DDSURFACEDESC2 d{};
    // Locked only to learn the pixel pointer and pitch that the DC must match.
    ASSERT_EQ(Lock(DDLOCK_WAIT, nullptr, &d), DD_OK);
    void* bits = d.lpSurface;
    ASSERT_EQ(s_->Unlock(nullptr), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(s_->GetDC(&dc), DD_OK);
    PavoDCTarget target;
    ASSERT_TRUE(PavoGetSurfaceDCTarget(dc, &target));
    EXPECT_EQ(target.bits, bits);
    EXPECT_EQ(target.pitch, d.lPitch);
    EXPECT_EQ(target.width, 10);
    EXPECT_EQ(target.height, 6);
    EXPECT_EQ(target.bitsPerPixel, 16);
    EXPECT_EQ(target.redMask, 0xF800u);
    EXPECT_EQ(target.greenMask, 0x07E0u);
    EXPECT_EQ(target.blueMask, 0x001Fu);
    // What is drawn through the DC is in the surface.
    static_cast<uint16_t*>(target.bits)[1] = 0x07E0;
    ASSERT_EQ(s_->ReleaseDC(dc), DD_OK);
    // After ReleaseDC the DC no longer maps to any surface.
    EXPECT_FALSE(PavoGetSurfaceDCTarget(dc, &target));
    EXPECT_EQ(Read(s_.get()).at(1, 0), 0x07E0u);

    ASSERT_EQ(other_->GetDC(&dc), DD_OK);
    // The surface is released while its DC is still out, and the lookup then fails.
    other_.Reset();
    EXPECT_FALSE(PavoGetSurfaceDCTarget(dc, &target));
}

// PAVO_DDRAW_FAIL makes the named calls answer the named error (a count limits how often), and
// malformed entries are ignored.
TEST(DDrawFailures, InjectedFromTheEnvironment)
{
    // The zero fields mean DD_OK. The rows show that names are matched regardless of case, that
    // entries are split by commas with optional spaces, and that bad entries, and a count of zero,
    // cause no failures.
    const struct
    {
        const char* setting;
        HRESULT create, cooperative, mode, surface, lock, blt, flip;
    } cases[] = {
        {"DirectDrawCreate:DDERR_NODIRECTDRAWHW", DDERR_NODIRECTDRAWHW, 0, 0, 0, 0, 0, 0},
        {"SetCooperativeLevel:DDERR_EXCLUSIVEMODEALREADYSET", 0, DDERR_EXCLUSIVEMODEALREADYSET, 0, 0, 0, 0, 0},
        {"setdisplaymode:dderr_invalidmode", 0, 0, DDERR_INVALIDMODE, 0, 0, 0, 0},
        {"CreateSurface:DDERR_OUTOFVIDEOMEMORY", 0, 0, 0, DDERR_OUTOFVIDEOMEMORY, 0, 0, 0},
        {"Lock:DDERR_SURFACELOST, Blt:DDERR_SURFACEBUSY", 0, 0, 0, 0, DDERR_SURFACELOST, DDERR_SURFACEBUSY, 0},
        {"Flip:DDERR_SURFACELOST,Lock:E_OUTOFMEMORY", 0, 0, 0, 0, E_OUTOFMEMORY, 0, DDERR_SURFACELOST},
        {"Blt:NOT_A_NAME,Nothing:DDERR_SURFACELOST,Lock,Flip:DDERR_SURFACELOST*0", 0, 0, 0, 0, 0, 0, 0},
    };
    HWND window = reinterpret_cast<HWND>(0x3030);
    // A failing stage ends its row with continue, so the later columns of that row are not
    // checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ScopedEnv env("PAVO_DDRAW_FAIL", c.setting);
        void* raw = nullptr;
        EXPECT_EQ(DirectDrawCreateEx(nullptr, &raw, IID_IDirectDraw7, nullptr), c.create);
        if (FAILED(c.create))
            continue;
        Ref<IDirectDraw7> dd(static_cast<IDirectDraw7*>(raw));
        EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), c.cooperative);
        if (FAILED(c.cooperative))
            continue;
        EXPECT_EQ(dd->SetDisplayMode(32, 16, 16, 0, 0), c.mode);
        if (FAILED(c.mode))
            continue;
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        Ref<IDirectDrawSurface7> primary;
        EXPECT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), c.surface);
        if (FAILED(c.surface))
            continue;
        Ref<IDirectDrawSurface7> plain(MakeSurface(dd.get(), 32, 16, Format565()));
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof(d);
        // Unlocked only on success, so a failed lock leaves nothing to undo.
        HRESULT locked = plain->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
        EXPECT_EQ(locked, c.lock);
        if (SUCCEEDED(locked))
            plain->Unlock(nullptr);
        EXPECT_EQ(primary->Blt(nullptr, plain.get(), nullptr, DDBLT_WAIT, nullptr), c.blt);
        // DDFLIP_NOVSYNC keeps the flip from waiting for a blank.
        EXPECT_EQ(primary->Flip(nullptr, DDFLIP_NOVSYNC), c.flip);
    }
}

TEST(DDrawFailures, CountedEntriesRunOut)
{
    // *2 makes the first two locks fail, and the third succeeds.
    ScopedEnv env("PAVO_DDRAW_FAIL", "Lock:DDERR_SURFACELOST*2");
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    Ref<IDirectDrawSurface7> s(MakeSurface(dd.get(), 4, 4, Format565()));
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
}

// The failure list is read once: a change the stand-in is not told of (a bare setenv) is not seen
// until PavoReloadDDrawControls, which ScopedEnv calls for every PAVO_DDRAW_* change.
TEST(DDrawFailures, ReadOnceUntilReloaded)
{
    // Starts the test with the variable unset and the controls reloaded.
    ScopedEnv env("PAVO_DDRAW_FAIL", nullptr);
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    Ref<IDirectDrawSurface7> s(MakeSurface(dd.get(), 4, 4, Format565()));
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    auto lockOnce = [&] {
        const HRESULT r = s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
        if (SUCCEEDED(r))
            s->Unlock(nullptr);
        return r;
    };
    ASSERT_EQ(lockOnce(), DD_OK);
    setenv("PAVO_DDRAW_FAIL", "Lock:DDERR_SURFACELOST", 1);
    // The bare setenv is not seen yet.
    EXPECT_EQ(lockOnce(), DD_OK);
    PavoReloadDDrawControls();
    EXPECT_EQ(lockOnce(), DDERR_SURFACELOST);
    // An entry without a count keeps failing.
    EXPECT_EQ(lockOnce(), DDERR_SURFACELOST);
    unsetenv("PAVO_DDRAW_FAIL");
    // The unsetenv is likewise unseen until the next reload.
    EXPECT_EQ(lockOnce(), DDERR_SURFACELOST);
    {
        // A counted entry set through ScopedEnv counts from its own setting.
        ScopedEnv counted("PAVO_DDRAW_FAIL", "Lock:DDERR_SURFACEBUSY*1");
        EXPECT_EQ(lockOnce(), DDERR_SURFACEBUSY);
        EXPECT_EQ(lockOnce(), DD_OK);
    }
    EXPECT_EQ(lockOnce(), DD_OK);
}
