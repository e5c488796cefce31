// The DirectDraw object: the module, creation, interfaces and reference counts, cooperative
// levels, display modes, video memory and surface creation.
#include "DDrawTestUtil.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinTime.h"

using namespace ddtest;

namespace {
constexpr DWORD DDSD_ALL_TEST = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;

// Whether t (ms) is a vertical blank of a 60 Hz display: the first whole millisecond at or after k / 60 s.
bool IsBlank(DWORD t)
{
    // The product is widened to 64 bits because t * 60 overflows a DWORD once t passes about 71.5
    // million ms.
    uint64_t k = uint64_t(t) * 60 / 1000;
    // k counts the whole frames elapsed by t, and (k * 1000 + 59) / 60 rounds frame k's start up
    // to a whole millisecond. For t = 17: k = 1020 / 1000 = 1, and 1059 / 60 = 17, so it is a
    // blank. For t = 16: k = 0 and 59 / 60 = 0, so it is not.
    return (k * 1000 + 59) / 60 == t;
}
} // namespace

// Registering twice must still leave both exports reachable through LoadLibraryA and
// GetProcAddress, and one FreeLibrary must balance the one load.
TEST(DirectDraw, ModuleExportsBothCreateFunctions)
{
    Pavo::RegisterDirectDrawModule();
    Pavo::RegisterDirectDrawModule(); // idempotent
    HMODULE m = LoadLibraryA("DDRAW.DLL");
    ASSERT_NE(m, nullptr);
    auto create = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(m, "DirectDrawCreate"));
    auto createEx = reinterpret_cast<LPDIRECTDRAWCREATEEX>(GetProcAddress(m, "DirectDrawCreateEx"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(createEx, nullptr);
    Ref<IDirectDraw> dd;
    ASSERT_EQ(create(nullptr, dd.out(), nullptr), DD_OK);
    void* dd7 = nullptr;
    // The DirectDrawCreateEx result arrives through a plain void* rather than a Ref, so it is
    // released by hand on the next line.
    ASSERT_EQ(createEx(nullptr, &dd7, IID_IDirectDraw7, nullptr), DD_OK);
    static_cast<IDirectDraw7*>(dd7)->Release();
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(DirectDraw, CreateArgumentsAreChecked)
{
    // Preloaded with a non-null value so that the test can see each failing call clear the
    // out-pointer.
    IDirectDraw* dd = reinterpret_cast<IDirectDraw*>(1);
    EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
    Ref<IDirectDraw> outer;
    ASSERT_EQ(DirectDrawCreate(nullptr, outer.out(), nullptr), DD_OK);
    // Any non-null outer unknown is refused. A real object is passed only so that the pointer is a
    // valid one.
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, outer.get()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(dd, nullptr);
    // A GUID that matches no display.
    GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DirectDrawCreate(&other, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
    // DDCREATE_HARDWAREONLY and DDCREATE_EMULATIONONLY name the one display.
    ASSERT_EQ(DirectDrawCreate(reinterpret_cast<GUID*>(2), &dd, nullptr), DD_OK);
    dd->Release();
    void* dd7 = reinterpret_cast<void*>(1);
    // DirectDrawCreateEx accepts IID_IDirectDraw7; asking it for the first-generation interface is
    // refused as bad parameters.
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &dd7, IID_IDirectDraw, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd7, nullptr);
}

// One object behind both generations, one reference count; the device identifier names it.
TEST(DirectDraw, InterfacesShareOneObjectAndCount)
{
    Ref<IDirectDraw> dd;
    ASSERT_EQ(DirectDrawCreate(nullptr, dd.out(), nullptr), DD_OK);
    IDirectDraw7* dd7 = nullptr;
    // After this the count is 2: the Ref's reference plus this one.
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd7)), DD_OK);
    // A count of 3 from the seventh-generation pointer shows that both interfaces share one count.
    EXPECT_EQ(dd7->AddRef(), 3u);
    EXPECT_EQ(dd7->Release(), 2u);
    IDirectDraw* back = nullptr;
    ASSERT_EQ(dd7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&back)), DD_OK);
    // Asking back for IID_IDirectDraw returns the very pointer the Ref holds, and the query added
    // a reference, so releasing it returns 2.
    EXPECT_EQ(back, dd.get());
    EXPECT_EQ(back->Release(), 2u);
    void* none = reinterpret_cast<void*>(1);
    // A surface interface is not offered by the DirectDraw object, and the refusal writes null
    // over the sentinel.
    EXPECT_EQ(dd7->QueryInterface(IID_IDirectDrawSurface7, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    DDDEVICEIDENTIFIER2 id;
    EXPECT_EQ(dd7->GetDeviceIdentifier(nullptr, 0), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd7->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_STRNE(id.szDriver, "");
    EXPECT_STRNE(id.szDescription, "");
    DDDEVICEIDENTIFIER2 again;
    // The host-identifier flag yields the same GUID as the default query.
    ASSERT_EQ(dd7->GetDeviceIdentifier(&again, DDGDI_GETHOSTIDENTIFIER), DD_OK);
    EXPECT_TRUE(IsEqualGUID(id.guidDeviceIdentifier, again.guidDeviceIdentifier));
    // The identifier's GUID names the display to the create functions too.
    IDirectDraw* byGuid = nullptr;
    ASSERT_EQ(DirectDrawCreate(&id.guidDeviceIdentifier, &byGuid, nullptr), DD_OK);
    byGuid->Release();
    EXPECT_EQ(dd7->Release(), 1u);
}

TEST(DirectDraw, CooperativeLevels)
{
    // Two objects are needed to show that exclusive ownership is held by one at a time.
    Ref<IDirectDraw7> a(MakeDirectDraw());
    Ref<IDirectDraw7> b(MakeDirectDraw());
    HWND window = reinterpret_cast<HWND>(0x1234);
    const struct
    {
        HWND hwnd;
        DWORD flags;
        HRESULT want;
    } cases[] = {
        {nullptr, 0, DDERR_INVALIDPARAMS},
        {window, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
        {window, DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {window, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {nullptr, DDSCL_NORMAL, DD_OK},
        {window, DDSCL_NORMAL | DDSCL_MULTITHREADED, DD_OK},
        {window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT, DD_OK},
    };
    // The rows run in order on a, and the last row succeeds, so a leaves the loop as the exclusive
    // owner that the lines below rely on. The rows show that a null window passes only with
    // DDSCL_NORMAL, that exclusive and full screen must come together with a window, and that
    // normal cannot be mixed with them.
    for (const auto& c : cases)
        EXPECT_EQ(a->SetCooperativeLevel(c.hwnd, c.flags), c.want) << std::hex << c.flags;
    // One exclusive owner at a time, until it leaves (by level or by release).
    EXPECT_EQ(b->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_EXCLUSIVEMODEALREADYSET);
    // The refused request leaves b's own state untouched.
    EXPECT_EQ(b->TestCooperativeLevel(), DD_OK);
    // Dropping a to normal gives up exclusivity, so b's next request succeeds.
    ASSERT_EQ(a->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(b->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // Releasing b's last reference gives up its exclusivity just as a level change would.
    b.Reset();
    EXPECT_EQ(a->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
}

// Full-screen modes are logical: 16 or 32 bits at any sane size, only in exclusive mode; the
// primary then has the mode's size and layout with one back buffer, and the desktop's refresh.
TEST(DirectDraw, DisplayModeShapesThePrimaryChain)
{
    Ref<IDirectDraw> dd;
    ASSERT_EQ(DirectDrawCreate(nullptr, dd.out(), nullptr), DD_OK);
    HWND window = reinterpret_cast<HWND>(0x4321);
    // Refused before any exclusive level is set.
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 16), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // Only 16 and 32 bits are accepted; 8, 15 and 24 are refused.
    for (DWORD bpp : {8u, 15u, 24u})
        EXPECT_EQ(dd->SetDisplayMode(800, 600, bpp), DDERR_INVALIDMODE) << bpp;
    EXPECT_EQ(dd->SetDisplayMode(0, 600, 16), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->SetDisplayMode(100000, 600, 16), DDERR_INVALIDMODE);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 16), DD_OK);

    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    // Exactly one back buffer is asked for through DDSD_BACKBUFFERCOUNT.
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    Ref<IDirectDrawSurface> primary;
    ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
    DDSURFACEDESC got{};
    got.dwSize = sizeof(got);
    ASSERT_EQ(primary->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.dwWidth, 800u);
    EXPECT_EQ(got.dwHeight, 600u);
    EXPECT_EQ(got.ddpfPixelFormat.dwRGBBitCount, 16u);
    // A green mask of 0x07E0 is six bits at bits 5 to 10, the 5-6-5 layout.
    EXPECT_EQ(got.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    // 800 pixels of 2 bytes each give at least 1600 bytes per row.
    EXPECT_GE(got.lPitch, 1600);
    EXPECT_TRUE(got.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);
    EXPECT_TRUE(got.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(got.dwBackBufferCount, 1u);

    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    Ref<IDirectDrawSurface> back;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, back.out()), DD_OK);
    Ref<IDirectDrawSurface> none;
    // In a two-buffer chain the back buffer has no back buffer of its own.
    EXPECT_EQ(back->GetAttachedSurface(&caps, none.out()), DDERR_NOTFOUND);
    caps.dwCaps = DDSCAPS_TEXTURE;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, none.out()), DDERR_NOTFOUND);
    // A second primary while one lives is refused.
    Ref<IDirectDrawSurface> second;
    // The same description is reused, so only the live primary makes the difference.
    EXPECT_EQ(dd->CreateSurface(&desc, second.out(), nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);

    DWORD hz = 0;
    EXPECT_EQ(dd->GetMonitorFrequency(nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->GetMonitorFrequency(&hz), DD_OK);
    EXPECT_EQ(hz, 60u);

    // Flipping swaps what the two buffers hold.
    Ref<IDirectDrawSurface7> front7, back7;
    // Fill and Read take seventh-generation surfaces, hence these queries.
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(front7.out())), DD_OK);
    ASSERT_EQ(back->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(back7.out())), DD_OK);
    // Two distinct fill values make the swap visible at any pixel.
    Fill(front7.get(), [](int, int) { return 0x1111u; });
    Fill(back7.get(), [](int, int) { return 0x2222u; });
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(Read(front7.get()).at(5, 5), 0x2222u);
    EXPECT_EQ(Read(back7.get()).at(5, 5), 0x1111u);
    // Only the front of the chain can be flipped.
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    // Back to the buffer that was in front first.
    ASSERT_EQ(dd->FlipToGDISurface(), DD_OK);
    // After FlipToGDISurface, the pixel at (5, 5) reads 0x1111 again.
    EXPECT_EQ(Read(front7.get()).at(5, 5), 0x1111u);

    // Surfaces made afterwards without a format get the mode's.
    Ref<IDirectDrawSurface7> plain;
    Ref<IDirectDraw7> dd7;
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(dd7.out())), DD_OK);
    DDSURFACEDESC2 d2{};
    d2.dwSize = sizeof(d2);
    // No DDSD_PIXELFORMAT is set, so the format comes from the display mode.
    d2.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d2.dwWidth = 10;
    d2.dwHeight = 10;
    d2.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(dd7->CreateSurface(&d2, plain.out(), nullptr), DD_OK);
    DDPIXELFORMAT pf{};
    ASSERT_EQ(plain->GetPixelFormat(&pf), DD_OK);
    EXPECT_EQ(pf.dwRGBBitCount, 16u);
    // A red mask of 0xF800 is the top five of 16 bits, the same 5-6-5 layout as the mode.
    EXPECT_EQ(pf.dwRBitMask, 0xF800u);

    // Changing the mode takes the chain's memory away.
    EXPECT_EQ(primary->IsLost(), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(1024, 768, 32), DD_OK);
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(plain->IsLost(), DD_OK); // system memory
    EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
}

