// What the shell tests share: scratch folders for the application object, an application that
// records which images were asked for, the generated layer sets, and the process log's lines.
#pragma once

#include "framework/app/PavoAppBase.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/WinDebug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace ShellTest {

// A folder made by the content generator at build time from data/<name>.layers.
inline std::string LayerSet(const std::string& name)
{
    return std::string(PAVO_BINARY_DIR) + "/testdata/layersets/" + name + "/";
}

// Remembers every image path asked for; reading stays the application's own.
class RecordingApp : public Pavo::PavoAppBase
{
public:
    Pavo::Image* GetImage(const std::string& path, bool commit) override
    {
        mAsked.push_back(path);
        return PavoAppBase::GetImage(path, commit);
    }
    std::vector<std::string> mAsked;
};

// Registry and per-user files in a scratch folder, and the process log's entries collected.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-shell-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        mRoot = made;
        std::filesystem::create_directories(mRoot + "/registry");
        ::setenv("PAVO_REGISTRY_DIR", (mRoot + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
        static bool logOpen = false;
        if (!logOpen) {
            // Entries are read through the debugger-output hook; the file itself is not needed.
            const std::string log = mRoot + "/log.html";
            Singletone<ProcessLog>::Instance()->Open(log.c_str());
            logOpen = true;
        }
        PavoSetDebugOutputHook([this](const std::string& text) { mLog += text; });
    }
    void TearDown() override
    {
        PavoSetDebugOutputHook(nullptr);
        ::unsetenv("PAVO_REGISTRY_DIR");
        ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }
    int LogCount(const std::string& text) const
    {
        int n = 0;
        for (size_t at = mLog.find(text); at != std::string::npos; at = mLog.find(text, at + 1))
            ++n;
        return n;
    }

    std::string mRoot;
    std::string mLog;
};

// A blank destination of the given size filled with one colour.
inline void Fill(Pavo::MemoryImage& image, int width, int height, uint32_t argb)
{
    image.CreateBlank(width, height);
    uint32_t* bits = image.GetPixels();
    std::fill(bits, bits + width * height, argb);
    image.MarkPixelsChanged();
}

} // namespace ShellTest
