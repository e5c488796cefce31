// The display stand-in with real windows of the window layer: the windowed primary is the desktop,
// primary blits are clipped to the clipper window's client area, and minimising an exclusive
// full-screen window loses video memory.
#include <sys/wait.h>
#include <unistd.h>

#include "DDrawTestUtil.h"
#include "platform/ddraw/Presenter.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinFile.h"

using namespace ddtest;

namespace {

HRESULT MakePrimary(IDirectDraw7* dd, bool chain, IDirectDrawSurface7** out)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | (chain ? DDSD_BACKBUFFERCOUNT : 0);
    desc.dwBackBufferCount = chain ? 1 : 0;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | (chain ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0);
    return dd->CreateSurface(&desc, out, nullptr);
}

} // namespace

// The windowed primary covers the desktop in the desktop's layout, or is refused for a depth no
// surface has; the refresh is the desktop's.  Run under several desktops by DesktopsOfEveryDepth.
TEST(DesktopPrimary, FollowsTheDesktop)
{
    const PavoDesktopMode desktop = PavoDesktop();
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    DWORD hz = 0;
    ASSERT_EQ(dd->GetMonitorFrequency(&hz), DD_OK);
    EXPECT_EQ(hz, static_cast<DWORD>(desktop.refreshHz));
    Ref<IDirectDrawSurface7> primary;
    HRESULT hr = MakePrimary(dd.get(), false, primary.out());
    if (desktop.bitsPerPixel != 15 && desktop.bitsPerPixel != 16 && desktop.bitsPerPixel != 32) {
        EXPECT_EQ(hr, DDERR_INVALIDPIXELFORMAT);
        return;
    }
    ASSERT_EQ(hr, DD_OK);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(primary->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, static_cast<DWORD>(desktop.width));
    EXPECT_EQ(d.dwHeight, static_cast<DWORD>(desktop.height));
    const char* control = std::getenv("PAVO_DDRAW_PRIMARY");
    const std::string masks = control ? control : "";
    DWORD r = 0xFF0000, g = 0xFF00, b = 0xFF;
    if (desktop.bitsPerPixel == 16 && masks != "555")
        r = 0xF800, g = 0x07E0, b = 0x001F;
    else if (desktop.bitsPerPixel == 15 || (desktop.bitsPerPixel == 16 && masks == "555"))
        r = 0x7C00, g = 0x03E0, b = 0x001F;
    if (masks == "bgr")
        std::swap(r, b);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, desktop.bitsPerPixel == 32 ? 32u : 16u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, r);
    EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, g);
    EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, b);
    // Surfaces without a format of their own get the primary's.
    Ref<IDirectDrawSurface7> plain;
    DDSURFACEDESC2 pd{};
    pd.dwSize = sizeof(pd);
    pd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    pd.dwWidth = pd.dwHeight = 4;
    pd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(dd->CreateSurface(&pd, plain.out(), nullptr), DD_OK);
    DDPIXELFORMAT pf{};
    ASSERT_EQ(plain->GetPixelFormat(&pf), DD_OK);
    EXPECT_EQ(pf.dwRBitMask, r);

    // On a 5-6-5 desktop, a window's frame is widened pixel for pixel as the screen shows it: red
    // and blue v * 255 / 31, green in two parts, (v >> 3) * 8 * 255 / 63 + (v & 7) * 4.
    if (desktop.bitsPerPixel != 16 || !masks.empty())
        return;
    static const uint32_t worked[][2] = {
        {(20u << 11) | (21u << 5) | 31u, 0xA454FF}, // 164, 84, 255
        {(1u << 11) | (24u << 5) | 0u, 0x086100},   // 8, 97, 0
        {(31u << 11) | (63u << 5) | 5u, 0xFFFE29},  // 255, 254, 41
        {0xFFFF, 0xFFFEFF},
        {0, 0},
    };
    ScopedEnv dump("PAVO_FRAME_DUMP", "/tmp/pavo-ddraw-unused.png");
    HWND hwnd = MakeWindow(3, 2, 5, 1);
    Ref<IDirectDrawClipper> clipper;
    ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, hwnd), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);
    Ref<IDirectDrawSurface7> frame(MakeSurface(dd.get(), 5, 1, Format565()));
    Fill(frame.get(), [](int x, int) { return worked[x][0]; });
    RECT to = {3, 2, 8, 3};
    ASSERT_EQ(primary->Blt(&to, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<uint32_t> kept;
    int w = 0, h = 0;
    ASSERT_TRUE(Pavo::DDraw::LastFrame(&kept, &w, &h));
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kept[size_t(i)], 0xFF000000u | worked[i][1]) << std::hex << worked[i][0];
    DestroyWindow(hwnd);
}

TEST(DesktopPrimary, DesktopsOfEveryDepth)
{
    char self[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    const struct
    {
        const char* desktop;
        const char* primary;
    } runs[] = {
        {"800x600x15@75", nullptr}, {"800x600x16@60", nullptr}, {"640x480x24@60", nullptr},
        {"1280x720x32@50", nullptr}, {"800x600x16@60", "555"},  {"800x600x16@60", "bgr"},
        {"320x200x32@60", "bgr"},   {"320x200x8@60", nullptr},
    };
    for (const auto& run : runs) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("PAVO_DESKTOP", run.desktop, 1);
            if (run.primary)
                setenv("PAVO_DDRAW_PRIMARY", run.primary, 1);
            else
                unsetenv("PAVO_DDRAW_PRIMARY");
            execl(self, self, "--gtest_filter=DesktopPrimary.FollowsTheDesktop", static_cast<char*>(nullptr));
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << run.desktop << " " << (run.primary ? run.primary : "");
    }
}