// The Flip waits for the next vertical blank of the desktop's refresh on the platform clock.
TEST(DirectDraw, FlipWaitsForTheNextVerticalBlank)
{
    // The loop below expects timeGetTime to move only by Flip's wait and the DDFLIP_NOVSYNC flip
    // to leave it unchanged, which needs the manual clock.
    PavoClockSetManual(true);
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    HWND window = reinterpret_cast<HWND>(0x77);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // A refresh of 0 takes the default; asking for 75 Hz, which is not the desktop's 60, is
    // refused.
    ASSERT_EQ(dd->SetDisplayMode(64, 48, 32, 0, 0), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(64, 48, 32, 75, 0), DDERR_INVALIDMODE);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    Ref<IDirectDrawSurface7> primary;
    ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
    // At 60 Hz the blanks fall at 0, 17, 34, 50, 67 ... ms.
    for (int i = 0; i < 5; ++i) {
        DWORD before = timeGetTime();
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        DWORD after = timeGetTime();
        // Strictly greater means that a flip made exactly on a blank still waits for the next one.
        // The gaps at 60 Hz are 16 or 17 ms, so the wait never exceeds 17.
        EXPECT_GT(after, before);
        EXPECT_LE(after - before, 17u);
        EXPECT_TRUE(IsBlank(after)) << after;
    }
    DWORD before = timeGetTime();
    // DDFLIP_NOVSYNC returns without waiting, so the manual clock stays where it was.
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_NOVSYNC), DD_OK);
    EXPECT_EQ(timeGetTime(), before);
    PavoClockSetManual(false);
}

