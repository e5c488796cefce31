#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/win32/Win32.h"

namespace {
// A tagged value in the program image, as the tweak scanner looks for them. It is writable
// storage (a write to a const object would let the compiler fold the later read), alone on its
// page so that protecting the page touches nothing else.
alignas(4096) char gTagged[4096] = "PAVOTESTTAG-0123456789";
} // namespace

TEST(Memory, GlobalBlocksFixedAndMoveable)
{
    HGLOBAL fixed = GlobalAlloc(GPTR, 16);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalLock(fixed), fixed); // a fixed block's handle is its address
    EXPECT_EQ(static_cast<char*>(fixed)[15], 0);
    EXPECT_EQ(GlobalSize(fixed), 16u);
    EXPECT_EQ(GlobalFree(fixed), nullptr);

    HGLOBAL moveable = GlobalAlloc(GHND, 6);
    ASSERT_NE(moveable, nullptr);
    char* p = static_cast<char*>(GlobalLock(moveable));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "hello", 6);
    EXPECT_FALSE(GlobalUnlock(moveable));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(moveable)), "hello");
    GlobalUnlock(moveable);
    EXPECT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(GlobalFree(moveable), moveable); // already freed
    EXPECT_EQ(GlobalLock(moveable), nullptr);
}

TEST(Memory, WalkFindsTheProgramImageAndPatchesIt)
{
    // Walk from address 0 as the scanner does, collecting the image's committed regions.
    MEMORY_BASIC_INFORMATION mbi;
    const char* address = nullptr;
    bool sawFree = false, tagInImage = false;
    int steps = 0;
    while (VirtualQuery(address, &mbi, sizeof mbi) == sizeof mbi && steps++ < 100000) {
        ASSERT_GT(mbi.RegionSize, 0u);
        sawFree |= mbi.State == MEM_FREE;
        auto base = static_cast<const char*>(mbi.BaseAddress);
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_IMAGE && gTagged >= base &&
            gTagged < base + mbi.RegionSize)
            tagInImage = true;
        address = base + mbi.RegionSize;
    }
    EXPECT_TRUE(sawFree);
    EXPECT_TRUE(tagInImage);

    // Patch a read-only value after making it writable, then restore the protection.
    char* target = gTagged;
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(target, 5, PAGE_READONLY, &old));
    EXPECT_EQ(old, PAGE_READWRITE);
    ASSERT_TRUE(VirtualProtect(target, 5, PAGE_READWRITE, &old));
    EXPECT_EQ(old, PAGE_READONLY);
    target[0] = 'X';
    DWORD back = 0;
    ASSERT_TRUE(VirtualProtect(target, 5, old, &back));
    EXPECT_EQ(back, PAGE_READWRITE);
    EXPECT_EQ(gTagged[0], 'X');
    EXPECT_FALSE(VirtualProtect(target, 5, 0x1234, &back));
    ASSERT_TRUE(VirtualProtect(target, 5, PAGE_READWRITE, &back));
    gTagged[0] = 'P';
}

TEST(Shell, OnlyWebAddressesOpenAndEveryAttemptIsTraced)
{
    TempDir t;
    ::setenv("PAVO_TRACE", (t / "trace.txt").c_str(), 1);
    ::setenv("PAVO_HEADLESS", "1", 1);
    struct Case
    {
        const char* verb;
        const char* file;
        const char* parameters;
        bool opens;
    } cases[] = {
        {"open", "https://example.org/game", nullptr, true},
        {nullptr, "HTTP://example.org", "", true},
        {"open", "mailto:support@example.org", nullptr, true},
        {"open", "/bin/sh", nullptr, false},
        {"open", "C:\\game\\readme.txt", nullptr, false},
        {"open", "https://example.org", "--flag", false},
        {"open", "https://example.org/\nsecond", nullptr, false},
        {"runas", "https://example.org", nullptr, false},
    };
    for (const Case& c : cases) {
        INT_PTR r = reinterpret_cast<INT_PTR>(
            ShellExecuteA(nullptr, c.verb, c.file, c.parameters, nullptr, SW_SHOWNORMAL));
        EXPECT_EQ(r > 32, c.opens) << c.file;
    }
    INT_PTR r = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", L"https://example.org/w", nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(r, 32);
    std::ifstream in(t / "trace.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    EXPECT_EQ(lines[0], "shell open https://example.org/game");
    EXPECT_EQ(lines[3], "shell open refused /bin/sh");
    ::unsetenv("PAVO_TRACE");
}
