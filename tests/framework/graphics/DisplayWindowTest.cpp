// The display presenting for real: in a window on its own Xvfb server (the screen read back with
// ImageMagick's import until the pattern and the cursor show), and headless into PAVO_FRAME_DUMP.
// Both run the drawing in a child process of this test program, which needs its own display
// connection and exit-time dump.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinShowCommands.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo;

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FF, kCyan = 0xFF00FFFF, kYellow = 0xFFFFFF00;

LRESULT CALLBACK DisplayPlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// The child: a 320 x 240 window, left half magenta, right half cyan, a 12 x 12 yellow cursor centred
// on (240, 60); presents, then keeps presenting until `stopFile` exists (or for ever when null).
int PresentPattern(const char* stopFile)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DisplayPlainProc;
    wc.lpszClassName = L"DisplayWindowTest";
    RegisterClassW(&wc);
    RECT r{0, 0, 320, 240};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND hwnd = CreateWindowExW(0, L"DisplayWindowTest", L"pattern", WS_OVERLAPPEDWINDOW, 40, 40, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return 3;
    ShowWindow(hwnd, SW_SHOW);
    DisplayOwnerDefaults owner;
    owner.mWidth = 320;
    owner.mHeight = 240;
    DDInterface display(&owner);
    if (display.InitDisplay(hwnd, true) != DDInterface::RESULT_OK) {
        std::fprintf(stderr, "InitDisplay: %s\n", display.mErrorString.c_str());
        return 4;
    }
    display.mScreenImage->FillRectangle(Rect(0, 0, 160, 240), Color(kMagenta), 0);
    display.mScreenImage->FillRectangle(Rect(160, 0, 160, 240), Color(kCyan), 0);
    MemoryImage cursor;
    std::vector<uint32_t> yellow(144, kYellow);
    cursor.SetPixels(yellow.data(), 12, 12, true);
    display.ChangeCursorImage(&cursor);
    display.SetCursorPos(240, 60);
    for (int i = 0; i < 6000; ++i) {
        Pump();
        if (!display.Redraw(nullptr)) {
            std::fprintf(stderr, "Redraw: %s\n", display.mErrorString.c_str());
            return 5;
        }
        if (!stopFile)
            break;
        if (std::filesystem::exists(stopFile))
            return 42;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return stopFile ? 6 : 42;
}

std::string SelfPath()
{
    char self[4096];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    return std::string(self, n);
}

std::string TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pavo-display-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// A binary PPM (P6) read into 0xFFRRGGBB.
bool ReadPpm(const std::string& path, std::vector<uint32_t>& px, int& w, int& h)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0)
        return false;
    in.get();
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())))
        return false;
    px.resize(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

// Where each colour shows: its pixel count and bounding box (the display stores 254 for a full
// channel).
struct Spot
{
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right, bottom exclusive

    void Add(int x, int y)
    {
        ++count;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    bool Is(int x, int y, int w, int h) const { return left == x && top == y && right == x + w && bottom == y + h; }
};

std::ostream& operator<<(std::ostream& os, const Spot& s)
{
    return os << s.count << " px in [" << s.left << ", " << s.top << ") - (" << s.right << ", " << s.bottom << ")";
}

struct Found
{
    Spot magenta, cyan, yellow;
};

Found Look(const std::vector<uint32_t>& px, int width)
{
    auto near = [](uint32_t p, uint32_t c) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((p >> s) & 0xFF) - int((c >> s) & 0xFF)) > 4)
                return false;
        return true;
    };
    Found f;
    for (size_t i = 0; i < px.size(); ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        if (near(px[i], kMagenta))
            f.magenta.Add(x, y);
        else if (near(px[i], kCyan))
            f.cyan.Add(x, y);
        else if (near(px[i], kYellow))
            f.yellow.Add(x, y);
    }
    return f;
}

} // namespace

