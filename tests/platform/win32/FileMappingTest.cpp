/*
 * Exercises CreateFileA, GetFileSize, GetFileTime and read-only file mappings on host files. Names
 * resolve without regard to case or to backslash versus slash, and failures are reported through
 * GetLastError codes. A view stays readable after its mapping and file handles are closed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempDir.h"
#include "platform/win32/Win32.h"

TEST(FileMapping, WholeFileReadOnlyView)
{
    TempDir t;
    // Holds 70000 bytes of the pattern i * 7 truncated to char, so a view over 65536 bytes is
    // compared byte for byte.
    std::string content(70000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    t.Write("Game.pak", content);

    // The file is written as "Game.pak" but opened as "\\GAME.PAK", so both the separator and the
    // case must be resolved.
    HANDLE file = CreateFileA((t.Path() + "\\GAME.PAK").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // high starts at 1 to show that GetFileSize writes 0 for a small file.
    DWORD high = 1;
    EXPECT_EQ(GetFileSize(file, &high), 70000u);
    EXPECT_EQ(high, 0u);
    FILETIME write{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &write));
    EXPECT_NE(write.dwHighDateTime, 0u);

    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    // The view outlives the handles, as on Windows.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(std::memcmp(view, content.data(), content.size()), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // A second unmap fails with ERROR_INVALID_ADDRESS, and closing an already closed handle fails
    // with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileMapping, FailuresAreReported)
{
    TempDir t;
    t.Write("empty.pak", "");
    EXPECT_EQ(
        CreateFileA((t.Path() + "/none.pak").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(
        CreateFileA((t.Path() + "/no/none.pak").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    HANDLE file =
        CreateFileA((t.Path() + "/EMPTY.pak").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // An empty file cannot be mapped, and a named mapping without a file is reported as not
    // implemented.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, "gBlock_1"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr); // a file is not a mapping
    CloseHandle(file);

    file =
        CreateFileA((t.Path() + "/made.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS sets ERROR_SUCCESS for a new file and ERROR_ALREADY_EXISTS when the name
    // exists in any case. CREATE_NEW then fails with ERROR_FILE_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(file);
    file =
        CreateFileA((t.Path() + "/MADE.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(file);
    EXPECT_EQ(
        CreateFileA((t.Path() + "/made.BIN").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
}
