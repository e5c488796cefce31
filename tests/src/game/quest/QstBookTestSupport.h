// What the diary tests share: the generated notebook layout installed as the shared diary layout,
// a language table with the diary's sections, the test bitmap font as the game's fonts, the
// application's real widget manager drawing into a memory screen on the manual clock, and the
// "notebook" particle effect the particle writer made for the sample content.
#pragma once

#include "SceneTestSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/quest/QstBook.h"

#include "framework/graphics/BMFont.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinTime.h"

namespace QuestTest {

class BookFixture : public SceneFixture
{
protected:
    static constexpr int kScreenW = 640;
    static constexpr int kScreenH = 480;

    void SetUp() override
    {
        SceneFixture::SetUp();
        PavoClockSetManual(true);
        namespace fs = std::filesystem;
        InstallDiaryLayout("qd_notebook");
        const fs::path particles = fs::path(ScratchDir()) / "data" / "particles";
        fs::create_directories(particles);
        fs::copy_file(fs::path(PAVO_GAME_DIR) / "data" / "particles" / "notebook", particles / "notebook",
                      fs::copy_options::overwrite_existing);
        Diary().clear();
        mLayout = Pavo::GameControllerCommon::Instance()->mDiaryLayout;

        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        ASSERT_TRUE(mFont->IsLoaded());
        Pavo::FONT_TEXT = mFont.get();
        Pavo::FONT_TEXT_BOLD = mFont.get();
        Pavo::FONT_BUTTON = mFont.get();

        mManager = mApp->mWidgetManager;
        mScreen = std::make_unique<Pavo::MemoryImage>();
        Fill(*mScreen, kScreenW, kScreenH, 0xFF000000u);
        mManager->mScreenImage = mScreen.get();
        mManager->mWidth = kScreenW;
        mManager->mHeight = kScreenH;
        mManager->mLogicalRect = Pavo::Rect(0, 0, kScreenW, kScreenH);
        mManager->mWindowRect = Pavo::Rect(0, 0, kScreenW, kScreenH);

        // The diary's language sections (plain ASCII, widened as the shipped file is UTF-16).
        std::ifstream lang(std::string(PAVO_TEST_DATA) + "/qd_book_lang.ini", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(lang)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        WriteLang(std::wstring(text.begin(), text.end()));
    }
    void TearDown() override
    {
        if (mManager) {
            for (Pavo::Widget* child : std::vector<Pavo::Widget*>(mManager->mChildren.begin(), mManager->mChildren.end()))
                Pavo::RemoveFromParentAndDelete(child);
            mApp->SweepDeferredDeletes();
            mManager->mScreenImage = nullptr;
        }
        Pavo::FONT_TEXT = nullptr;
        Pavo::FONT_TEXT_BOLD = nullptr;
        Pavo::FONT_BUTTON = nullptr;
        // Images go before the application whose display they were made for.
        mFont.reset();
        mScreen.reset();
        Pavo::GameControllerCommon::Instance()->FreeSharedLayouts();
        std::filesystem::remove_all(ScratchDir() + "/data/gui");
        Diary().clear();
        PavoClockSetManual(false);
        SceneFixture::TearDown();
    }

    // One update step of 10 ms, then the deferred deletions, as the main loop runs them.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            PavoClockAdvance(10);
            mManager->UpdateFrame();
            mApp->SweepDeferredDeletes();
        }
    }
    // Steps until the condition holds; false when a generous number of updates did not bring it.
    template <class Condition> bool StepUntil(Condition&& condition, int limit = 5000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            Step();
        }
        return condition();
    }
    // The generated layout `name` as the shared diary layout, loaded again.
    static void InstallDiaryLayout(const std::string& name)
    {
        namespace fs = std::filesystem;
        const fs::path gui = fs::path(ScratchDir()) / "data" / "gui" / "notebook";
        fs::remove_all(gui);
        fs::create_directories(gui.parent_path());
        fs::copy(LayerSet(name), gui, fs::copy_options::recursive);
        Pavo::GameControllerCommon::Instance()->LoadSharedLayouts();
    }
    // The backdrop and the book for the cluster as the quest board opens them, at priority 10.
    Pavo::QstBook* Open(const std::string& cluster)
    {
        mBackdrop = new Pavo::DarkBack();
        Pavo::QstBook* book = new Pavo::QstBook(cluster, mBackdrop);
        mBackdrop->mCloseCallback = Pavo::Delegate<void()>(book, &Pavo::QstBook::Close);
        mBackdrop->mPriority = 10;
        book->mPriority = 10;
        mManager->AddChild(mBackdrop);
        mManager->AddChild(book);
        return book;
    }
    static Pavo::PlayerInfo::DiaryMap<Pavo::DiaryEntry>& Diary()
    {
        return Pavo::GameControllerCommon::Instance()->GetPlayerInfo()->mDiary;
    }
    // The cluster's diary as the MsgBook action leaves it: records named by note number.
    static Pavo::DiaryEntry& SetDiary(const std::string& cluster, const std::vector<std::string>& names,
                                      unsigned page = 0, bool newRecord = false)
    {
        Pavo::DiaryEntry& entry = Diary()[cluster];
        entry.mRecords.clear();
        for (const std::string& name : names)
            entry.mRecords.emplace_back(name, 1);
        entry.mPage = page;
        entry.mNewRecord = newRecord;
        return entry;
    }
    bool IsOpen(const Pavo::Widget* widget) const { return mManager->HasChild(widget); }
    // The whole screen redrawn.
    void Redraw()
    {
        Fill(*mScreen, kScreenW, kScreenH, 0xFF000000u);
        mManager->InvalidateAll();
        mManager->DrawScreen();
    }
    uint32_t ScreenAt(int x, int y) { return mScreen->GetPixels()[y * kScreenW + x]; }

    Pavo::GuiLayout* mLayout = nullptr;
    std::unique_ptr<Pavo::BMFont> mFont;
    Pavo::WidgetManager* mManager = nullptr;
    std::unique_ptr<Pavo::MemoryImage> mScreen;
    Pavo::DarkBack* mBackdrop = nullptr;
};

} // namespace QuestTest
