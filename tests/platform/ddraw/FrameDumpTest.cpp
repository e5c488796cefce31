// The frame dump, read back by ImageMagick: 5-6-5 frames widen by repeating bits (as the presenter
// shows them), 32-bit frames keep their bytes, and the file is written at exit.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DDrawTestUtil.h"
#include "platform/ddraw/Presenter.h"

using namespace ddtest;

namespace {

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("pavo-ddraw-") + std::to_string(getpid()) + "-" + name))
        .string();
}

// Runs a command and returns what it printed.
std::string Capture(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

// Switches `dd` to a full-screen mode and makes its primary surface in `primary`.
void OpenPrimary(IDirectDraw7* dd, HWND window, int width, int height, DWORD bits, Ref<IDirectDrawSurface7>& primary)
{
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), bits, 0, 0), DD_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
}

// A full-screen primary of the given mode with a pattern blitted onto it (which presents it).
void PresentPattern(IDirectDraw7* dd, int width, int height, DWORD bits, const DDPIXELFORMAT& format,
                    uint32_t (*pattern)(int, int))
{
    Ref<IDirectDrawSurface7> primary;
    ASSERT_NO_FATAL_FAILURE(OpenPrimary(dd, reinterpret_cast<HWND>(0x5150), width, height, bits, primary));
    Ref<IDirectDrawSurface7> frame(MakeSurface(dd, width, height, format));
    Fill(frame.get(), pattern);
    ASSERT_EQ(primary->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
}

uint32_t Pattern565(int x, int y)
{
    return static_cast<uint32_t>((x * 2 + y * 64) * 37) & 0xFFFF;
}

uint32_t Pattern8888(int x, int y)
{
    return Noise(x, y) & 0xFFFFFF;
}

} // namespace

// 5-6-5 frames are widened the way the presenter's SDL renderer widens them on a 32-bit screen (the
// screenshot tests compare the two).  Its two ways, worked out: shown pixel for pixel, red and blue
// v * 255 / 31 and green in two parts, (v >> 3) * 8 * 255 / 63 + (v & 7) * 4; scaled (letterboxed
// full screen), every channel v * 255 / max; all cut toward zero.
TEST(FrameDump, SixteenBitFramesWidenAsTheScreenShowsThem)
{
    ScopedEnv dump("PAVO_FRAME_DUMP", TempPath("unused.png").c_str());
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    PresentPattern(dd.get(), 40, 30, 16, Format565(), Pattern565);
    const std::string path = TempPath("565.png");
    ASSERT_TRUE(Pavo::DDraw::WriteLastFrame(path));
    EXPECT_EQ(Capture("/usr/bin/identify -format '%w %h %[bit-depth]' " + path), "40 30 8");
    std::vector<uint32_t> kept;
    int w = 0, h = 0;
    ASSERT_TRUE(Pavo::DDraw::LastFrame(&kept, &w, &h));
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 30);
    const std::string rgb = Capture("/usr/bin/convert " + path + " -depth 8 rgb:-");
    ASSERT_EQ(rgb.size(), 40u * 30u * 3u);
    for (int i = 0; i < 40 * 30; ++i) {
        const auto* got = reinterpret_cast<const uint8_t*>(rgb.data()) + i * 3;
        ASSERT_EQ((0xFF000000u | uint32_t(got[0]) << 16 | uint32_t(got[1]) << 8 | got[2]), kept[size_t(i)]) << i;
    }

    const struct
    {
        uint32_t pixel, scaled;
    } worked[] = {
        {(20u << 11) | (21u << 5) | 31u, 0xA455FF}, // 164, 85, 255
        {(1u << 11) | (24u << 5) | 0u, 0x086100},   // 8, 97, 0
        {(31u << 11) | (63u << 5) | 5u, 0xFFFF29},  // 255, 255, 41
        {0xFFFF, 0xFFFFFF},
        {0, 0},
    };
    static uint32_t values[5];
    for (int i = 0; i < 5; ++i)
        values[i] = worked[i].pixel;
    auto shown = [](int x, int) { return values[x]; };

    // Full screen in a 5 x 1 mode: scaled up to the desktop.
    dd.Reset(); // one exclusive owner at a time
    Ref<IDirectDraw7> dd2(MakeDirectDraw());
    PresentPattern(dd2.get(), 5, 1, 16, Format565(), shown);
    ASSERT_TRUE(Pavo::DDraw::LastFrame(&kept, &w, &h));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kept[size_t(i)], 0xFF000000u | worked[i].scaled) << std::hex << worked[i].pixel;

    // Pixel for pixel (a window on a 16-bit desktop): DesktopPrimary.FollowsTheDesktop.
    std::remove(path.c_str());
}

