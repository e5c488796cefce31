/*
 * Tests directory listing and folder calls on host folders. Wildcards follow Windows matching,
 * case is ignored and names come back in their stored case. Listings are sorted alphabetically
 * without regard to case, with "." and ".." first. The same matching shows up through the A and W
 * find calls and the CRT _find functions. Tests also cover folder creation and removal,
 * attributes, symbolic links, the current directory and the program path, each with the error
 * codes it reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/win32/Win32.h"

namespace {

// Collects names in the order the find calls give them, and returns an empty list when the first
// call fails. After the loop the last error must be ERROR_NO_MORE_FILES.
std::vector<std::string> ListA(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

class FindFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every file holds five bytes, and Sub holds one empty file.
        for (const char* name : {"Demo1.dem", "demo2.DEM", "demo10.dem", "readme", "a.b.c", "Pic.png"})
            dir.Write(name, "12345");
        dir.Write("Sub/inner.txt", "");
    }
    TempDir dir;
};

} // namespace

// The order ignores case and is not numeric, so Demo1.dem ('.' before '0') sorts before
// demo10.dem, which sorts before demo2.DEM. "*." matches names with no extension, folders
// included. "readme.*" matches a name without a dot, and a missing folder gives an empty list just
// like no match.
TEST_F(FindFile, WindowsWildcardsAsATable)
{
    using V = std::vector<std::string>;
    struct Case
    {
        const char* pattern;
        V expected;
    } cases[] = {
        {"*", {".", "..", "a.b.c", "Demo1.dem", "demo10.dem", "demo2.DEM", "Pic.png", "readme", "Sub"}},
        {"*.*", {".", "..", "a.b.c", "Demo1.dem", "demo10.dem", "demo2.DEM", "Pic.png", "readme", "Sub"}},
        {"*.dem", {"Demo1.dem", "demo10.dem", "demo2.DEM"}},
        {"DEMO?.DEM", {"Demo1.dem", "demo2.DEM"}},
        {"demo??.dem", {"demo10.dem"}},
        {"readme.*", {"readme"}},
        {"*.", {".", "..", "readme", "Sub"}},
        {"a.*", {"a.b.c"}},
        {"*.c", {"a.b.c"}},
        {"PIC.PNG", {"Pic.png"}},
        {"sub", {"Sub"}},
        {"SUB\\*.TXT", {"inner.txt"}},
        {"*.xyz", {}},
        {"nosuchdir\\*.*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListA(dir.Path() + "\\" + c.pattern), c.expected) << c.pattern;
}

TEST_F(FindFile, ReportsAttributesSizesAndErrors)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir.Path() + "/pic.PNG").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Joins the two halves into a 64-bit count of 100-ns ticks. 1500000000 seconds times 10000000
    // ticks is added to the Unix epoch constant.
    ULONGLONG write = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    EXPECT_GT(write, PAVO_FILETIME_UNIX_EPOCH + 1500000000ull * 10000000ull); // after 2017
    FindClose(h);

    h = FindFirstFileA((dir.Path() + "/SUB").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(h);

    // No match in an existing folder gives ERROR_FILE_NOT_FOUND, while a missing folder gives
    // ERROR_PATH_NOT_FOUND. A handle that was never returned is refused by FindClose.
    EXPECT_EQ(FindFirstFileA((dir.Path() + "/*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir.Path() + "/missing/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x12345)));
}

TEST_F(FindFile, WideListingAndCrtListing)
{
    WIN32_FIND_DATAW data;
    std::wstring pattern = Pavo::Platform::Utf8ToWide(dir.Path()) + L"\\*.PNG";
    HANDLE h = FindFirstFileW(pattern.c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(data.cFileName), L"Pic.png");
    // Only one PNG exists, so the next call fails.
    EXPECT_FALSE(FindNextFileW(h, &data));
    FindClose(h);

    _finddata64i32_t fd;
    // The CRT listing gives the same order and matching, and reports each five-byte size.
    // _findfirst returns -1 when nothing matches.
    intptr_t fh = _findfirst64i32((dir.Path() + "\\demo*.dem").c_str(), &fd);
    ASSERT_NE(fh, -1);
    std::vector<std::string> names = {fd.name};
    while (_findnext64i32(fh, &fd) == 0)
        names.push_back(fd.name);
    EXPECT_EQ(_findclose(fh), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Demo1.dem", "demo10.dem", "demo2.DEM"}));
    EXPECT_EQ(fd.size, 5u);
    EXPECT_EQ(_findfirst((dir.Path() + "\\*.none").c_str(), reinterpret_cast<_finddata_t*>(&fd)), -1);
}

TEST(Folders, CreateRemoveDeleteAndAttributes)
{
    TempDir t;
    std::string base = t.Path();
    EXPECT_TRUE(CreateDirectoryA((base + "\\Saves").c_str(), nullptr));
    // Folder names ignore case and a missing parent gives ERROR_PATH_NOT_FOUND. Folders report
    // exactly FILE_ATTRIBUTE_DIRECTORY and files FILE_ATTRIBUTE_ARCHIVE.
    EXPECT_FALSE(CreateDirectoryA((base + "\\SAVES").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA((base + "\\none\\deeper").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryW((Pavo::Platform::Utf8ToWide(base) + L"\\saves\\Wide").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesA((base + "\\SAVES\\WIDE").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    t.Write("Saves/slot.dat", "x");
    EXPECT_EQ(GetFileAttributesA((base + "\\saves\\SLOT.DAT").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(GetFileAttributesExA((base + "\\saves\\SLOT.DAT").c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(info.nFileSizeLow, 1u);
    // A non-empty folder cannot be removed, and DeleteFileA on a folder fails with
    // ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectoryA((base + "\\saves").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFileA((base + "\\saves").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileA((base + "\\saves\\SLOT.DAT").c_str()));
    EXPECT_FALSE(DeleteFileA((base + "\\saves\\SLOT.DAT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA((base + "\\saves\\slot.dat").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(RemoveDirectoryW((Pavo::Platform::Utf8ToWide(base) + L"\\SAVES\\wide").c_str()));
    EXPECT_TRUE(RemoveDirectoryA((base + "\\saves").c_str()));
}

TEST(Folders, LinksAreRemovedNotFollowed)
{
    TempDir t;
    t.Write("target/keep.txt", "k");
    std::filesystem::create_directory_symlink(t / "target", t / "link");
    // A link to a folder reports both the directory and reparse point attributes. Removing it
    // deletes only the link and leaves the target's contents in place.
    DWORD attributes = GetFileAttributesA((t.Path() + "\\LINK").c_str());
    EXPECT_EQ(attributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_TRUE(RemoveDirectoryA((t.Path() + "\\link").c_str()));
    EXPECT_FALSE(std::filesystem::exists(t / "link"));
    EXPECT_EQ(t.Read("target/keep.txt"), "k");
}

TEST(Folders, CurrentDirectoryAndProgramPath)
{
    TempDir t;
    t.Write("Work/x", "");
    char old[4096];
    DWORD n = GetCurrentDirectoryA(sizeof old, old);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, strlen(old));
    // When the buffer is too small the call returns the size needed, counting the terminator (n +
    // 1), while a successful call returns the length without it. The next call refills old,
    // whatever the short call left in it.
    EXPECT_EQ(GetCurrentDirectoryA(2, old), n + 1); // too small: the size needed
    GetCurrentDirectoryA(sizeof old, old);

    ASSERT_TRUE(SetCurrentDirectoryA((t.Path() + "\\WORK").c_str()));
    wchar_t wide[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, wide), 0u);
    // "WORK" resolves to the folder stored as "Work".
    EXPECT_EQ(Pavo::Platform::WideToUtf8(wide), t / "Work");
    EXPECT_FALSE(SetCurrentDirectoryA("no such folder"));
    ASSERT_TRUE(SetCurrentDirectoryA(old));

    char system[MAX_PATH];
    UINT systemLength = GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_GT(systemLength, 0u);
    EXPECT_EQ(GetFileAttributesA(system), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetSystemDirectoryA(system, 2), systemLength + 1);

    char path[4096];
    DWORD len = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(len, 0u);
    EXPECT_EQ(std::filesystem::path(path).filename(), "test_win32");
    char tiny[5];
    // With a 5-byte buffer the call returns 5, sets ERROR_INSUFFICIENT_BUFFER and keeps the first
    // four characters plus a terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(tiny), std::string(path, 4));
}
