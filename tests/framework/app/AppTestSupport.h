// A scratch world for application tests: a temporary folder that is the current directory, the
// registry, the per-user data folder and the trace file, restored afterwards.
#pragma once

#include "framework/app/PavoAppBase.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

class AppScratch
{
public:
    AppScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-app-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        mRoot = made ? made : "";
        mOldCwd = std::filesystem::current_path();
        std::filesystem::create_directories(mRoot + "/registry");
        std::filesystem::create_directories(mRoot + "/data");
        std::filesystem::current_path(mRoot);
        ::setenv("PAVO_REGISTRY_DIR", (mRoot + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
        ::setenv("PAVO_TRACE", (mRoot + "/trace.txt").c_str(), 1);
    }
    ~AppScratch()
    {
        std::filesystem::current_path(mOldCwd);
        ::unsetenv("PAVO_REGISTRY_DIR");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("PAVO_TRACE");
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }

    const std::string& Root() const { return mRoot; }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(mRoot + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream(mRoot + "/" + relative, std::ios::binary) << bytes;
    }
    std::string Trace() const { return Read("trace.txt"); }
    // Every file under the registry folder (empty when nothing was ever written).
    std::vector<std::string> RegistryFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot + "/registry"))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
        return files;
    }

private:
    std::string mRoot;
    std::filesystem::path mOldCwd;
};

// Occurrences of `needle` in `text`.
inline int CountOf(const std::string& text, const std::string& needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// An application initialised as start-up leaves it (window, display, sound), with settings under
// its own registry key and the scratch folder as its runtime folder. The caller deletes it.
template <class App = Pavo::PavoAppBase>
App* InitTestApp(const AppScratch& scratch, const char* regKey)
{
    ::setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
    App* app = new App();
    app->mRegKey = regKey;
    app->mCommandLineRead = true; // the test runner's arguments are not ours
    app->Init();
    return app;
}

// Sleeps until the next vertical blank of a monitor refreshing `hz` times a second, as a flip does.
inline void WaitForVerticalBlank(int32_t hz)
{
    DWORD now = timeGetTime();
    DWORD frame = static_cast<DWORD>(static_cast<uint64_t>(now) * hz / 1000) + 1;
    DWORD at = static_cast<DWORD>((static_cast<uint64_t>(frame) * 1000 + hz - 1) / hz);
    if (at > now)
        Sleep(at - now);
}
