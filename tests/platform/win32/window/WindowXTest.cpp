// The window layer with real windows: each test process starts its own Xvfb (no display is a
// failure, never a skip), and real X input from xdotool must reach the window procedure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <fcntl.h>
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "WindowFixture.h"
#include "platform/win32/WinDialog.h"
#include "platform/win32/WinSdlWindow.h"
#include "tests/support/XMapProbe.h"
#include "tests/support/XvfbServer.h"

namespace {

// An X server of this process's own, 1280 x 800, chosen to differ from the headless desktop.
const auto* g_server = ::testing::AddGlobalTestEnvironment(new PavoTest::XvfbServer("1280x800x24"));

// Runs a shell command; its exit status.
int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    return out;
}

void Pump();

// Dispatches messages until the condition holds (a generous deadline stops a broken run).
template <typename F> bool PumpUntil(F condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Waits until the window is viewable on the X server, then makes the server hand over every
// event it has made so far (its first exposure, focus, our own moves) and dispatches them, so a
// test starts looking at messages with nothing of the set-up still on its way.
void Settle(HWND hwnd)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* sdl = PavoSdlWindowOf(hwnd);
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    XWindowAttributes attributes = {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (XGetWindowAttributes(display, info.info.x11.window, &attributes) && attributes.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(attributes.map_state, IsViewable) << "the window never became viewable";
    XSync(display, False);
    Pump();
}

bool Got(UINT message)
{
    return !RecordingWindows::Of(message).empty();
}

unsigned long XWindowOf(HWND hwnd)
{
    SDL_Window* sdl = PavoSdlWindowOf(hwnd);
    if (!sdl)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

class RealWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingWindows::Register(L"RealWindow", CS_DBLCLKS);
        RecordingWindows::Log().clear();
        RecordingWindows::Handler() = nullptr;
    }
    // A game-style window with a 320 x 240 client area whose client starts at (x, y).
    HWND Make(const wchar_t* title, int x, int y)
    {
        RECT r = {x, y, x + 320, y + 240};
        AdjustWindowRect(&r, kGameWindowStyle, FALSE);
        HWND hwnd = CreateWindowExW(0, L"RealWindow", title, kGameWindowStyle, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }
};

} // namespace

TEST_F(RealWindows, ShownWindowsGetSdlWindowsOfTheirClientAreaAndTheDesktopIsTheDisplays)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    EXPECT_EQ(PavoDesktop().bitsPerPixel, 32);
    HWND hidden = CreateWindowExW(0, L"RealWindow", L"Invisible", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND hwnd = Make(L"Shown", 100, 120);
    EXPECT_EQ(PavoSdlWindowOf(hidden), nullptr);
    SDL_Window* sdl = PavoSdlWindowOf(hwnd);
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(PavoWindowOfSdlId(SDL_GetWindowID(sdl)), hwnd);
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);
    EXPECT_NE(Capture("xdotool search --sync --name '^Shown$'"), "");

    // Listeners stay for the process's life: this one owns what it writes.
    auto destroyedSeen = std::make_shared<bool>(false);
    PavoAddSdlWindowDestroyedListener([destroyedSeen, hwnd, sdl](HWND which, SDL_Window* window) {
        *destroyedSeen = *destroyedSeen || (which == hwnd && window == sdl);
    });
    DestroyWindow(hwnd);
    EXPECT_TRUE(*destroyedSeen);
    DestroyWindow(hidden);
}

