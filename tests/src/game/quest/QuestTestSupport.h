// What the quest tests share: one scratch folder per process as the current directory (the
// language table and pool images live relative to it), an application object, the process log's
// lines, generated layer sets read into layer records, XML fixtures and an error recorder.
#pragma once

#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/QstXmlElement.h"
#include "tests/support/Utf16File.h"

#include "framework/app/PavoAppBase.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/WinDebug.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace QuestTest {

// A folder made by the content generator at build time from data/<name>.layers.
inline std::string LayerSet(const std::string& name)
{
    return std::string(PAVO_BINARY_DIR) + "/testdata/layersets/" + name + "/";
}

using PavoTest::Utf16File;

// The language table every quest test starts from.
inline const wchar_t* const kQuestLang = L"[TextLayers]\r\ngreeting=Welcome to the old hall\r\n";

// The process's scratch folder, made once and entered; the language table is a copy written here.
inline const std::string& ScratchDir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-quest-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        std::filesystem::create_directories(pattern + "/res");
        std::filesystem::create_directories(pattern + "/registry");
        std::ofstream(pattern + "/res/lang.ini", std::ios::binary) << Utf16File(kQuestLang);
        EXPECT_EQ(::chdir(pattern.c_str()), 0);
        static std::string kept = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(kept, ec);
        });
        return pattern;
    }();
    return dir;
}

// (message, element path) of every report.
class ErrorRecorder
{
public:
    bool OnXmlError(const std::string& message, const TiXmlElement* element)
    {
        mErrors.push_back(message + " @ " + Pavo::GetXmlElementPath(element, nullptr));
        return false;
    }
    Pavo::QstXmlErrorHandler Handler() { return Pavo::QstXmlErrorHandler(this, &ErrorRecorder::OnXmlError); }
    std::vector<std::string> mErrors;
};

// A parsed XML fixture and wrappers over its elements reporting to one recorder.
class XmlFixture
{
public:
    explicit XmlFixture(const std::string& text)
    {
        mDoc.Parse(text.c_str());
        EXPECT_FALSE(mDoc.Error()) << mDoc.ErrorDesc();
    }
    TiXmlElement* Root() { return mDoc.RootElement(); }
    // The first element with that tag, depth first.
    TiXmlElement* Find(const std::string& tag) { return Find(mDoc.RootElement(), tag); }
    Pavo::QstXmlElement Wrap(TiXmlElement* element) { return Pavo::QstXmlElement(element, mRecorder.Handler()); }

    TiXmlDocument mDoc;
    ErrorRecorder mRecorder;

private:
    static TiXmlElement* Find(TiXmlElement* from, const std::string& tag)
    {
        for (TiXmlElement* e = from; e; e = e->NextSiblingElement()) {
            if (e->ValueStr() == tag)
                return e;
            if (TiXmlElement* inner = Find(e->FirstChildElement(), tag))
                return inner;
        }
        return nullptr;
    }
};

// The scratch folder as current directory, the log collected, an application for image reads.
class QuestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string& dir = ScratchDir();
        ::setenv("PAVO_REGISTRY_DIR", (dir + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
        static bool logOpen = false;
        if (!logOpen) {
            // Entries are read through the debugger-output hook; the file itself is not needed.
            Singletone<ProcessLog>::Instance()->Open((dir + "/log.html").c_str());
            logOpen = true;
        }
        PavoSetDebugOutputHook([this](const std::string& text) { mLog += text; });
        // The table as the folder was made with: a test before this one may have put the shipped
        // one or its own lines there.
        std::ofstream(dir + "/res/lang.ini", std::ios::binary) << Utf16File(kQuestLang);
        Lang::Instance()->Reload();
        mApp = MakeApp();
    }
    // A fixture that needs the game's own application (its cursor kinds) makes that instead.
    virtual std::unique_ptr<Pavo::PavoAppBase> MakeApp() { return std::make_unique<Pavo::PavoAppBase>(); }
    void TearDown() override
    {
        mApp.reset();
        PavoSetDebugOutputHook(nullptr);
        ::unsetenv("PAVO_REGISTRY_DIR");
        ::unsetenv("XDG_DATA_HOME");
    }
    int LogCount(const std::string& text) const
    {
        int n = 0;
        for (size_t at = mLog.find(text); at != std::string::npos; at = mLog.find(text, at + 1))
            ++n;
        return n;
    }
    // The records of a generated layer set, as the scene loader fills them.
    static void ReadLayerSet(const std::string& name, Pavo::SLoadLayerDataCont& context)
    {
        Pavo::GuiLayout layout(LayerSet(name), false);
        context.mFolder = LayerSet(name);
        context.AddLayoutRecords(layout);
    }

    std::unique_ptr<Pavo::PavoAppBase> mApp;
    std::string mLog;
};

// Distinct stand-ins for the field layers a record's users list holds; never dereferenced.
inline Pavo::QstFieldLayer* FieldLayerTag(int n)
{
    static char tags[16];
    return reinterpret_cast<Pavo::QstFieldLayer*>(&tags[n]);
}

// A blank destination of the given size filled with one colour.
inline void Fill(Pavo::MemoryImage& image, int width, int height, uint32_t argb)
{
    image.CreateBlank(width, height);
    uint32_t* bits = image.GetPixels();
    std::fill(bits, bits + width * height, argb);
    image.MarkPixelsChanged();
}

inline std::vector<uint32_t> Pixels(Pavo::MemoryImage& image)
{
    const uint32_t* bits = image.GetPixels();
    return std::vector<uint32_t>(bits, bits + image.mWidth * image.mHeight);
}

} // namespace QuestTest
