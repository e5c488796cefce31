// What the display stand-in presents reaches the screen: a 16- and a 32-bit pattern blitted to the
// primary appear in a screenshot of an X server of our own (Xvfb), in a window and letterboxed in
// full screen.  SDL draws with its software renderer and nearest scaling.
//
// Each scenario runs in a fresh process with its own Xvfb (a process keeps one X connection and reads
// its desktop once); the test re-runs itself as that process.  No Xvfb is a failure, never a skip.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "XProbe.h"
#include "platform/ddraw/DDraw.h"
#include "platform/ddraw/DDrawTestUtil.h"
#include "platform/ddraw/Presenter.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinMessages.h"

using namespace ddtest;

namespace {

constexpr int kScreenW = 800, kScreenH = 480;
const char* const kChildMarker = "DDRAW_SCREEN_CHILD";

// An X server of our own, on the display number it picks itself.
class Xvfb
{
public:
    // Xvfb picks a free display number itself; a server that died while starting (two starting at
    // once may want one number) is started again.
    bool Start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (StartOnce())
                return true;
            Stop();
        }
        return false;
    }
    ~Xvfb() { Stop(); }
    // What became of the server, for a failure message.
    std::string State()
    {
        const bool running = pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
        return std::string("the X server on ") + display_ + (running ? " runs" : " has exited") +
               (XServerAnswers(display_) ? " and answers" : " and does not answer");
    }

private:
    bool StartOnce()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid_ = fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            // Goes with the scenario's process, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
            // -noreset: a server resets when its last client leaves and refuses a client that comes
            // meanwhile, as the scenario's own connection does right after the look below; SDL
            // then falls back to drawing off screen.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pipe_ = fds[0];
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The number ends with a line break; the server may close its end after writing it.
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p = {pipe_, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            char c[16];
            ssize_t n = read(pipe_, c, sizeof c);
            if (n <= 0)
                break;
            text.append(c, static_cast<size_t>(n));
        }
        if (text.empty() || text.back() != '\n')
            return false;
        text.pop_back();
        // Ours once it answers while still running: a server that lost a race for its display
        // number dies soon after saying it.
        bool answers = false;
        while (!answers && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) != 0) {
                pid_ = -1; // already gone
                return false;
            }
            answers = XServerAnswers(":" + text) && waitpid(pid_, nullptr, WNOHANG) == 0;
            if (!answers)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!answers)
            return false;
        display_ = ":" + text;
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        if (pipe_ >= 0)
            close(pipe_);
        pipe_ = -1;
    }

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string display_;
};

// A window manager on that server, for full screen: it is the window manager that gives a window
// asking for full screen the whole screen, as on a player's desktop.
class WindowManager
{
public:
    bool Start()
    {
        // Its output is kept for the failure message: openbox that exits says why.
        log_ = "/tmp/pavo-openbox-" + std::to_string(getpid()) + ".log";
        pid_ = fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 1);
            dup2(log, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once it has announced itself on the root window; one that died is a failure.
        const char* display = std::getenv("DISPLAY");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != 0) {
                pid_ = -1;
                std::ifstream in(log_);
                why_ = "openbox exited with status " + std::to_string(WEXITSTATUS(status)) + ": " +
                       std::string(std::istreambuf_iterator<char>(in), {});
                return false;
            }
            if (display && XHasWindowManager(display))
                return XWindowManagerMapsWindows(display, 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!log_.empty())
            unlink(log_.c_str());
    }
    const std::string& Why() const { return why_; }

private:
    pid_t pid_ = -1;
    std::string log_, why_;
};