TEST_F(RealWindows, RealXInputReachesTheWindowProcedure)
{
    HWND hwnd = Make(L"Input", 100, 100);
    const unsigned long id = XWindowOf(hwnd);
    ASSERT_NE(id, 0u);
    Settle(hwnd);
    RecordingWindows::Log().clear();
    const std::string w = std::to_string(id);
    ASSERT_EQ(Shell("xdotool windowfocus --sync " + w + " mousemove --window " + w + " 20 30 click 1 key a"), 0);
    ASSERT_TRUE(PumpUntil([] { return Got(WM_CHAR) && Got(WM_KEYUP); }));
    auto moves = RecordingWindows::Of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().lParam, MAKELPARAM(20, 30));
    auto downs = RecordingWindows::Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(20, 30));
    EXPECT_EQ(RecordingWindows::Of(WM_LBUTTONUP).size(), 1u);
    auto keys = RecordingWindows::Of(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ((keys[0].lParam >> 16) & 0xFF, 0x1E); // the scan code of A
    auto chars = RecordingWindows::Of(WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
    EXPECT_FALSE(RecordingWindows::Of(WM_SETCURSOR).empty());
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, 130);
    DestroyWindow(hwnd);
}

TEST_F(RealWindows, MovingTheWindowByHandGivesWmMove)
{
    HWND hwnd = Make(L"Moved", 100, 100);
    const std::string w = std::to_string(XWindowOf(hwnd));
    Settle(hwnd);
    RecordingWindows::Log().clear();
    ASSERT_EQ(Shell("xdotool windowmove --sync " + w + " 300 200"), 0);
    ASSERT_TRUE(PumpUntil([] { return Got(WM_MOVE); }));
    EXPECT_EQ(RecordingWindows::Of(WM_MOVE).back().lParam, MAKELPARAM(300, 200));
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 300 - 3);
    EXPECT_EQ(r.top, 200 - 22);
    // Our own moves are not reported back as moves by hand.
    RecordingWindows::Log().clear();
    MoveWindow(hwnd, 50, 60, r.right - r.left, r.bottom - r.top, FALSE);
    Settle(hwnd);
    auto moves = RecordingWindows::Of(WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(53, 82));
    int x = 0, y = 0;
    SDL_GetWindowPosition(PavoSdlWindowOf(hwnd), &x, &y);
    EXPECT_EQ(x, 53);
    EXPECT_EQ(y, 82);
    DestroyWindow(hwnd);
}

