// What the pool and dialog tests share: an 800 x 600 application whose widget manager holds the
// pool widget, the HUD layout written by the content generator, a scene of small flat-coloured
// items made through the scene store, a "Hint" glint in the particle library, and an effect that
// records what its handle tells it.
#pragma once

#include "SceneTestSupport.h"

#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolItemDrag.h"
#include "src/game/quest/QstPoolItemFly.h"
#include "src/game/quest/QstPoolWidget.h"

#include "framework/graphics/BMFont.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/WidgetManager.h"

namespace QuestTest {

inline std::string ReadQuestData(const std::string& name)
{
    std::ifstream in(std::string(PAVO_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// Stands in for a glint's effect: remembers where its handle moved it and whether it stopped.
class RecordingEffect : public Pavo::ParticlesCommon
{
public:
    void StartAt(const Pavo::Vector2F& point) override { mAt = point; }
    void Start() override {}
    void StopEmitting() override { mStopped = true; }
    void MoveTo(const Pavo::Vector2F& point, bool) override
    {
        mAt = point;
        ++mMoves;
    }
    void Rewind(float) override {}
    void SetLooping(bool) override {}
    void Draw(Pavo::Graphics*) override {}
    void Update(float) override {}
    bool IsFinished() override { return mStopped; }
    bool IsBuiltInEngine() override { return true; }

    Pavo::Vector2F mAt;
    int mMoves = 0;
    bool mStopped = false;
};

class PoolFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mApp->mWidth = 800;
        mApp->mHeight = 600;
        mManager = mApp->mWidgetManager;
        mManager->mWidth = 800;
        mManager->mHeight = 600;
        // The global layer's effects and templates and the library's files are this test's own.
        Pavo::ShutdownGlobalParticles();
        std::ofstream("res/qp_glint.ptc", std::ios::binary) << "PTC1\n"
                                                               "emitter Hint\n"
                                                               "  length 0.5\n"
                                                               "  type g\n"
                                                               "    rate 50\n"
                                                               "    life 0.3 0.3\n"
                                                               "    texture disc 8 FFFFFF\n"
                                                               "  end\n"
                                                               "end\n";
        Pavo::OpenParticleFiles();
        WriteScene("qppool", ReadQuestData("scenes/qp_pool.xml"), "qp_items");
        mLayout = std::make_unique<Pavo::GuiLayout>(LayerSet("qp_interface"), true);
    }
    void TearDown() override
    {
        if (mWidget && mWidget->mParent)
            mWidget->mParent->RemoveChild(mWidget.get());
        mWidget.reset();
        mPool.reset();
        Pavo::QstGameControllerScene::Instance()->ClearStore();
        Pavo::ShutdownGlobalParticles();
        std::filesystem::remove("res/qp_glint.ptc");
        mLayout.reset();
        SceneFixture::TearDown();
    }

    // A pool laid out as the quest board does it, with its widget on the manager.
    void MakePool(bool withWidget = true)
    {
        mPool = std::make_unique<Pavo::QstPoolData>();
        mPool->mLayout = mLayout.get();
        mPool->mSlideDistance = 100;
        if (withWidget) {
            mWidget = std::make_unique<Pavo::QstPoolWidget>(mPool.get());
            mPool->InitLayout();
            mWidget->PlaceOverPanel();
            mManager->AddChild(mWidget.get());
        } else {
            mPool->InitLayout();
        }
    }
    Pavo::QstItem* Item(const std::string& name)
    {
        Pavo::QstItem* item = Pavo::QstGameControllerScene::Instance()->FindItemByFullName("qppool:" + name);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    void PutAtOnce(const std::string& name)
    {
        mPool->PutItem(Item(name), "pool", "", nullptr, true, nullptr, nullptr);
    }
    // One board update: the pool, then the ext board.
    void Step(float dt = 0.01f)
    {
        mPool->Update(dt);
        if (mWidget)
            mWidget->mExtBoard->Update(dt);
    }
    // Steps until the condition holds; false after a generous number of updates.
    template <class Condition> bool StepUntil(Condition condition, int limit = 5000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            Step();
        }
        return condition();
    }
    void MouseTo(int x, int y) { mManager->OnMouseMove(x, y); }
    int ItemCount() const
    {
        int n = 0;
        for (const Pavo::QstPoolPlace& place : mPool->mPlaces)
            n += place.mItem != nullptr;
        return n;
    }
    int IndexOf(const std::string& name) const
    {
        for (size_t i = 0; i < mPool->mPlaces.size(); ++i) {
            const Pavo::QstPoolItem* entry = mPool->mPlaces[i].mItem;
            if (entry && entry->mItem && entry->mItem->mName == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    // The screen point at the middle of a place.
    Pavo::Point PlaceCentre(int index) const
    {
        const Pavo::QstPoolPlace& p = mPool->mPlaces[index];
        return Pavo::Point(mPool->mPanelX + static_cast<int>(p.mX + p.mWidth / 2),
                           mPool->mPanelY + static_cast<int>(p.mY + p.mHeight / 2));
    }

    Pavo::WidgetManager* mManager = nullptr;
    std::unique_ptr<Pavo::GuiLayout> mLayout;
    std::unique_ptr<Pavo::QstPoolData> mPool;
    std::unique_ptr<Pavo::QstPoolWidget> mWidget;
};

// The close-up dialogs over a board on the manager: their layout copied to
// "data/gui/closeup_trash/", the fonts they write with, and a backdrop under them.
class DialogFixture : public PoolFixture
{
protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        namespace fs = std::filesystem;
        fs::remove_all("data/gui/closeup_trash");
        fs::create_directories("data/gui");
        fs::copy(LayerSet("qp_trash"), "data/gui/closeup_trash", fs::copy_options::recursive);
        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        Pavo::FONT_TEXT_BOLD = mFont.get();
        Pavo::FONT_BUTTON = mFont.get();
        mBoard = std::make_unique<Pavo::Widget>();
        mBoard->SetBounds(0, 0, 800, 600);
        mManager->AddChild(mBoard.get());
        mBackdrop = new Pavo::DarkBack();
        mBackdrop->SetBounds(0, 0, 800, 600);
        mBoard->AddChild(mBackdrop);
    }
    void TearDown() override
    {
        mApp->SweepDeferredDeletes();
        mBoard->RemoveAllChildren(true, true);
        mManager->RemoveChild(mBoard.get());
        mBoard.reset();
        mApp->SweepDeferredDeletes();
        Pavo::FONT_TEXT_BOLD = nullptr;
        Pavo::FONT_BUTTON = nullptr;
        mFont.reset();
        PoolFixture::TearDown();
    }
    // One update of the whole tree, then the deferred deletions, as the application's step.
    void Frame()
    {
        mManager->UpdateFrame();
        mApp->SweepDeferredDeletes();
    }
    template <class Condition> bool FrameUntil(Condition condition, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }
    bool OnBoard(const Pavo::Widget* widget) const { return mBoard->HasChild(widget); }
    // A new backdrop when the last one has gone.
    void EnsureBackdrop()
    {
        if (OnBoard(mBackdrop))
            return;
        mBackdrop = new Pavo::DarkBack();
        mBackdrop->SetBounds(0, 0, 800, 600);
        mBoard->AddChild(mBackdrop);
    }
    // Once the dialog and its backdrop have appeared, a click on the close button or beside the
    // dialog on the backdrop.
    template <class Dialog> void ClickClose(Dialog* dialog, bool onButton)
    {
        ASSERT_TRUE(FrameUntil([&] { return dialog->mAppear == 1.0f && mBackdrop->mShownFraction == 1.0f; }));
        const Pavo::ScaleButton* close = dialog->mCloseButton;
        if (onButton)
            Click(dialog->mX + close->mX + close->mWidth / 2, dialog->mY + close->mY + close->mHeight / 2);
        else
            Click(20, 20);
    }
    void Click(int x, int y)
    {
        mManager->OnMouseMove(x, y);
        mManager->OnMouseDown(x, y, 1);
        mManager->OnMouseUp(x, y, 1);
    }

    std::unique_ptr<Pavo::BMFont> mFont;
    std::unique_ptr<Pavo::Widget> mBoard;
    // Owned by the board.
    Pavo::DarkBack* mBackdrop = nullptr;
};

} // namespace QuestTest