TEST(DirectDraw, SurfaceCreationIsChecked)
{
    Ref<IDirectDraw7> fresh;
    void* raw = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &raw, IID_IDirectDraw7, nullptr), DD_OK);
    // Writing through out()[0] hands the raw reference to the Ref.
    fresh.out()[0] = static_cast<IDirectDraw7*>(raw);
    Ref<IDirectDrawSurface7> s;
    HRESULT hr = DD_OK;
    // MakeSurface reports its HRESULT through the last argument. The fresh object has no
    // cooperative level set, which creation requires.
    s.out()[0] = MakeSurface(fresh.get(), 8, 8, Format565(), DDSCAPS_OFFSCREENPLAIN, &hr);
    EXPECT_EQ(hr, DDERR_NOCOOPERATIVELEVELSET);

    // Unlike fresh, this object accepts surfaces, and the windowed flip-chain row below shows that
    // its level is not exclusive.
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    const struct
    {
        const char* what;
        DWORD flags;
        DWORD width, height;
        DDPIXELFORMAT format;
        DWORD caps;
        HRESULT want;
    } cases[] = {
        {"no size", DDSD_CAPS | DDSD_PIXELFORMAT, 0, 0, Format565(), DDSCAPS_OFFSCREENPLAIN, DDERR_INVALIDPARAMS},
        {"zero width", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 0, 4, {}, 0, DDERR_INVALIDPARAMS},
        {"too wide", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 20000, 4, {}, 0, DDERR_TOOBIGWIDTH},
        {"too high", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 4, 20000, {}, 0, DDERR_TOOBIGHEIGHT},
        {"both memories", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 4, 4, {}, DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY,
         DDERR_INVALIDCAPS},
        {"24 bits", DDSD_ALL_TEST, 4, 4, RgbFormat(24, 0xFF0000, 0xFF00, 0xFF), 0, DDERR_INVALIDPIXELFORMAT},
        {"overlapping masks", DDSD_ALL_TEST, 4, 4, RgbFormat(16, 0xF800, 0x0FE0, 0x001F), 0, DDERR_INVALIDPIXELFORMAT},
        {"split mask", DDSD_ALL_TEST, 4, 4, RgbFormat(16, 0xF800, 0x07E0, 0x0015), 0, DDERR_INVALIDPIXELFORMAT},
        {"mask past 16 bits", DDSD_ALL_TEST, 4, 4, RgbFormat(16, 0xF8000, 0x07E0, 0x001F), 0, DDERR_INVALIDPIXELFORMAT},
        {"primary with a size", DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 4, 4, {}, DDSCAPS_PRIMARYSURFACE,
         DDERR_INVALIDPARAMS},
        {"flip chain while windowed", DDSD_CAPS | DDSD_BACKBUFFERCOUNT, 0, 0, {},
         DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, DDERR_NOEXCLUSIVEMODE},
        {"4-4-4-4", DDSD_ALL_TEST, 4, 4, RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000), DDSCAPS_TEXTURE, DD_OK},
        {"1-5-5-5", DDSD_ALL_TEST, 4, 4, RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000), DDSCAPS_TEXTURE, DD_OK},
        {"bgr 32", DDSD_ALL_TEST, 4, 4, RgbFormat(32, 0xFF, 0xFF00, 0xFF0000), 0, DD_OK},
    };
    // Each row is checked on a fresh description. The overlapping row's green 0x0FE0 shares bit 11
    // with red, the split row's blue 0x0015 has gaps, and the past-16-bits row's red 0xF8000 lies
    // above bit 15.
    for (const auto& c : cases) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = c.flags;
        desc.dwWidth = c.width;
        desc.dwHeight = c.height;
        // Set on every row; only the flip-chain row names it in its flags.
        desc.dwBackBufferCount = 1;
        desc.ddpfPixelFormat = c.format;
        desc.ddsCaps.dwCaps = c.caps;
        Ref<IDirectDrawSurface7> made;
        EXPECT_EQ(dd->CreateSurface(&desc, made.out(), nullptr), c.want) << c.what;
        // A failure must leave the out-pointer null, and a success must fill it.
        EXPECT_EQ(made.get() != nullptr, c.want == DD_OK) << c.what;
    }

    // dwSize must be our own structure's: the 32-bit sizes are refused.
    DDSURFACEDESC2 desc{};
    desc.dwSize = 124;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(dd->CreateSurface(&desc, s.out(), nullptr), DDERR_INVALIDPARAMS);
    Ref<IDirectDraw> dd1;
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(dd1.out())), DD_OK);
    DDSURFACEDESC old{};
    old.dwSize = 108;
    old.dwFlags = DDSD_CAPS;
    old.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    Ref<IDirectDrawSurface> s1;
    EXPECT_EQ(dd1->CreateSurface(&old, s1.out(), nullptr), DDERR_INVALIDPARAMS);
    old.dwSize = sizeof(old);
    // With the first generation's own size, a primary with caps alone is accepted.
    EXPECT_EQ(dd1->CreateSurface(&old, s1.out(), nullptr), DD_OK);
    EXPECT_EQ(dd1->CreateSurface(&old, s1.out(), dd1.get()), CLASS_E_NOAGGREGATION);
}