namespace {

// Where xwininfo sees a window: its client area on the screen, and its place in its parent (not
// 0, 0 once a window manager has put it in a frame).
struct XPlace
{
    int x = -1, y = -1, relativeX = 0, relativeY = 0;
};

XPlace XPlaceOf(const std::string& id)
{
    XPlace p;
    const std::string info = Capture("xwininfo -id " + id + " 2>/dev/null");
    auto field = [&](const char* name, int& out) {
        const size_t at = info.find(name);
        if (at != std::string::npos)
            out = std::atoi(info.c_str() + at + std::strlen(name));
    };
    field("Absolute upper-left X:", p.x);
    field("Absolute upper-left Y:", p.y);
    field("Relative upper-left X:", p.relativeX);
    field("Relative upper-left Y:", p.relativeY);
    return p;
}

// openbox on this process's X server, until the end of the scope; it has taken the screen over
// (named itself on the root) once the constructor returns.
class Openbox
{
public:
    Openbox()
    {
        mPid = ::fork();
        if (mPid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (mPid > 0 && std::chrono::steady_clock::now() < deadline) {
            const std::string check = Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
            const size_t at = check.find("window id # ");
            if (at != std::string::npos &&
                Capture("xprop -id " + check.substr(at + 12) + " _NET_WM_NAME 2>/dev/null").find("Openbox") !=
                    std::string::npos) {
                mRunning = PavoTest::WindowManagerMapsNewWindows("", deadline);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~Openbox()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    bool Running() const { return mRunning; }

private:
    pid_t mPid = -1;
    bool mRunning = false;
};

} // namespace

// A window manager that draws frames takes the position of a window it maps as the place of its
// frame, which puts the client lower by the frame's title. That placement is no move by the
// player: no WM_MOVE, and the client ends up where it was asked to be. A move by hand under the
// manager still is one.
TEST_F(RealWindows, AFramingWindowManagersPlacementIsNoMoveByHand)
{
    Openbox wm;
    ASSERT_TRUE(wm.Running()) << "openbox did not start, or mapped no window within a minute";
    HWND hwnd = Make(L"Framed", 100, 120);
    RECT asked;
    GetWindowRect(hwnd, &asked);
    RecordingWindows::Log().clear();
    const std::string w = std::to_string(XWindowOf(hwnd));
    ASSERT_TRUE(PumpUntil([&] {
        const XPlace p = XPlaceOf(w);
        return (p.relativeX != 0 || p.relativeY != 0) && p.x == 100 && p.y == 120;
    })) << "the framed client is at " << XPlaceOf(w).x << ", " << XPlaceOf(w).y;
    Settle(hwnd);
    EXPECT_EQ(XPlaceOf(w).x, 100);
    EXPECT_EQ(XPlaceOf(w).y, 120);
    EXPECT_TRUE(RecordingWindows::Of(WM_MOVE).empty());
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, asked.left);
    EXPECT_EQ(r.top, asked.top);

    // By hand: the manager puts the frame where it was dragged, and the client's new place is the
    // window's. The manager moves the frame and tells the client on its own time: awaited until the
    // last WM_MOVE names where the client is.
    ASSERT_EQ(Shell("xdotool windowmove --sync " + w + " 300 200"), 0);
    XPlace moved;
    EXPECT_TRUE(PumpUntil([&] {
        moved = XPlaceOf(w);
        return moved.x != 100 && Got(WM_MOVE) &&
               RecordingWindows::Of(WM_MOVE).back().lParam == MAKELPARAM(moved.x, moved.y);
    })) << "the client is at " << moved.x << ", " << moved.y << "; "
        << RecordingWindows::Of(WM_MOVE).size() << " WM_MOVE";
    Settle(hwnd);
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, moved.x - 3);
    EXPECT_EQ(r.top, moved.y - 22);
    DestroyWindow(hwnd);
}

// The display's renderer takes the window as it is. Were the window not made for it, SDL would
// make the native window anew at the place SDL last heard of: when that was the manager's
// placement of the first one, not yet put right, the new one is placed from there and framed
// again, lower by the frame's title (at every start of the program, under openbox).
TEST_F(RealWindows, TheRendererKeepsTheNativeWindowAndItsPlace)
{
    Openbox wm;
    ASSERT_TRUE(wm.Running()) << "openbox did not start, or mapped no window within a minute";
    HWND hwnd = Make(L"Rendered", 100, 120);
    RECT asked;
    GetWindowRect(hwnd, &asked);
    RecordingWindows::Log().clear();
    SDL_Window* sdl = PavoSdlWindowOf(hwnd);
    ASSERT_NE(sdl, nullptr);
    const std::string native = std::to_string(XWindowOf(hwnd));
    // SDL takes in the manager's placement (its frame where the window was asked to be) before the
    // window layer has looked at its events.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int x = 0, y = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        SDL_PumpEvents();
        SDL_GetWindowPosition(sdl, &x, &y);
        if (x != 100 || y != 120)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(x != 100 || y != 120) << "the manager never framed the window";
    SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, 0);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    EXPECT_EQ(std::to_string(XWindowOf(hwnd)), native) << "SDL made the native window anew";

    const std::string shown = std::to_string(XWindowOf(hwnd));
    ASSERT_TRUE(PumpUntil([&] {
        const XPlace p = XPlaceOf(shown);
        return (p.relativeX != 0 || p.relativeY != 0) && p.x == 100 && p.y == 120;
    })) << "the framed client is at " << XPlaceOf(shown).x << ", " << XPlaceOf(shown).y;
    Settle(hwnd);
    EXPECT_EQ(XPlaceOf(shown).x, 100);
    EXPECT_EQ(XPlaceOf(shown).y, 120);
    EXPECT_TRUE(RecordingWindows::Of(WM_MOVE).empty());
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, asked.left);
    EXPECT_EQ(r.top, asked.top);
    SDL_DestroyRenderer(renderer);
    DestroyWindow(hwnd);
}