// A primary blit with a clipper on a window lands only inside the window's client area, at the
// client's desktop position; what is presented (and dumped) is that client area.
TEST(WindowedPrimary, BlitsAreClippedToTheClientArea)
{
    ScopedEnv dump("PAVO_FRAME_DUMP", "/dev/null/unused.png");
    const PavoDesktopMode desktop = PavoDesktop();
    ASSERT_EQ(desktop.bitsPerPixel, 32) << "runs on the default desktop";
    HWND hwnd = MakeWindow(100, 60, 40, 30);
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
    Ref<IDirectDrawSurface7> primary;
    ASSERT_EQ(MakePrimary(dd.get(), false, primary.out()), DD_OK);
    Fill(primary.get(), [](int, int) { return 0x123456u; });
    Ref<IDirectDrawClipper> clipper;
    ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, hwnd), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);

    Ref<IDirectDrawSurface7> frame(MakeSurface(dd.get(), 60, 50, FormatX8888()));
    Fill(frame.get(), [](int x, int y) { return static_cast<uint32_t>(y << 8 | x); });
    RECT to = {90, 50, 150, 100}; // reaches 10 pixels past the client on every side but the bottom
    ASSERT_EQ(primary->Blt(&to, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    Pixels p = Read(primary.get());
    for (int y = 45; y < 100; ++y) {
        for (int x = 85; x < 155; ++x) {
            bool inside = x >= 100 && x < 140 && y >= 60 && y < 90;
            uint32_t want = inside ? static_cast<uint32_t>((y - 50) << 8 | (x - 90)) : 0x123456u;
            ASSERT_EQ(p.at(x, y), want) << x << "," << y;
        }
    }
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    ASSERT_TRUE(Pavo::DDraw::LastFrame(&argb, &w, &h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(argb[0], 0xFF000000u | (10u << 8 | 10u));

    // Wholly outside the client: nothing written, no error.
    RECT away = {0, 0, 20, 20};
    ASSERT_EQ(primary->Blt(&away, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Read(primary.get()).at(5, 5), 0x123456u);
    DestroyWindow(hwnd);
}

// Minimising the exclusive full-screen window loses the primary chain and video memory until they
// are made again; system memory is never lost, and a windowed program loses nothing.
TEST(Loss, MinimisingExclusiveFullScreenLosesVideoMemory)
{
    HWND hwnd = MakeWindow(0, 0, 64, 48);
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(64, 48, 16, 0, 0), DD_OK);
    Ref<IDirectDrawSurface7> primary, back;
    ASSERT_EQ(MakePrimary(dd.get(), true, primary.out()), DD_OK);
    DDSCAPS2 caps = {DDSCAPS_BACKBUFFER, 0, 0, 0};
    ASSERT_EQ(primary->GetAttachedSurface(&caps, back.out()), DD_OK);
    Ref<IDirectDrawSurface7> video(MakeSurface(dd.get(), 8, 8, Format565(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY));
    Ref<IDirectDrawSurface7> system(MakeSurface(dd.get(), 8, 8, Format565()));
    Ref<IDirectDrawSurface7> managed;
    DDSURFACEDESC2 texture{};
    texture.dwSize = sizeof(texture);
    texture.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    texture.dwWidth = texture.dwHeight = 8;
    texture.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    texture.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    ASSERT_EQ(dd->CreateSurface(&texture, managed.out(), nullptr), DD_OK);
    EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);

    ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hwnd));
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    HDC dc = nullptr;
    EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_NOVSYNC), DDERR_SURFACELOST);
    EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Blt(nullptr, system.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(video->GetDC(&dc), DDERR_SURFACELOST);
    EXPECT_EQ(system->Blt(nullptr, video.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(system->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(system->Unlock(nullptr), DD_OK);
    EXPECT_EQ(managed->IsLost(), DD_OK);

    // Restored: what was lost stays lost until made again.
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    back.Reset();
    primary.Reset();
    video.Reset();
    ASSERT_EQ(MakePrimary(dd.get(), true, primary.out()), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_NOVSYNC), DD_OK);
    video.out()[0] = MakeSurface(dd.get(), 8, 8, Format565(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(video->IsLost(), DD_OK);

    // Leaving full screen changes the mode back, which loses video memory too.  Windowed,
    // minimising loses nothing.
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    primary.Reset();
    ASSERT_EQ(MakePrimary(dd.get(), false, primary.out()), DD_OK);
    video.out()[0] = MakeSurface(dd.get(), 8, 8, Format565(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_EQ(primary->IsLost(), DD_OK);
    EXPECT_EQ(video->IsLost(), DD_OK);
    DestroyWindow(hwnd);
}

// Releasing the DirectDraw object takes its video memory with it; system memory stays usable.
TEST(Loss, ReleasingTheObjectLosesItsVideoMemory)
{
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    Ref<IDirectDrawSurface7> video(MakeSurface(dd.get(), 8, 8, Format565(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY));
    Ref<IDirectDrawSurface7> system(MakeSurface(dd.get(), 8, 8, Format565()));
    dd.Reset();
    EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->IsLost(), DD_OK);
    Fill(system.get(), [](int, int) { return 0x5555u; });
    EXPECT_EQ(Read(system.get()).at(7, 7), 0x5555u);
}
