// Shared platform state used from several threads at once: the listing cache behind the path
// resolver, handles, the registry store, code page tables and named mutexes.  Run clean under
// ThreadSanitizer as well as giving the right answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32.h"

namespace {

constexpr int kThreads = 4;

template <typename Body> void RunThreads(Body body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(body, t);
    for (std::thread& t : threads)
        t.join();
}

} // namespace

TEST(Concurrency, FilesCreatedListedAndDeletedUnderOtherSpellings)
{
    TempDir dir;
    dir.Write("Shared/keep.txt", "k");
    std::atomic<int> failures{0};
    RunThreads([&](int t) {
        for (int i = 0; i < 40; ++i) {
            std::string name = "File" + std::to_string(t) + "_" + std::to_string(i) + ".Txt";
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            FILE* f = nullptr;
            if (fopen_s(&f, (dir.Path() + "\\SHARED\\" + name).c_str(), "w") != 0) {
                ++failures;
                continue;
            }
            fputs("x\n", f);
            fclose(f);
            // Another spelling of the name just created finds it at once.
            if (GetFileAttributesA((dir.Path() + "\\shared\\" + upper).c_str()) == INVALID_FILE_ATTRIBUTES)
                ++failures;
            WIN32_FIND_DATAA data;
            HANDLE h = FindFirstFileA((dir.Path() + "\\Shared\\" + upper).c_str(), &data);
            if (h == INVALID_HANDLE_VALUE || name != data.cFileName)
                ++failures;
            if (h != INVALID_HANDLE_VALUE)
                FindClose(h);
            if (!DeleteFileA((dir.Path() + "/SHARED/" + upper).c_str()))
                ++failures;
            // Gone for every spelling, and a new file of another case takes its place.
            if (GetFileAttributesA((dir.Path() + "\\Shared\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES)
                ++failures;
        }
    });
    EXPECT_EQ(failures.load(), 0);
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir.Path() + "\\shared\\*.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "keep.txt");
    EXPECT_FALSE(FindNextFileA(h, &data));
    FindClose(h);
}

TEST(Concurrency, RegistryWritesFromSeveralThreadsAllLand)
{
    TempDir dir;
    ::setenv("PAVO_REGISTRY_DIR", (dir / "reg").c_str(), 1);
    RunThreads([](int t) {
        for (int i = 0; i < 10; ++i) {
            HKEY key = nullptr;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
                continue;
            DWORD value = static_cast<DWORD>(t * 100 + i);
            std::string name = "V" + std::to_string(t) + "_" + std::to_string(i);
            RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
            RegCloseKey(key);
        }
    });
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\SHARED", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < 10; ++i) {
            DWORD value = 0, size = sizeof value;
            std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_EQ(
                RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                ERROR_SUCCESS)
                << name;
            EXPECT_EQ(value, static_cast<DWORD>(t * 100 + i));
        }
    }
    RegCloseKey(key);
    ::unsetenv("PAVO_REGISTRY_DIR");
}

TEST(Concurrency, CodePageTablesBuiltOnFirstUseFromSeveralThreads)
{
    // 1250 is used nowhere else in these tests, so its table is built here, by whichever thread is first.
    std::atomic<int> wrong{0};
    RunThreads([&](int) {
        const char text[] = "\x8a\xe8\xb9"; // "Ščą" in Windows-1250
        wchar_t wide[4] = {};
        if (MultiByteToWideChar(1250, 0, text, 3, wide, 4) != 3 || wide[0] != 0x160 || wide[1] != 0x10D ||
            wide[2] != 0x105)
            ++wrong;
    });
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Concurrency, NamedMutexCreatedOwnedOnOneThreadWhileOthersWait)
{
    TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    std::string name = "pavo-concurrency-" + std::to_string(::getpid());
    std::atomic<int> creators{0}, acquired{0};
    RunThreads([&](int) {
        HANDLE m = CreateMutexA(nullptr, TRUE, name.c_str());
        if (!m)
            return;
        bool created = GetLastError() != ERROR_ALREADY_EXISTS;
        if (created) {
            ++creators;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ReleaseMutex(m);
        } else if (WaitForSingleObject(m, 5000) == WAIT_OBJECT_0) {
            ++acquired;
            ReleaseMutex(m);
        }
        CloseHandle(m);
    });
    // Handles may all be closed before the last thread runs, which then creates the name afresh.
    EXPECT_GE(creators.load(), 1);
    EXPECT_EQ(creators.load() + acquired.load(), kThreads);
    ::unsetenv("XDG_RUNTIME_DIR");
}