TEST_F(RealWindows, FocusGivenByTheDisplayActivatesWithTheSameMessages)
{
    HWND a = Make(L"First", 50, 50);
    HWND b = Make(L"Second", 500, 50);
    SetForegroundWindow(a);
    Settle(a);
    Settle(b);
    ASSERT_EQ(Shell("xdotool windowfocus --sync " + std::to_string(XWindowOf(a))), 0);
    Settle(a);
    RecordingWindows::Log().clear();
    ASSERT_EQ(Shell("xdotool windowfocus --sync " + std::to_string(XWindowOf(b))), 0);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == b; }));
    auto activate = RecordingWindows::Of(WM_ACTIVATE);
    ASSERT_EQ(activate.size(), 2u);
    EXPECT_EQ(activate[0].hwnd, a);
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_INACTIVE);
    EXPECT_EQ(activate[1].hwnd, b);
    EXPECT_EQ(LOWORD(activate[1].wParam), WA_ACTIVE);
    EXPECT_TRUE(RecordingWindows::Of(WM_ACTIVATEAPP).empty()); // still this application
    EXPECT_EQ(GetFocus(), b);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(RealWindows, PointerPositionsComeInTheRenderersLogicalSize)
{
    RECT r = {0, 0, 640, 480};
    HWND hwnd = CreateWindowExW(0, L"RealWindow", L"Scaled", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
    ShowWindow(hwnd, SW_SHOW);
    SDL_Renderer* renderer = SDL_CreateRenderer(PavoSdlWindowOf(hwnd), -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_RenderSetLogicalSize(renderer, 320, 240);
    Settle(hwnd);
    RecordingWindows::Log().clear();
    const std::string w = std::to_string(XWindowOf(hwnd));
    ASSERT_EQ(Shell("xdotool mousemove --window " + w + " 200 100"), 0);
    ASSERT_TRUE(PumpUntil([] { return Got(WM_MOUSEMOVE); }));
    EXPECT_EQ(RecordingWindows::Of(WM_MOUSEMOVE).back().lParam, MAKELPARAM(100, 50));

    // SetCursorPos warps the real pointer through the same scaling (looked at until the server has
    // it there).
    SetCursorPos(30, 40);
    std::string where;
    EXPECT_TRUE(PumpUntil([&] {
        where = Capture("xdotool getmouselocation");
        return where.find("x:60 y:80") != std::string::npos;
    })) << where;
    (void)r;
    SDL_DestroyRenderer(renderer);
    DestroyWindow(hwnd);
}

namespace {

// Counts the pointer motions SDL delivers, so that a test can wait for the one a warp makes.
int SdlMotionWatch(void* count, SDL_Event* event)
{
    if (event->type == SDL_MOUSEMOTION)
        ++*static_cast<std::atomic<int>*>(count);
    return 1;
}

} // namespace

// In logical full screen at a scale that is no whole number, the pointer a program puts somewhere
// comes back from the display at that very point, so stepping it from where it is does not drift.
TEST_F(RealWindows, APointerPutInScaledFullScreenComesBackWhereItWasPut)
{
    Openbox wm;
    ASSERT_TRUE(wm.Running()) << "openbox did not start, or mapped no window within a minute";
    HWND hwnd = CreateWindowExW(0, L"RealWindow", L"Full", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    SDL_Window* sdl = PavoSdlWindowOf(hwnd);
    ASSERT_NE(sdl, nullptr);
    SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP), 0) << SDL_GetError();
    ASSERT_TRUE(PumpUntil([&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        return w == 1280 && h == 800;
    })) << "the window never covered the display";
    Settle(hwnd);
    std::atomic<int> motions{0};
    SDL_AddEventWatch(SdlMotionWatch, &motions);

    // Puts the pointer at p and waits for the motion the warp makes to be taken in.
    auto put = [&](POINT p) {
        const int before = motions.load();
        SetCursorPos(p.x, p.y);
        return PumpUntil([&] { return motions.load() > before; });
    };
    auto lastMove = [] {
        auto moves = RecordingWindows::Of(WM_MOUSEMOVE);
        return moves.empty() ? POINT{-1, -1}
                             : POINT{GET_X_LPARAM(moves.back().lParam), GET_Y_LPARAM(moves.back().lParam)};
    };

    struct Mode
    {
        int width, height;
    } modes[] = {
        {1024, 640}, // 1.25
        {1024, 768}, // 1.04, with bars of 106.67 pixels at the sides
        {640, 480},  // 1.67, with bars of 106.67 pixels at the sides
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(std::to_string(m.width) + "x" + std::to_string(m.height));
        SDL_RenderSetLogicalSize(renderer, m.width, m.height);
        const LONG r = m.width - 1, b = m.height - 1;
        const POINT points[] = {{0, 0},
                                {r, 0},
                                {0, b},
                                {r, b},
                                {1, 1},
                                {r - 1, b - 1},
                                {1, 2},
                                {3, 5},
                                {r / 2, b / 2},
                                {r / 2 + 1, b / 2 + 1},
                                {r / 2 + 2, b / 3},
                                {r - 246, 1},
                                {2, b - 38},
                                {r, b / 2},
                                {101, b}};
        for (const POINT& p : points) {
            SCOPED_TRACE("put at " + std::to_string(p.x) + "," + std::to_string(p.y));
            ASSERT_TRUE(put(p)) << "the warp made no motion";
            Pump();
            POINT at{};
            GetCursorPos(&at);
            EXPECT_EQ(at.x, p.x);
            EXPECT_EQ(at.y, p.y);
            const POINT moved = lastMove();
            EXPECT_EQ(moved.x, p.x);
            EXPECT_EQ(moved.y, p.y);
        }

        // A sway: small steps from wherever the pointer is, which end where they started.
        const POINT start = {500, 300};
        ASSERT_TRUE(put(start));
        const POINT steps[] = {{1, 2}, {-2, -1}, {3, -1}, {-2, 0}};
        for (int i = 0; i < 100; ++i) {
            POINT at{};
            GetCursorPos(&at);
            at.x += steps[i % 4].x;
            at.y += steps[i % 4].y;
            ASSERT_TRUE(put(at)) << "step " << i;
        }
        Pump();
        POINT end{};
        GetCursorPos(&end);
        EXPECT_EQ(end.x, start.x);
        EXPECT_EQ(end.y, start.y);
    }
    SDL_DelEventWatch(SdlMotionWatch, &motions);
    SDL_DestroyRenderer(renderer);
    DestroyWindow(hwnd);
}

namespace {

// SDL shows a box from a forked copy of this process, which inherits every descriptor and lock
// held at that moment. An answering thread reading xwininfo through a pipe could have that pipe
// copied into the box process, and then never see the end of its output: the box was never
// answered. The answer therefore comes from a process of its own, started before the box.
pid_t AnswerBoxWithReturn(const std::string& caption)
{
    // The box is found by its caption in xwininfo's tree (SDL names it with a text property
    // xdotool's search cannot read), and only once it is viewable, since focus cannot be given to a
    // window that is not mapped yet; a failed attempt is tried again until the box is gone.
    const std::string script = "for i in $(seq 3000); do "
                               "  id=$(xwininfo -root -tree | grep -F '\"" + caption + "\"' | awk '{print $1; exit}'); "
                               "  if [ -n \"$id\" ] && xwininfo -id $id | grep -q IsViewable; then "
                               "    timeout 10 xdotool windowfocus --sync $id key Return && exit 0; "
                               "  fi; "
                               "  sleep 0.01; "
                               "done; exit 1";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0); // a group of its own, so that it can be stopped with its xwininfo and xdotool
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

} // namespace

TEST_F(RealWindows, AWindowedBoxIsFoundByCaptionAndAnsweredWithReturn)
{
    TempDir dir;
    ::setenv("PAVO_TRACE", (dir / "trace.txt").c_str(), 1);
    HWND hwnd = Make(L"Owner", 100, 100);
    Settle(hwnd);
    struct Case
    {
        const wchar_t* caption;
        const char* search; // the caption as xwininfo shows it
        UINT type;
        int expected;
    } cases[] = {
        {L"Keep it?", "Keep it?", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {L"Go on", "Go on", MB_OKCANCEL, IDOK},
    };
    for (const Case& c : cases) {
        const pid_t answerer = AnswerBoxWithReturn(c.search);
        ASSERT_GT(answerer, 0);
        EXPECT_EQ(MessageBoxW(hwnd, L"Hardware Acceleration was switched on.", c.caption, c.type), c.expected);
        int status = -1;
        ASSERT_EQ(::waitpid(answerer, &status, 0), answerer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the answerer failed: " << status;
    }
    const std::string trace = dir.Read("trace.txt");
    EXPECT_NE(trace.find("caption=\"Keep it?\" text=\"Hardware Acceleration was switched on.\" answer=IDNO"),
              std::string::npos)
        << trace;
    ::unsetenv("PAVO_TRACE");
    DestroyWindow(hwnd);
}

namespace {

// Set while a test looks for exit handlers run in a copy of this process: the file they write.
char g_copyExitMarker[1024] = "";
pid_t g_testProcess = 0;

// An exit handler of the program's: it runs in this process at its end, and in a forked copy only
// when that copy leaves through exit().
void MarkExitHandlersOfACopy()
{
    if (g_testProcess == 0 || ::getpid() == g_testProcess || g_copyExitMarker[0] == 0)
        return;
    const int fd = ::open(g_copyExitMarker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const char text[] = "exit handlers ran\n";
        (void)!::write(fd, text, sizeof text - 1);
        ::close(fd);
    }
}

// This process's stderr, into a file until the end of the scope (a forked copy writes there too).
class StderrToFile
{
public:
    explicit StderrToFile(const std::string& path)
    {
        std::fflush(stderr);
        mSaved = ::dup(2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 2);
            ::close(fd);
        }
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        ::dup2(mSaved, 2);
        ::close(mSaved);
    }

private:
    int mSaved = -1;
};

} // namespace

// The box's copy asks the server about its owner's window (to place the box over it), and the
// server answers with an error when that window is gone, as it may when the server is on its way
// out. The copy then ends without the program's exit handlers, so they never run in it; the
// program finds its box unanswered and goes on.
TEST_F(RealWindows, AnXErrorInTheBoxsCopyEndsItWithoutTheProgramsExitHandlers)
{
    TempDir dir;
    static const bool registered = std::atexit(MarkExitHandlersOfACopy) == 0;
    ASSERT_TRUE(registered);
    const std::string marker = dir / "copy-exit-handlers";
    ASSERT_LT(marker.size(), sizeof g_copyExitMarker);
    std::snprintf(g_copyExitMarker, sizeof g_copyExitMarker, "%s", marker.c_str());
    g_testProcess = ::getpid();

    HWND hwnd = Make(L"Gone owner", 100, 100);
    Settle(hwnd);
    // Another client takes the owner's window away behind SDL's back.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, XWindowOf(hwnd));
    XSync(other, False);
    XCloseDisplay(other);

    // Should the box show all the same, it is answered (with "No"), so the test fails instead of
    // waiting for a player.
    const pid_t answerer = AnswerBoxWithReturn("Box of a gone owner");
    ASSERT_GT(answerer, 0);
    int answer = 0;
    {
        StderrToFile capture(dir / "stderr.txt");
        answer = MessageBoxW(hwnd, L"The owner is gone.", L"Box of a gone owner", MB_YESNO | MB_DEFBUTTON2);
    }
    ::kill(-answerer, SIGTERM);
    ::waitpid(answerer, nullptr, 0);
    const std::string err = dir.Read("stderr.txt");
    g_copyExitMarker[0] = 0;

    EXPECT_NE(err.find("window layer: X error under a message box: BadWindow"), std::string::npos) << err;
    EXPECT_EQ(err.find("X Error of failed request"), std::string::npos) << err;
    EXPECT_FALSE(std::ifstream(marker).good()) << "the program's exit handlers ran in the box's copy";
    // Unanswered: the first button, as a box without a display is answered.
    EXPECT_EQ(answer, IDYES);
    EXPECT_NE(err.find("[message box] Box of a gone owner: The owner is gone. -> IDYES"), std::string::npos)
        << err;
    DestroyWindow(hwnd);
}

namespace {

// An in-memory dialog template: an edit control, "Ok" (default) and "Cancel".
std::vector<WORD> EditDialogTemplate()
{
    std::vector<WORD> w(512, 0);
    size_t pos = 0;
    auto word = [&](WORD v) { w[pos++] = v; };
    auto dword = [&](DWORD v) {
        word(static_cast<WORD>(v));
        word(static_cast<WORD>(v >> 16));
    };
    auto text = [&](const char* t) {
        for (; *t; ++t)
            word(static_cast<uint8_t>(*t));
        word(0);
    };
    auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char* t) {
        pos += pos & 1;
        dword(style);
        dword(0);
        for (short v : {x, y, cx, cy})
            word(static_cast<WORD>(v));
        word(id);
        word(0xFFFF);
        word(atom);
        text(t);
        word(0);
    };
    dword(0x80C800C0);
    dword(0);
    word(3);
    for (short v : {10, 10, 200, 50})
        word(static_cast<WORD>(v));
    word(0);
    word(0);
    text("Typed Dialog");
    word(8);
    text("Tahoma");
    item(0x50000000, 5, 5, 190, 15, 100, 0x0081, "");
    item(0x50000001, 30, 25, 60, 15, 1, 0x0080, "Ok");
    item(0x50000000, 100, 25, 60, 15, 2, 0x0080, "Cancel");
    return w;
}

std::string g_typed;

INT_PTR TypedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char text[64] = {};
        GetDlgItemTextA(dialog, 100, text, sizeof text);
        g_typed = text;
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(RealWindows, ATemplateDialogTakesTypedTextAndReturn)
{
    ::unsetenv("PAVO_DIALOG_ANSWER");
    TempDir dir;
    const std::string shot = dir.Path() + "/dialog.png";
    // The user: finds the dialog by its title, photographs it, types into it and presses Return.
    std::thread user([shot] {
        const std::string id = Capture("xdotool search --sync --name '^Typed Dialog$' | head -1");
        const std::string w = id.substr(0, id.find('\n'));
        // Photographed once drawn: more than the one colour of a freshly mapped window.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            Shell("import -window " + w + " '" + shot + "' >/dev/null 2>&1");
            if (std::atoi(Capture("convert '" + shot + "' -format %k info: 2>/dev/null").c_str()) > 2)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The keys reach the server's queue in order ahead of Return; nothing waits on time.
        Shell("xdotool windowfocus --sync " + w + " type '1:30'");
        Shell("xdotool key --window " + w + " Return");
    });
    std::vector<WORD> t = EditDialogTemplate();
    INT_PTR result =
        DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr, &TypedDialogProc, 0);
    user.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_typed, "1:30");
    // The dialog was drawn: its light face and dark text and frames are in the photograph.
    const std::string colours = Capture("convert '" + shot + "' -format %k info: 2>/dev/null");
    EXPECT_GT(std::atoi(colours.c_str()), 2) << "distinct colours in the dialog: " << colours;
}
