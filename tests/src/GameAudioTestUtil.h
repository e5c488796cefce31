// The game's audio tests: a game application (not started) with a real sound manager and music
// back end over the stand-ins, in a scratch folder that is the current folder, the process log
// read through the debugger-output hook, under the manual clock.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/DSoundManager.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "platform/bass/Bass.h"
#include "platform/win32/Win32.h"
#include "src/AmbientSound.h"
#include "src/GameApp.h"
#include "src/Sounds.h"
#include "tests/platform/dsound/SoundTestUtil.h"

class GameAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        ::setenv("PAVO_REGISTRY_DIR", dir.Path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
        for (const char* folder : {"res", "data/sound", "data/music", "data/ambient"})
            std::filesystem::create_directories(dir.Path() + "/" + folder);
        PavoClockSetManual(true);
        Pavo::PavoBassReset();
        Pavo::RegisterDSoundModule();
        app = std::make_unique<Pavo::GameApp>();
        dsound = LoadLibraryA("dsound.dll");
        ASSERT_NE(dsound, nullptr);
        app->mSoundManager = new Pavo::DSoundManager(Window(), false);
        ASSERT_TRUE(app->mSoundManager->IsInitialized());
        app->mMusicInterface = new Pavo::BassMusicInterface(Window());
        static bool logOpen = false;
        if (!logOpen) {
            // Entries are read through the debugger-output hook; the file itself is not needed.
            std::string path = dir.File("log.html");
            Singletone<ProcessLog>::Instance()->Open(path.c_str());
            logOpen = true;
        }
        PavoSetDebugOutputHook([this](const std::string& text) { log += text; });
        Pavo::ForgetAmbientMul();
        Pavo::Sounds::Instance().ReleaseAll();
    }
    void TearDown() override
    {
        Pavo::AmbientManager::Instance().DeleteAll();
        Pavo::Sounds::Instance().ReleaseAll();
        app.reset();
        FreeLibrary(dsound);
        PavoSetDebugOutputHook(nullptr);
        Pavo::GameIni().mSections.clear();
        Pavo::GameIni().mCurrentSection = nullptr;
        std::filesystem::current_path(savedCwd);
        ::unsetenv("PAVO_REGISTRY_DIR");
        ::unsetenv("XDG_DATA_HOME");
        Pavo::PavoBassReset();
    }

    static HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10030)); }

    void Write(const std::string& relative, const std::string& text)
    {
        std::ofstream(dir.File(relative), std::ios::binary) << text;
    }
    // A sound made by sox under data/sound (16-bit stereo 44.1 kHz).
    void MakeSound(const std::string& name, double seconds, const std::string& synth = "sine 440",
                   const std::string& effects = "vol 0.5")
    {
        ASSERT_TRUE(SoundTest::MakeWav(dir.File("data/sound/" + name + ".wav"), 44100, 2, 16, seconds, synth, effects));
    }
    void MakeSong(const std::string& name, double seconds)
    {
        ASSERT_TRUE(SoundTest::MakeWav(dir.File("data/music/" + name), 44100, 2, 16, seconds, "whitenoise", "vol 0.3"));
    }
    // The game ini as the start-up loads it.
    void GameIniText(const std::string& text)
    {
        Write("res/game.ini", text);
        Pavo::GameIni().Load("res\\game.ini");
    }
    // Log entries whose text holds `part`, in order.
    int CountInLog(const std::string& part) const
    {
        int n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    }
    Pavo::BassMusicInterface& Music() { return *static_cast<Pavo::BassMusicInterface*>(app->mMusicInterface); }
    Pavo::DSoundManager& Manager() { return *static_cast<Pavo::DSoundManager*>(app->mSoundManager); }

    SoundTest::ScratchDir dir;
    std::filesystem::path savedCwd;
    std::unique_ptr<Pavo::GameApp> app;
    HMODULE dsound = nullptr;
    std::string log;
};