// Runs `test` of this program again in a fresh process with the given environment; true when it passed.
bool RunAlone(const std::string& test, const std::vector<std::pair<const char*, const char*>>& env)
{
    char self[4096];
    if (GetModuleFileNameA(nullptr, self, sizeof self) == 0)
        return false;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setenv(kChildMarker, "1", 1);
        // The scenario draws on its own X server, whatever the caller's environment says.
        unsetenv("PAVO_HEADLESS");
        for (const auto& [name, value] : env)
            setenv(name, value, 1);
        std::string filter = "--gtest_filter=" + test;
        execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole screen as 0xRRGGBB, through ImageMagick's import.
std::vector<uint32_t> Screenshot()
{
    std::vector<uint32_t> out;
    FILE* p = popen("/usr/bin/import -silent -window root -depth 8 rgb:- 2>/dev/null", "r");
    if (!p)
        return out;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    pclose(p);
    if (bytes.size() != size_t(kScreenW) * kScreenH * 3)
        return out;
    for (size_t i = 0; i < bytes.size(); i += 3)
        out.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return out;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

uint32_t Pattern32(int x, int y)
{
    return (uint32_t(x * 7) & 0xFF) << 16 | (uint32_t(y * 5) & 0xFF) << 8 | (uint32_t(x * y) & 0xFF);
}
uint32_t Pattern16(int x, int y)
{
    return uint32_t(x * 37 + y * 2113) & 0xFFFF;
}
struct Scene
{
    int bits;         // 16 or 32
    bool fullScreen;
    int width, height; // the client area, or the mode
    int x, y;          // the client's position on the desktop (windowed)
    bool backToWindowed = false; // full screen, then the same window at the normal level
};

// Presents with `present` until the screen shows the pattern (or gives up), scaled by `scale` with
// its top-left at (left, top); in full screen the bars beside it must be black.  32-bit pixels show
// as they are, 16-bit ones as the frame dump widens them.  Returns the number of wrong pixels.
template <typename Present>
int ExpectPicture(const Scene& s, bool fullScreen, uint32_t (*pattern)(int, int), int scale, int left, int top,
                  Present present)
{
    int wrong = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int attempt = 0; wrong != 0 && (attempt == 0 || std::chrono::steady_clock::now() < deadline); ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        present();
        Pump();
        std::vector<uint32_t> shot = Screenshot();
        std::vector<uint32_t> dumped;
        int dw = 0, dh = 0;
        if (shot.size() != size_t(kScreenW) * kScreenH || !Pavo::DDraw::LastFrame(&dumped, &dw, &dh) ||
            dw != s.width || dh != s.height) {
            ADD_FAILURE() << "no screenshot or no kept frame of the client's size";
            return -1;
        }
        wrong = 0;
        for (int y = 0; y < s.height * scale; ++y) {
            for (int x = 0; x < s.width * scale; ++x) {
                uint32_t want = pattern(x / scale, y / scale);
                if (s.bits == 16)
                    want = dumped[size_t(y / scale) * s.width + x / scale] & 0xFFFFFF;
                else
                    wrong += (dumped[size_t(y / scale) * s.width + x / scale] & 0xFFFFFF) != want;
                wrong += shot[size_t(top + y) * kScreenW + left + x] != want;
            }
        }
        if (fullScreen) {
            for (int y = 0; y < kScreenH; ++y)
                for (int x : {0, left - 1, left + s.width * scale, kScreenW - 1})
                    wrong += shot[size_t(y) * kScreenW + x] != 0;
        }
    }
    if (wrong != 0) {
        // Kept for a look: what the screen showed.
        std::string path = "/tmp/pavo-ddraw-screen-" + std::to_string(getpid()) + ".png";
        std::string command = "/usr/bin/import -silent -window root " + path;
        if (std::system(command.c_str()) != 0)
            path = "(none)";
        ADD_FAILURE() << wrong << " pixels differ from the presented pattern; screenshot: " << path;
    }
    return wrong;
}

// Presents the pattern as the program would (a clipped blit in a window; a blit to the back buffer
// and a Flip in full screen) and checks the screenshot.
void PresentAndCheck(const Scene& s)
{
    Xvfb x;
    ASSERT_TRUE(x.Start()) << "Xvfb could not start";
    WindowManager wm;
    if (s.fullScreen) {
        // Under load openbox has now and then found the display unreachable just after the server
        // answered us ("Failed to open the display"): it is started again, as the server is.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt)
            started = wm.Start();
        ASSERT_TRUE(started) << "openbox could not start; " << wm.Why() << "; " << x.State();
    }
    // Frames are kept for the comparison below; nothing is written at exit.
    const std::string dumpPath = "/tmp/pavo-ddraw-screen-dump-" + std::to_string(getpid()) + ".png";
    setenv("PAVO_FRAME_DUMP", dumpPath.c_str(), 1);
    HWND hwnd = MakeWindow(s.fullScreen ? 0 : s.x, s.fullScreen ? 0 : s.y, s.width, s.height);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    Ref<IDirectDraw7> dd;
    void* raw = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &raw, IID_IDirectDraw7, nullptr), DD_OK);
    dd.out()[0] = static_cast<IDirectDraw7*>(raw);
    const DDPIXELFORMAT format = s.bits == 16 ? Format565() : FormatX8888();
    uint32_t (*pattern)(int, int) = s.bits == 16 ? Pattern16 : Pattern32;
    Ref<IDirectDrawSurface7> primary, back, frame;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    if (s.fullScreen) {
        ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(dd->SetDisplayMode(s.width, s.height, s.bits, 0, 0), DD_OK);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
        DDSCAPS2 caps = {DDSCAPS_BACKBUFFER, 0, 0, 0};
        ASSERT_EQ(primary->GetAttachedSurface(&caps, back.out()), DD_OK);
    } else {
        ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
        Ref<IDirectDrawClipper> clipper;
        ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, hwnd), DD_OK);
        ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);
    }
    frame.out()[0] = MakeSurface(dd.get(), s.width, s.height, format);
    Fill(frame.get(), pattern);

    // Where a logical pixel lands: scaled by a whole factor and centred in full screen.
    int scale = 1, left = s.x, top = s.y;
    if (s.fullScreen) {
        scale = std::min(kScreenW / s.width, kScreenH / s.height);
        left = (kScreenW - s.width * scale) / 2;
        top = (kScreenH - s.height * scale) / 2;
    }
    const int wrong = ExpectPicture(s, s.fullScreen, pattern, scale, left, top, [&] {
        if (s.fullScreen) {
            ASSERT_EQ(back->Blt(nullptr, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
            ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        } else {
            RECT to = {s.x, s.y, s.x + s.width, s.y + s.height};
            ASSERT_EQ(primary->Blt(&to, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
        }
    });
    if (s.fullScreen && wrong == 0) {
        // The pointer over the letterboxed picture arrives in the mode's coordinates.
        const int sx = left + 10 * scale + scale / 2, sy = top + 20 * scale + scale / 2;
        const std::string move = "xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy);
        ASSERT_EQ(std::system(move.c_str()), 0) << move;
        bool seen = false;
        LPARAM last = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) {
                    last = msg.lParam;
                    seen = seen || (GET_X_LPARAM(msg.lParam) == 10 && GET_Y_LPARAM(msg.lParam) == 20);
                }
                DispatchMessageA(&msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(seen) << "last WM_MOUSEMOVE at " << GET_X_LPARAM(last) << ", " << GET_Y_LPARAM(last);
    }
    if (s.backToWindowed && wrong == 0) {
        // Leaving full screen gives the window back its own size, pixel for pixel where it stands.
        back.Reset();
        primary.Reset();
        ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(dd->CreateSurface(&desc, primary.out(), nullptr), DD_OK);
        Ref<IDirectDrawClipper> clipper;
        ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, hwnd), DD_OK);
        ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);
        // The window manager puts the window back at its own size.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        RECT client{};
        while (std::chrono::steady_clock::now() < deadline) {
            Pump();
            GetClientRect(hwnd, &client);
            if (client.right == s.width && client.bottom == s.height)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(client.right, s.width) << "the window never got its own size back";
        EXPECT_EQ(client.bottom, s.height);
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        ExpectPicture(s, false, pattern, 1, origin.x, origin.y, [&] {
            RECT to = {origin.x, origin.y, origin.x + s.width, origin.y + s.height};
            ASSERT_EQ(primary->Blt(&to, frame.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
        });
    }
    unsetenv("PAVO_FRAME_DUMP");
    frame.Reset();
    back.Reset();
    primary.Reset();
    dd.Reset();
    DestroyWindow(hwnd);
}

// SDL's software renderer, with its window surface as plain X images: framebuffer acceleration
// would put it through GL, whose driver threads lock in ways ThreadSanitizer cannot see.
const std::vector<std::pair<const char*, const char*>> kSdl = {{"SDL_RENDER_DRIVER", "software"},
                                                               {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                                                               {"SDL_RENDER_SCALE_QUALITY", "nearest"}};

} // namespace

#define SCREEN_TEST(name, scene, ...)                                                                        \
    TEST(Screenshot, name)                                                                                   \
    {                                                                                                        \
        if (!std::getenv(kChildMarker)) {                                                                    \
            auto env = kSdl;                                                                                 \
            for (auto e : std::vector<std::pair<const char*, const char*>>{__VA_ARGS__})                     \
                env.push_back(e);                                                                            \
            EXPECT_TRUE(RunAlone("Screenshot." #name, env));                                                 \
            return;                                                                                          \
        }                                                                                                    \
        PresentAndCheck(scene);                                                                              \
    }

SCREEN_TEST(Windowed32, (Scene{32, false, 96, 64, 120, 70}))
SCREEN_TEST(Windowed16, (Scene{16, false, 96, 64, 33, 17}), {"PAVO_DESKTOP", "800x480x16@60"})
SCREEN_TEST(FullScreenLetterboxed32, (Scene{32, true, 320, 240, 0, 0}))
SCREEN_TEST(FullScreenLetterboxed16, (Scene{16, true, 320, 240, 0, 0}))
SCREEN_TEST(FullScreenThenWindowed32, (Scene{32, true, 320, 240, 0, 0, true}))
