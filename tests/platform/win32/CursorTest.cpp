#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TempDir.h"
#include "WindowFixture.h"

TEST(Cursors, AndXorPlanesGiveThePixelsOfTheTruthTable)
{
    // 32 x 32 planes, 4 bytes a row.  Row 0 holds the four combinations in pixels 0-3:
    //   AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 0 transparent, AND 1 XOR 1 inverted (black).
    // Row 1 is all transparent but its last pixel, which is white (the row's last bit).
    BYTE andPlane[32 * 4], xorPlane[32 * 4];
    std::fill(std::begin(andPlane), std::end(andPlane), 0xFF);
    std::fill(std::begin(xorPlane), std::end(xorPlane), 0x00);
    andPlane[0] = 0b00111111; // pixels 0 and 1 drawn, 2 and 3 kept
    xorPlane[0] = 0b01010000; // pixels 1 and 3 flipped
    andPlane[4 + 3] = 0b11111110;
    xorPlane[4 + 3] = 0b00000001;
    HCURSOR cursor = CreateCursor(nullptr, 11, 4, 32, 32, andPlane, xorPlane);
    ASSERT_NE(cursor, nullptr);
    PavoCursorImage image;
    ASSERT_TRUE(PavoGetCursorImage(cursor, &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotX, 11);
    EXPECT_EQ(image.hotY, 4);
    ASSERT_EQ(image.pixels.size(), 32u * 32u);
    const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu, clear = 0;
    EXPECT_EQ(image.pixels[0], black);
    EXPECT_EQ(image.pixels[1], white);
    EXPECT_EQ(image.pixels[2], clear);
    EXPECT_EQ(image.pixels[3], black); // inverting the screen cannot be shown: black
    EXPECT_EQ(image.pixels[4], clear);
    EXPECT_EQ(image.pixels[32 + 30], clear);
    EXPECT_EQ(image.pixels[32 + 31], white);
    EXPECT_EQ(image.pixels[2 * 32], clear);

    // Odd widths pad each row to a 16-bit word.
    BYTE and3[3 * 2] = {0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
    BYTE xor3[3 * 2] = {0x00, 0x00, 0x80, 0x00, 0x00, 0x00};
    HCURSOR small = CreateCursor(nullptr, 0, 0, 3, 3, and3, xor3);
    ASSERT_TRUE(PavoGetCursorImage(small, &image));
    EXPECT_EQ(image.pixels[0], clear);
    EXPECT_EQ(image.pixels[3], white);
    EXPECT_EQ(image.pixels[4], black);
    EXPECT_EQ(image.pixels[6], clear);

    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(PavoGetCursorImage(cursor, &image));
    EXPECT_FALSE(DestroyCursor(cursor));
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 32, andPlane, xorPlane), nullptr);
}

TEST(Cursors, SystemCursorsSetCursorShowCursorAndTheTrace)
{
    TempDir dir;
    ::setenv("PAVO_TRACE", (dir / "trace.txt").c_str(), 1);
    const LPCSTR names[] = {IDC_ARROW,  IDC_IBEAM,   IDC_NO,     IDC_SIZEALL, IDC_SIZENESW,
                            IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_WAIT};
    for (LPCSTR name : names) {
        HCURSOR c = LoadCursorA(nullptr, name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(name)), c); // shared: the same handle
        EXPECT_FALSE(PavoGetCursorImage(c, nullptr));
    }
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x400000), MAKEINTRESOURCEA(107)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_TRUE(PavoCursorVisible());
    EXPECT_EQ(SetCursor(arrow), arrow); // no change, no trace line
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(SetCursor(nullptr), wait); // hides
    EXPECT_FALSE(PavoCursorVisible());
    SetCursor(arrow);
    EXPECT_TRUE(DestroyCursor(arrow)); // shared cursors stay
    EXPECT_EQ(GetCursor(), arrow);

    // The display counter: shown at 0 and above.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(PavoCursorVisible());
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(PavoCursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(PavoCursorVisible());

    BYTE planes[4 * 32] = {};
    HCURSOR made = CreateCursor(nullptr, 0, 0, 32, 32, planes, planes);
    SetCursor(made);
    std::string trace = dir.Read("trace.txt");
    EXPECT_NE(trace.find("cursor IDC_ARROW\ncursor IDC_WAIT\ncursor none\ncursor IDC_ARROW\ncursor custom "),
              std::string::npos)
        << trace;
    // Destroying the current cursor leaves none.
    DestroyCursor(made);
    EXPECT_EQ(GetCursor(), nullptr);
    ::unsetenv("PAVO_TRACE");
}

TEST(Cursors, SetCursorPosQueuesTheMoveAndIsReadableFromAnotherThread)
{
    ::setenv("PAVO_DESKTOP", "1024x768x32@60", 1);
    RecordingWindows::Register(L"CursorWindow");
    RecordingWindows::Log().clear();
    RECT r = {0, 0, 640, 480};
    AdjustWindowRect(&r, kGameWindowStyle, FALSE);
    HWND hwnd = CreateWindowExW(0, L"CursorWindow", L"", kGameWindowStyle, 100, 100, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    RecordingWindows::Drain();
    RecordingWindows::Log().clear();

    ASSERT_TRUE(SetCursorPos(300, 250));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 250);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.lParam, MAKELPARAM(300 - 103, 250 - 122)); // client coordinates
    EXPECT_EQ(RecordingWindows::Of(WM_SETCURSOR).size(), 1u);

    // A relative move sees its own result at once.
    GetCursorPos(&p);
    SetCursorPos(p.x + 7, p.y - 3);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 307);
    EXPECT_EQ(p.y, 247);

    // Clamped to the desktop; over the frame or off our windows no client move is queued.
    SetCursorPos(5000, -20);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 1023);
    EXPECT_EQ(p.y, 0);
    RecordingWindows::Drain();
    RecordingWindows::Log().clear();
    SetCursorPos(101, 101);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));

    // The cursor thread reads while the main thread writes: whole positions only.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            POINT q;
            GetCursorPos(&q);
            POINT c = q;
            ScreenToClient(hwnd, &c);
            if (q.x - q.y != 100 && !(q.x == 101 && q.y == 101))
                ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i)
        SetCursorPos(200 + i % 300, 100 + i % 300);
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    RecordingWindows::Drain();
    DestroyWindow(hwnd);
}