TEST(DisplayWindow, ProbeChild)
{
    const char* mode = std::getenv("PAVO_DISPLAY_PROBE");
    if (!mode || (std::string(mode) != "window" && std::string(mode) != "dump"))
        GTEST_SKIP() << "only run as the child of PresentsIntoARealWindow and FrameDumpHoldsThePresentedFrame";
    const char* stop = std::getenv("PAVO_DISPLAY_PROBE_STOP");
    const int code = PresentPattern(std::string(mode) == "window" ? stop : nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    // A normal exit, so the frame dump is written at exit.
    std::exit(code);
}

TEST(DisplayWindow, PresentsIntoARealWindow)
{
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    // Our own X server: the display number comes back through a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: a server resets when its last client leaves and refuses a client that comes
        // meanwhile; a screenshot that ends as the child connects would leave the child off screen.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number and the line break separately, and dies when the second write finds
    // the pipe closed: read up to the line break.
    char number[32] = {};
    ssize_t got = 0;
    while (got < ssize_t(sizeof number - 1) && !std::strchr(number, '\n')) {
        const ssize_t n = read(fds[0], number + got, sizeof number - 1 - size_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    close(fds[0]);
    ASSERT_GT(got, 0) << "Xvfb did not start";
    const std::string display = ":" + std::string(number, size_t(got)).substr(0, std::string(number).find('\n'));

    const std::string stop = dir + "/stop";
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("PAVO_HEADLESS");
        // The system's D-Bus library, which SDL loads on a real display, keeps a buffer to exit.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // SDL's software renderer: the same pixels on any X server, and no GL under a loaded machine.
        // Its window surface would still go through GL (Mesa's threads, unseen by ThreadSanitizer)
        // unless framebuffer acceleration is off: then it is plain X images.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        // A private runtime folder for the libraries that want one (the test's own, mode 0700).
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("SDL_RENDER_SCALE_QUALITY", "nearest", 1);
        setenv("PAVO_DISPLAY_PROBE", "window", 1);
        setenv("PAVO_DISPLAY_PROBE_STOP", stop.c_str(), 1);
        const std::string self = SelfPath();
        execl(self.c_str(), self.c_str(), "--gtest_filter=DisplayWindow.ProbeChild", static_cast<char*>(nullptr));
        _exit(2);
    }

    // The client area sits where the frame metrics put it: the window was placed at (40, 40).
    RECT frame{0, 0, 320, 240};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const int cx = 40 - frame.left, cy = 40 - frame.top;
    // Poll the screen until the whole pattern shows where it belongs, one screen pixel per client
    // pixel (bounded: two minutes on a loaded machine or a sanitizer build).
    Found found;
    auto complete = [&] {
        return found.magenta.Is(cx, cy, 160, 240) && found.magenta.count == 160 * 240 &&
               found.cyan.Is(cx + 160, cy, 160, 240) && found.cyan.count == 160 * 240 - 144 &&
               found.yellow.Is(cx + 234, cy + 54, 12, 12) && found.yellow.count == 144;
    };
    const std::string shot = dir + "/screen.ppm";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string cmd = "import -display " + display + " -window root -depth 8 " + shot + " 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            continue;
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!ReadPpm(shot, px, w, h))
            continue;
        found = Look(px, w);
        if (complete())
            break;
    }
    std::ofstream(stop).put('x');
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::filesystem::remove_all(dir);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "child status " << status;
    // The client shown unscaled at its place: the two halves and the cursor, pixel for pixel.
    EXPECT_TRUE(complete()) << "client at (" << cx << ", " << cy << "); magenta " << found.magenta << "; cyan "
                            << found.cyan << "; yellow " << found.yellow;
}

TEST(DisplayWindow, FrameDumpHoldsThePresentedFrame)
{
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::string png = dir + "/frame.png";
    const pid_t child = fork();
    if (child == 0) {
        setenv("PAVO_HEADLESS", "1", 1);
        setenv("PAVO_FRAME_DUMP", png.c_str(), 1);
        setenv("PAVO_DISPLAY_PROBE", "dump", 1);
        const std::string self = SelfPath();
        execl(self.c_str(), self.c_str(), "--gtest_filter=DisplayWindow.ProbeChild", static_cast<char*>(nullptr));
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "child status " << status;
    // ImageMagick reads the dump back.
    const std::string ppm = dir + "/frame.ppm";
    ASSERT_EQ(std::system(("convert " + png + " -depth 8 " + ppm).c_str()), 0);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPpm(ppm, px, w, h));
    const Found f = Look(px, w);
    EXPECT_TRUE(f.magenta.Is(0, 0, 160, 240) && f.magenta.count == 160 * 240) << f.magenta;
    EXPECT_TRUE(f.yellow.Is(234, 54, 12, 12) && f.yellow.count == 144) << "the cursor is in the presented frame: "
                                                                        << f.yellow;
    std::filesystem::remove_all(dir);
}
