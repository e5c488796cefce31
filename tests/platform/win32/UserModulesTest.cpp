/*
 * Checks which modules LoadLibraryA provides, and how PAVO_HIDDEN_EXPORTS makes single exports
 * fail while their module still loads.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/Win32.h"

TEST(UserModules, User32ExportsGetLastInputInfoAndTheAbsentModulesStayAbsent)
{
    HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, nullptr);
    // The export is fetched by name and called through a pointer of its own type.
    auto getLastInput = reinterpret_cast<BOOL (*)(PLASTINPUTINFO)>(GetProcAddress(user32, "GetLastInputInfo"));
    ASSERT_NE(getLastInput, nullptr);
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(getLastInput(&info));
    for (const char* absent : {"d3d8.dll", "PASSWORD.CPL"}) {
        EXPECT_EQ(LoadLibraryA(absent), nullptr) << absent;
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST(UserModules, HiddenExportsFailAloneWhileTheModuleLoads)
{
    ::setenv("PAVO_HIDDEN_EXPORTS", " USER32:GetLastInputInfo , other.dll:Nothing", 1);
    HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(GetProcAddress(user32, "GetLastInputInfo"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    HMODULE kernel = LoadLibraryA("kernel32.dll");
    EXPECT_NE(GetProcAddress(kernel, "GlobalMemoryStatusEx"), nullptr);
    ::unsetenv("PAVO_HIDDEN_EXPORTS");
    // The list is read at lookup time: once it is gone, the same handle finds the export again.
    EXPECT_NE(GetProcAddress(user32, "GetLastInputInfo"), nullptr);
}