// Surfaces answer both generations through QueryInterface, with one count.
TEST(DirectDraw, SurfaceInterfaces)
{
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    Ref<IDirectDrawSurface7> s(MakeSurface(dd.get(), 5, 3, FormatX8888()));
    IDirectDrawSurface* old = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&old)), DD_OK);
    DDSURFACEDESC d1{};
    d1.dwSize = sizeof(d1);
    ASSERT_EQ(old->GetSurfaceDesc(&d1), DD_OK);
    EXPECT_EQ(d1.dwWidth, 5u);
    EXPECT_EQ(d1.dwHeight, 3u);
    EXPECT_EQ(d1.ddpfPixelFormat.dwRGBBitCount, 32u);
    // Five 4-byte pixels give at least 20 bytes per row.
    EXPECT_GE(d1.lPitch, 20);
    EXPECT_TRUE(d1.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    EXPECT_TRUE(d1.ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN);
    // A size the first-generation GetSurfaceDesc does not take is refused.
    d1.dwSize = 108;
    EXPECT_EQ(old->GetSurfaceDesc(&d1), DDERR_INVALIDPARAMS);
    IDirectDrawSurface7* again = nullptr;
    ASSERT_EQ(old->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&again)), DD_OK);
    EXPECT_EQ(again, s.get());
    // The Ref, old and again each hold one reference on the shared count, so the counts fall 3 to
    // 2 to 1.
    EXPECT_EQ(again->Release(), 2u);
    EXPECT_EQ(old->Release(), 1u);
    void* none = nullptr;
    EXPECT_EQ(s->QueryInterface(IID_IDirectDraw7, &none), E_NOINTERFACE);
    // A blit between generations takes either pointer.
    IDirectDrawSurface* src1 = nullptr;
    Ref<IDirectDrawSurface7> src(MakeSurface(dd.get(), 5, 3, FormatX8888()));
    ASSERT_EQ(src->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&src1)), DD_OK);
    ASSERT_EQ(s->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&old)), DD_OK);
    EXPECT_EQ(old->Blt(nullptr, src1, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    old->Release();
    src1->Release();
}

// The video-memory budget: 256 MB by default, less what video-memory surfaces hold; a surface that
// does not fit fails when video memory was asked for, and goes to system memory when nothing was.
TEST(DirectDraw, VideoMemoryBudget)
{
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    DDSCAPS2 caps = {DDSCAPS_VIDEOMEMORY, 0, 0, 0};
    DWORD total = 0, free = 0;
    {
        ScopedEnv unset("PAVO_DDRAW_VIDMEM", nullptr);
        ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
        // With the variable unset the total is 256 << 20 = 268435456 bytes.
        EXPECT_EQ(total, 256u << 20);
    }
    // A value of "1" sets a budget of 1 MB, that is 1048576 bytes.
    ScopedEnv budget("PAVO_DDRAW_VIDMEM", "1");
    ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
    EXPECT_EQ(total, 1u << 20);
    EXPECT_EQ(free, 1u << 20);
    DWORD before = free;
    Ref<IDirectDrawSurface7> v(MakeSurface(dd.get(), 256, 256, FormatX8888(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY));
    ASSERT_EQ(dd->GetAvailableVidMem(&caps, nullptr, &free), DD_OK);
    // 256 x 256 pixels x 4 bytes = 262144 bytes, a quarter of the budget.
    EXPECT_EQ(before - free, 256u * 256u * 4u);
    HRESULT hr = DD_OK;
    Ref<IDirectDrawSurface7> big(
        MakeSurface(dd.get(), 512, 512, FormatX8888(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, &hr));
    // 512 x 512 x 4 = 1048576 bytes, more than the 786432 left.
    EXPECT_EQ(hr, DDERR_OUTOFVIDEOMEMORY);
    // The same size with no memory caps does not fail but lands in system memory.
    big.out()[0] = MakeSurface(dd.get(), 512, 512, FormatX8888(), DDSCAPS_OFFSCREENPLAIN);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(big->GetSurfaceDesc(&d), DD_OK);
    EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    v.Reset();
    ASSERT_EQ(dd->GetAvailableVidMem(&caps, nullptr, &free), DD_OK);
    // Releasing the video-memory surface returns its 262144 bytes to the free count.
    EXPECT_EQ(free, before);
    EXPECT_EQ(dd->GetAvailableVidMem(nullptr, &total, &free), DDERR_INVALIDPARAMS);
}

TEST(DirectDraw, ClipperKeepsItsWindow)
{
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    Ref<IDirectDrawClipper> clipper;
    // Any non-zero flags value is refused.
    EXPECT_EQ(dd->CreateClipper(1, clipper.out(), nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
    HWND hwnd = reinterpret_cast<HWND>(0x55);
    ASSERT_EQ(clipper->SetHWnd(0, hwnd), DD_OK);
    HWND got = nullptr;
    ASSERT_EQ(clipper->GetHWnd(&got), DD_OK);
    EXPECT_EQ(got, hwnd);
    Ref<IDirectDrawSurface7> s(MakeSurface(dd.get(), 4, 4, Format565()));
    Ref<IDirectDrawClipper> attached;
    EXPECT_EQ(s->GetClipper(attached.out()), DDERR_NOCLIPPERATTACHED);
    ASSERT_EQ(s->SetClipper(clipper.get()), DD_OK);
    // The surface holds its own reference: the caller's may go.
    IDirectDrawClipper* raw = clipper.get();
    // Three references are held: the caller's Ref, the surface's own and this AddRef.
    EXPECT_EQ(raw->AddRef(), 3u);
    raw->Release();
    clipper.Reset();
    ASSERT_EQ(s->GetClipper(attached.out()), DD_OK);
    EXPECT_EQ(attached.get(), raw);
}