TEST(FrameDump, ThirtyTwoBitFramesKeepTheirBytes)
{
    ScopedEnv dump("PAVO_FRAME_DUMP", TempPath("unused.png").c_str());
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    PresentPattern(dd.get(), 33, 17, 32, FormatX8888(), Pattern8888);
    const std::string path = TempPath("8888.png");
    ASSERT_TRUE(Pavo::DDraw::WriteLastFrame(path));
    const std::string rgb = Capture("/usr/bin/convert " + path + " -depth 8 rgb:-");
    ASSERT_EQ(rgb.size(), 33u * 17u * 3u);
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 33; ++x) {
            uint32_t p = Pattern8888(x, y);
            const auto* got = reinterpret_cast<const uint8_t*>(rgb.data()) + (y * 33 + x) * 3;
            ASSERT_EQ((uint32_t(got[0]) << 16 | uint32_t(got[1]) << 8 | got[2]), p) << x << "," << y;
        }
    }
    std::remove(path.c_str());
}

// The dump is written when the program exits, to the file the variable names; a relative name is
// taken from the folder the program started in, although it changes its folder meanwhile.
TEST(FrameDump, WrittenAtExit)
{
    const std::string name = "pavo-ddraw-exit-" + std::to_string(getpid()) + ".png";
    const std::string path = (std::filesystem::current_path() / name).string();
    std::remove(path.c_str());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("PAVO_FRAME_DUMP", name.c_str(), 1);
        IDirectDraw7* dd = MakeDirectDraw();
        PresentPattern(dd, 24, 8, 16, Format565(), Pattern565);
        if (chdir("/") != 0)
            std::_Exit(3);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Capture("/usr/bin/identify -format '%w %h' " + path), "24 8");
    std::remove(path.c_str());
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A present only remembers its frame: the pixels are copied once, when the surface holding them is
// about to change other than by the next present, or goes; the dump shows the frame presented last.
TEST(FrameDump, OnlyTheFrameItWritesIsCopied)
{
    ScopedEnv dump("PAVO_FRAME_DUMP", TempPath("unused.png").c_str());
    Ref<IDirectDraw7> dd(MakeDirectDraw());
    Ref<IDirectDrawSurface7> primary;
    ASSERT_NO_FATAL_FAILURE(OpenPrimary(dd.get(), reinterpret_cast<HWND>(0x5151), 32, 16, 32, primary));
    Ref<IDirectDrawSurface7> frame(MakeSurface(dd.get(), 32, 16, FormatX8888()));
    auto pattern = [](int step) { return [step](int x, int y) { return (Pattern8888(x, y) + step * 0x010203u) & 0xFFFFFF; }; };
    auto expectKept = [&](int step, const char* what) {
        std::vector<uint32_t> kept;
        int w = 0, h = 0;
        ASSERT_TRUE(Pavo::DDraw::LastFrame(&kept, &w, &h)) << what;
        ASSERT_EQ(w * h, 32 * 16) << what;
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(kept[size_t(i)], 0xFF000000u | pattern(step)(i % 32, i / 32)) << what << " at " << i;
    };

    const int before = Pavo::DDraw::KeptFrameCopies().load();
    for (int step = 0; step < 20; ++step) {
        Fill(frame.get(), pattern(step));
        ASSERT_EQ(primary->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    }
    EXPECT_EQ(Pavo::DDraw::KeptFrameCopies().load(), before) << "no copy for a present";

    // Written through a lock, which presents nothing: the presented frame is copied out first.
    Fill(primary.get(), pattern(99));
    EXPECT_EQ(Pavo::DDraw::KeptFrameCopies().load(), before + 1);
    expectKept(19, "after a lock of the primary");

    // The primary going takes the frame with it unless it is copied out.
    Fill(frame.get(), pattern(7));
    ASSERT_EQ(primary->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    primary.Reset();
    frame.Reset();
    EXPECT_EQ(Pavo::DDraw::KeptFrameCopies().load(), before + 2);
    expectKept(7, "after the primary was released");
}
