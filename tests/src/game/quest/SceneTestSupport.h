// What the scene tests share: scene files written into the scratch folder's "data\scenes\" beside
// a copy of a generated layer set, message boxes read back from the trace (headless), a language
// table and a game ini of the test's own, and small action descriptions with chosen answers.
#pragma once

#include "QuestTestSupport.h"

#include "src/Lang.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/actions/QstActionData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace QuestTest {

// A description answering a chosen cursor kind and state-text question, counting what is asked.
class ProbeAction : public Pavo::QstActionData
{
public:
    ProbeAction(const std::string& name, Pavo::EQstCursorType kind, bool usesStateText = false,
                bool conditional = false)
        : QstActionData(name), mKind(kind), mUsesStateText(usesStateText), mConditional(conditional)
    {
    }
    Pavo::EQstCursorType GetCursorType(Pavo::QstActor*, std::string* text, bool* conditional,
                                       std::string*) override
    {
        if (conditional)
            *conditional = mConditional;
        if (text)
            *text = "probe:" + mName;
        return mKind;
    }
    Pavo::QstAction* CreateAction(Pavo::QstActor*, Pavo::QstItem* item, const Pavo::QstActionCreator&) override
    {
        mCreated.push_back(item);
        return nullptr;
    }
    bool UsesStateText(Pavo::QstActor*, Pavo::QstItem*, Pavo::QstItemState*) override { return mUsesStateText; }

    Pavo::EQstCursorType mKind;
    bool mUsesStateText;
    bool mConditional;
    std::vector<Pavo::QstItem*> mCreated;
};

// The texts the scene shows through its message callback.
class MessageRecorder
{
public:
    void Show(const std::wstring& text, float seconds)
    {
        mTexts.push_back(text);
        mSeconds.push_back(seconds);
    }
    std::vector<std::wstring> mTexts;
    std::vector<float> mSeconds;
};

class SceneFixture : public QuestFixture
{
protected:
    void SetUp() override
    {
        QuestFixture::SetUp();
        mTrace = ScratchDir() + "/trace.txt";
        std::filesystem::remove(mTrace);
        ::setenv("PAVO_HEADLESS", "1", 1);
        ::setenv("PAVO_TRACE", mTrace.c_str(), 1);
        WriteLang(L"");
    }
    void TearDown() override
    {
        mScenes.clear();
        ::unsetenv("PAVO_TRACE");
        ::unsetenv("PAVO_HEADLESS");
        QuestFixture::TearDown();
    }

    // "data\scenes\<name>.xml" and a copy of the generated layer set `layers` as its folder.
    static void WriteScene(const std::string& name, const std::string& xml, const std::string& layers = "hall")
    {
        namespace fs = std::filesystem;
        const fs::path scenes = fs::path(ScratchDir()) / "data" / "scenes";
        fs::create_directories(scenes);
        std::ofstream(scenes / (name + ".xml"), std::ios::binary) << xml;
        fs::remove_all(scenes / name);
        fs::copy(LayerSet(layers), scenes / name, fs::copy_options::recursive);
    }
    // A scene made and initialised as the scene store does; deleted with the fixture.
    Pavo::QstScene* MakeScene(const std::string& name)
    {
        mScenes.push_back(std::make_unique<Pavo::QstScene>(name));
        mScenes.back()->Init();
        return mScenes.back().get();
    }
    Pavo::QstScene* LoadScene(const std::string& xml, const std::string& name = "hall")
    {
        WriteScene(name, xml);
        return MakeScene(name);
    }
    // The language table: the layer tests' entry and the test's own lines (UTF-16, as shipped).
    static void WriteLang(const std::wstring& lines)
    {
        std::ofstream(ScratchDir() + "/res/lang.ini", std::ios::binary)
            << Utf16File(L"[TextLayers]\r\ngreeting=Welcome to the old hall\r\n" + lines);
        Lang::Instance()->Reload();
    }
    std::string Trace() const
    {
        std::ifstream in(mTrace, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The text of every message box, in order.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        const std::string trace = Trace();
        const std::string marker = " text=\"";
        for (size_t at = trace.find("message box caption="); at != std::string::npos;
             at = trace.find("message box caption=", at + 1)) {
            size_t p = trace.find(marker, at);
            if (p == std::string::npos)
                break;
            std::string text;
            for (p += marker.size(); p < trace.size() && trace[p] != '"'; ++p) {
                // The trace keeps a line per entry: line breaks come escaped.
                if (trace[p] == '\\' && p + 1 < trace.size()) {
                    ++p;
                    text += trace[p] == 'n' ? '\n' : trace[p];
                    continue;
                }
                text += trace[p];
            }
            boxes.push_back(text);
        }
        return boxes;
    }

    std::string mTrace;
    std::vector<std::unique_ptr<Pavo::QstScene>> mScenes;
};

} // namespace QuestTest
