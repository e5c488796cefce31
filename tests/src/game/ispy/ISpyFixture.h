// The hidden-object board on a real GameApp: its widget manager drawing into a 1024 x 768 memory
// screen, the manual clock, the generated content copied into the scratch folder (the library
// picture, the board's layout, the hall scene the level returns to, the particle files), the test
// font as the interface font, the global effect layer started, the trace in a file, and the
// profile "Tester".
#pragma once

#include "HogPictureSupport.h"

#include "framework/base/Random.h"
#include "framework/graphics/BMFont.h"
#include "framework/images/MemoryImage.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinRand.h"
#include "platform/win32/WinTime.h"
#include "src/GameApp.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ispy/GameControllerISpy.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/quest/QstGameControllerScene.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace HogTest {

// The language table of the program folder with the count's text added to [Interface].
inline std::wstring ProgramLanguage()
{
    const std::string bytes = ReadFile(std::string(PAVO_GAME_DIR) + "/res/lang.ini");
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    const size_t at = text.find(L"[Interface]");
    const size_t lineEnd = at == std::wstring::npos ? at : text.find(L'\n', at);
    if (lineEnd != std::wstring::npos && text.find(L"GameItemsLeft=") == std::wstring::npos)
        text.insert(lineEnd + 1, L"GameItemsLeft=Left: %d\r\n");
    return text;
}

class ISpyFixture : public HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        mApp.reset();
        namespace fs = std::filesystem;
        for (const char* relative : {"data/hog/library", "data/gui/hog_interface", "data/scenes/hall",
                                     "data/scenes/hall.xml", "data/particles", "res/effects.ptc",
                                     "res/extras.ptc", "res/glints.png"}) {
            const fs::path to = fs::path(ScratchDir()) / relative;
            fs::remove_all(to);
            fs::create_directories(to.parent_path());
            fs::copy(fs::path(PAVO_GAME_DIR) / relative, to, fs::copy_options::recursive);
        }
        // The quest board the level returns to reads its layout here.
        fs::remove_all(ScratchDir() + "/data/gui/interface");
        fs::copy(std::string(PAVO_BINARY_DIR) + "/testdata/layersets/gb_interface", ScratchDir() + "/data/gui/interface",
                 fs::copy_options::recursive);
        WriteGameIni(ReadFile(std::string(PAVO_GAME_DIR) + "/res/game.ini"));
        std::ofstream(ScratchDir() + "/res/lang.ini", std::ios::binary) << Utf16File(ProgramLanguage());
        Lang::Instance()->Reload();

        mTrace = ScratchDir() + "/trace.txt";
        std::filesystem::remove(mTrace);
        ::setenv("PAVO_TRACE", mTrace.c_str(), 1);
        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        Pavo::FONT_CORBEL = mFont.get();

        PavoClockSetManual(true);
        mGame = std::make_unique<Pavo::GameApp>();
        mGame->mWidth = 1024;
        mGame->mHeight = 768;
        mManager = mGame->mWidgetManager;
        mManager->mWidth = 1024;
        mManager->mHeight = 768;
        mScreen.CreateBlank(1024, 768);
        mManager->mScreenImage = &mScreen;
        Pavo::InitGlobalParticles();
        SetKeys(false, false);
        pavo_srand(7);
        Pavo::gMersenneRandom.Seed(11);
        mRecord.mScene = "hall";
        mRecord.mWinAction = "shelf_WinHOG";
        mRecord.mSpecialItem = "book";
        mRecord.mPoolItems = {"book"};
    }
    void TearDown() override
    {
        SetKeys(false, false);
        Pavo::ShutdownGlobalParticles();
        mGame.reset();
        Pavo::GameControllerISpy::Instance()->ClearStore();
        Pavo::GameControllerISpy::Instance()->SetCurrentName("");
        Pavo::QstGameControllerScene::Instance()->ClearStore();
        Pavo::QstGameControllerScene::Instance()->mCurrentName.clear();
        Pavo::GameControllerCommon::Instance()->ReleaseCurrentLevel();
        Pavo::PendingFrameImages().clear();
        PavoClockSetManual(false);
        Pavo::FONT_CORBEL = nullptr;
        ::unsetenv("PAVO_TRACE");
        WriteGameIni("[Game]\r\nPicture=0,0,0,0\r\n");
        HogFixture::TearDown();
    }

    // Entered as a quest scene's to-hog action enters it; the board, or null when refused.
    Pavo::ISpy* Enter(const std::string& level = "library")
    {
        if (!Pavo::ShowHogLevel(level, mRecord))
            return nullptr;
        return Board();
    }
    Pavo::ISpy* Board() const { return dynamic_cast<Pavo::ISpy*>(mGame->mBoard); }
    Pavo::TPicture* Picture() const { return Board() ? Board()->mPicture : nullptr; }

    // One update of the application (10 ms of board time) and its deferred deletes.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            mGame->DoUpdateFrames();
            mGame->SweepDeferredDeletes();
            Sleep(10);
        }
    }
    // Steps until the condition holds; the steps taken, or -1 when it never did.
    int StepUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int steps = 0; steps <= limit; ++steps) {
            if (done())
                return steps;
            Step();
        }
        return -1;
    }
    void Click(int x, int y, int clickCode = 1)
    {
        mManager->OnMouseMove(x, y);
        mManager->OnMouseDown(x, y, clickCode);
        mManager->OnMouseUp(x, y, clickCode);
    }
    // The centre of an element in board coordinates.
    static Pavo::Point Centre(const Pavo::TPicture& picture, const Pavo::TPaintElement& element)
    {
        const Pavo::LayerSprite& sprite = *element.mCurrent;
        return Pavo::Point(picture.mPictureRect.mX + static_cast<int>(sprite.mX) + sprite.mSource.mWidth / 2,
                           picture.mPictureRect.mY + static_cast<int>(sprite.mY) + sprite.mSource.mHeight / 2);
    }
    // The objects the hunt asks for, still in the picture.
    static std::vector<Pavo::TPaintElement*> ToFind(const Pavo::TPicture& picture)
    {
        std::vector<Pavo::TPaintElement*> list;
        for (Pavo::TPaintElement* element : picture.mDrawn)
            if (!element->mInactive && !element->mDisplayName.empty())
                list.push_back(element);
        return list;
    }
    static void SetKeys(bool ctrl, bool shift)
    {
        BYTE state[256] = {};
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
    }
    std::string LastScene() const
    {
        return Profiles::Instance()->GetString(Pavo::QstGameControllerScene::kMainSection,
                                               Pavo::QstGameControllerScene::kLastSceneKey);
    }
    std::string Trace() const { return ReadFile(mTrace); }
    int TraceCount(const std::string& text) const
    {
        const std::string trace = Trace();
        int n = 0;
        for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1))
            ++n;
        return n;
    }
    // The board's first child of that kind.
    template <class Widget> Widget* Child() const
    {
        for (Pavo::Widget* child : Board()->mChildren)
            if (auto* found = dynamic_cast<Widget*>(child))
                return found;
        return nullptr;
    }

    std::unique_ptr<Pavo::GameApp> mGame;
    Pavo::WidgetManager* mManager = nullptr;
    Pavo::MemoryImage mScreen;
    std::unique_ptr<Pavo::BMFont> mFont;
    std::string mTrace;
    Pavo::SBackFromHOGData mRecord;
};

} // namespace HogTest
