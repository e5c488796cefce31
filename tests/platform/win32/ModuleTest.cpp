/*
 * Checks that DLL loading goes through registered modules: PavoRegisterModule records named
 * exports, LoadLibrary finds a module by its base name regardless of case, directory or a missing
 * .dll, and GetProcAddress returns the registered functions. Handles count loads and frees.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/Win32.h"

namespace {

int TestAdd(int a, int b)
{
    return a + b;
}
const char* TestVersion()
{
    return "1.0";
}

// Registered from a static initializer, as other libraries do.
const bool registered = [] {
    // Runs before main, so the module exists by the time the tests start.
    PavoRegisterModule("pavo-test.dll", {{"_Add@8", &TestAdd}});
    return true;
}();

} // namespace

TEST(Modules, LoadByNameAndCallThroughExports)
{
    ASSERT_TRUE(registered);
    // The differently cased name adds exports to the same module and does not create a second one.
    PavoRegisterModule("PAVO-TEST.DLL", {{"Version", &TestVersion}}); // more exports, same module
    HMODULE m = LoadLibraryA("C:\\Windows\\System32\\Pavo-Test.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LoadLibraryA("pavo-test"), m); // ".dll" implied
    auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(m, "_Add@8"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    auto version = reinterpret_cast<const char* (*)()>(GetProcAddress(m, "Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "1.0");

    EXPECT_EQ(GetProcAddress(m, "_add@8"), nullptr); // export names are exact
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(m, reinterpret_cast<LPCSTR>(1)), nullptr); // ordinals
    EXPECT_EQ(GetModuleHandleA("pavo-test.dll"), m);
    char name[64];
    EXPECT_GT(GetModuleFileNameA(m, name, sizeof name), 0u);
    // The registered name comes back, not the path passed to LoadLibraryA.
    EXPECT_STREQ(name, "pavo-test.dll");

    // Loaded twice: usable until freed twice.
    EXPECT_TRUE(FreeLibrary(m));
    // There were two successful loads above, so one free still leaves the exports reachable.
    EXPECT_NE(GetProcAddress(m, "Version"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(GetModuleHandleA("pavo-test.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(m, "Version"), nullptr);
    EXPECT_FALSE(FreeLibrary(m));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Modules, UnknownAndHiddenModulesFailToLoad)
{
    EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(""), nullptr);

    ::setenv("PAVO_ABSENT_MODULES", "ddraw.dll, PAVO-TEST.DLL", 1);
    // The list is comma separated with spaces allowed, and it is matched without regard to case,
    // hiding even a registered module.
    EXPECT_EQ(LoadLibraryW(L"pavo-test.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    ::unsetenv("PAVO_ABSENT_MODULES");
    HMODULE m = LoadLibraryW(L"pavo-test.dll");
    EXPECT_NE(m, nullptr);
    FreeLibrary(m);

    HMODULE program = GetModuleHandleA(nullptr);
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), program);
    // The program handle exposes no exports, not even main.
    EXPECT_EQ(GetProcAddress(program, "main"), nullptr);
    char path[4096];
    EXPECT_GT(GetModuleFileNameA(program, path, sizeof path), 0u);
    EXPECT_NE(std::string(path).find("test_win32"), std::string::npos);
}
