// The mummy on its test room, with the game's own application (cursor kinds) and a real pool on
// the manager: the weapon pressed in the pool starts fire mode only on the idle mummy, the raise
// and the sway move the real pointer (read back from the trace's "setcursorpos" lines), hits and
// misses with their lock, the last hit's win, the pool held down meanwhile, saved fire mode and
// damaged saved values.
#include "MinigameHarness.h"

#include "src/GameApp.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolWidget.h"

#include "framework/widgets/RandomShake.h"
#include "framework/widgets/StepTowards.h"
#include "platform/win32/WinCursor.h"

#include <cmath>

using namespace Pavo;
using namespace MinigameTest;

namespace {

// The pointer where the tests put it before a game moves it.
constexpr int32_t kStartX = 500;
constexpr int32_t kStartY = 400;
// Screen points on the room's layers.
const Point kMummy(500, 300);
const Point kLid(640, 300);
const Point kJar(280, 470);

class MummyTest : public MinigameHarness
{
protected:
    std::unique_ptr<PavoAppBase> MakeApp() override { return std::make_unique<GameApp>(); }

    void SetUp() override
    {
        MinigameHarness::SetUp();
        WriteLang(L"[MsgBubble]\r\nMummyMiss=Missed it!\r\n");
        mLayout = std::make_unique<GuiLayout>(LayerSet("qp_interface"), true);
    }
    void TearDown() override
    {
        DropPool();
        mLayout.reset();
        MinigameHarness::TearDown();
    }

    QstFieldMummy* LoadMummy(const std::string& from = "", const std::string& to = "")
    {
        return LoadMummy({{from, to}});
    }
    // The room with texts replaced (each from -> to, in order).
    QstFieldMummy* LoadMummy(const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        std::string xml = ReadMinigameData("scenes/mummy_room.xml");
        for (const auto& [from, to] : replacements) {
            if (from.empty())
                continue;
            const size_t at = xml.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                xml.replace(at, from.size(), to);
        }
        if (!LoadScene("mummy_room", xml, "mummy_room"))
            return nullptr;
        WirePool();
        return Field<QstFieldMummy>("mummy");
    }
    // The cluster's pool wired as the quest board does it, its widget on the manager.
    void WirePool()
    {
        DropPool();
        mPool = QstGameControllerScene::Instance()->GetPool(mScene->GetCluster());
        mPool->mLayout = mLayout.get();
        mPool->mSlideDistance = 100;
        mPool->mDragPermission.Bind(mScene, &QstScene::AllowPoolPick);
        mScene->mPool = mPool;
        mScene->mMessageCallback.Bind(&mMessages, &QuestTest::MessageRecorder::Show);
        mPoolWidget = std::make_unique<QstPoolWidget>(mPool);
        mPool->InitLayout();
        mPoolWidget->PlaceOverPanel();
        mManager->AddChild(mPoolWidget.get());
    }
    void DropPool()
    {
        if (mPoolWidget && mPoolWidget->mParent)
            mPoolWidget->mParent->RemoveChild(mPoolWidget.get());
        mPoolWidget.reset();
        mPool = nullptr;
    }
    QstItem* Gun() { return QstGameControllerScene::Instance()->FindItemByFullName("mummy_room:gun"); }
    void GunToPool() { mPool->PutItem(Gun(), "pool", "", nullptr, true, nullptr, nullptr); }
    // One board update: the pool with its drags, then the widgets and the scene.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            if (mPool) {
                mPool->Update(kStep);
                mPoolWidget->mExtBoard->Update(kStep);
            }
            Step();
        }
    }
    // The pool panel up under the mouse, then a press and release on the weapon's place.
    void PressGunInPool()
    {
        // Where the lowered panel still shows (its line), as the pool tests raise it.
        Move(300, 590);
        for (int i = 0; i < 2000 && mPool->mSlideFraction != 0.0f; ++i)
            Tick();
        ASSERT_EQ(mPool->mSlideFraction, 0.0f);
        const QstPoolPlace& shown = mPool->mPlaces[0];
        const int32_t px = mPool->mPanelX + static_cast<int32_t>(shown.mX + shown.mWidth / 2);
        const int32_t py = mPool->mPanelY + static_cast<int32_t>(shown.mY + shown.mHeight / 2);
        Move(px, py);
        Press(px, py);
        Release(px, py);
    }
    // The opened field in fire mode with the raise done and the sight over the mummy.
    QstFieldMummy* StartFiring(const std::vector<std::pair<std::string, std::string>>& replacements = {})
    {
        QstFieldMummy* mummy = LoadMummy(replacements);
        EXPECT_NE(mummy, nullptr);
        if (!mummy)
            return nullptr;
        GunToPool();
        Open<QstFieldMummy>("mummy");
        PressGunInPool();
        EXPECT_TRUE(mummy->mFireMode);
        Tick(60);
        EXPECT_FALSE(mummy->mRaising);
        Move(kMummy.mX, kMummy.mY);
        EXPECT_EQ(CursorKind(), QstFieldMummy::kSight);
        PutPointer();
        return mummy;
    }
    static int32_t CursorKind() { return gGameApp->GetCursorType(); }
    // The platform pointer at the start point, and the trace read from here on.
    void PutPointer(int32_t x = kStartX, int32_t y = kStartY)
    {
        SetCursorPos(x, y);
        mTraceSeen = Trace().size();
    }
    // The pointer positions the game set since the last call.
    std::vector<Point> NewPointerMoves()
    {
        const std::string trace = Trace();
        std::vector<Point> moves;
        const std::string marker = "setcursorpos ";
        for (size_t at = trace.find(marker, mTraceSeen); at != std::string::npos; at = trace.find(marker, at + 1)) {
            int x = 0, y = 0;
            std::sscanf(trace.c_str() + at + marker.size(), "%d,%d", &x, &y);
            moves.emplace_back(x, y);
        }
        mTraceSeen = trace.size();
        return moves;
    }
    // A shot at a screen point once the lock of the last one is over.
    void Shoot(QstFieldMummy* mummy, Point at)
    {
        ASSERT_TRUE(StepUntil([&] { return mummy->mShotState == QstFieldMummy::ShotReady; }));
        // From beside the point, so the hover is taken afresh there.
        Move(at.mX + 3, at.mY + 3);
        Click(at.mX, at.mY);
    }

    std::unique_ptr<GuiLayout> mLayout;
    QstPoolData* mPool = nullptr;
    std::unique_ptr<QstPoolWidget> mPoolWidget;
    QuestTest::MessageRecorder mMessages;
    size_t mTraceSeen = 0;
};

} // namespace

TEST_F(MummyTest, TheWeaponStartsFireModeOnlyOnTheIdleMummy)
{
    QstFieldMummy* mummy = LoadMummy();
    ASSERT_NE(mummy, nullptr);
    EXPECT_TRUE(mummy->mPlayable);
    EXPECT_FALSE(mummy->mHasTutorial);
    EXPECT_EQ(mummy->mHitCount, 3);
    GunToPool();
    Open<QstFieldMummy>("mummy");
    EXPECT_EQ(Tutorial(), nullptr);

    // Another state: the pool picks the weapon up as usual.
    mScene->FindItem("mummy")->SetState("awake", true);
    PressGunInPool();
    EXPECT_FALSE(mummy->mFireMode);
    EXPECT_EQ(mPool->GetHeldItem(), Gun());
    mPool->ReleaseHeldItem();
    Tick(5);

    mScene->FindItem("mummy")->SetState("idle", true);
    PressGunInPool();
    EXPECT_TRUE(mummy->mFireMode);
    EXPECT_TRUE(mummy->mRaising);
    EXPECT_EQ(ItemState("mummy"), "awake") << "at once";
    EXPECT_EQ(mPool->GetHeldItem(), nullptr) << "the weapon stays in the pool";
    EXPECT_TRUE(mPool->ContainsItem(Gun()));
    EXPECT_TRUE(mPool->mForcedHidden);
    Tick(200);
    EXPECT_EQ(mPool->mSlideFraction, 1.0f) << "the panel stays down under the mouse";
}

TEST_F(MummyTest, TheRaiseLiftsThePointer120PixelsInHalfASecond)
{
    QstFieldMummy* mummy = LoadMummy();
    ASSERT_NE(mummy, nullptr);
    GunToPool();
    Open<QstFieldMummy>("mummy");
    PressGunInPool();
    ASSERT_TRUE(mummy->mRaising);
    PutPointer();
    // The sight is not shown yet (the pointer is over the pool): only the raise moves it.
    Tick(48);
    EXPECT_TRUE(mummy->mRaising);
    EXPECT_TRUE(StepUntil([&] { return !mummy->mRaising; }, 4)) << "0.5 s";
    Tick(100);
    const std::vector<Point> moves = NewPointerMoves();
    ASSERT_GE(moves.size(), 40u);
    int32_t lastY = kStartY;
    for (const Point& p : moves) {
        EXPECT_EQ(p.mX, kStartX);
        EXPECT_LT(p.mY, lastY) << "up, step by step";
        EXPECT_GE(lastY - p.mY, 1);
        EXPECT_LE(lastY - p.mY, 3);
        lastY = p.mY;
    }
    EXPECT_EQ(moves.back().mY, kStartY - 120);
    EXPECT_EQ(mummy->mApplied, Point()) << "the sway starts from the raised pointer";
}

// The sway and tremble for a seeded generator, computed here from the described motion (100 px/s
// between points of a 50 px circle, eased, scaled by the factor, plus the weighted tremble) and
// compared with the pointer positions the trace shows.
TEST_F(MummyTest, SwayAndTrembleMoveThePointerAsTheSeededDrawsSay)
{
    QstFieldMummy* mummy = StartFiring();
    ASSERT_NE(mummy, nullptr);
    // A hit first, so the factor grows toward 1.2 while the pointer sways.
    Click(kMummy.mX, kMummy.mY);
    ASSERT_EQ(mummy->mShakeLevel, 1);
    PutPointer();
    gMersenneRandom.Seed(77);
    srand(77);

    struct Model
    {
        float factor = 1.0f, progress = 0, stretch = 0, angle = 0;
        Point from, to, applied;
        RandomShake tremble;
    } m;
    m.angle = mummy->mSwayAngle;
    m.from = mummy->mSwayFrom;
    m.to = mummy->mSwayTo;
    m.progress = mummy->mProgress;
    m.stretch = mummy->mStretchTime;
    m.factor = mummy->mSwayFactor;
    m.applied = mummy->mApplied;
    m.tremble = mummy->mTremble;
    const MersenneRandom generator = gMersenneRandom;

    Tick(300);
    const std::vector<Point> moves = NewPointerMoves();

    gMersenneRandom = generator;
    srand(77);
    std::vector<Point> expected;
    Point pointer(kStartX, kStartY);
    for (int i = 0; i < 300; ++i) {
        // Over the 2 s lock the sight shows "hit", a sight all the same.
        StepTowards(m.factor, 0.01f, 1.2f);
        m.tremble.Update(0.01f);
        if (StepTowards(m.progress, 0.01f, m.stretch)) {
            m.progress = 0;
            m.angle += PI_F / 2 + RandomUpTo(PI_F);
            if (m.angle >= TWO_PI_F)
                m.angle -= TWO_PI_F;
            m.from = m.to;
            m.to = Point(static_cast<int32_t>(std::sin(m.angle) * 50), static_cast<int32_t>(std::cos(m.angle) * 50));
            m.stretch = std::hypot(float(m.to.mX - m.from.mX), float(m.to.mY - m.from.mY)) / 100;
        }
        const float e = (1 - std::cos(PI_F * (m.stretch != 0 ? m.progress / m.stretch : 0))) / 2;
        const float w = 1 + (m.factor - 1) * 0.3f;
        const Point wanted(
            static_cast<int32_t>(static_cast<int32_t>((m.from.mX + (m.to.mX - m.from.mX) * e) * m.factor) +
                                 static_cast<int32_t>(m.tremble.mOffsetX) * w),
            static_cast<int32_t>(static_cast<int32_t>((m.from.mY + (m.to.mY - m.from.mY) * e) * m.factor) +
                                 static_cast<int32_t>(m.tremble.mOffsetY) * w));
        if (wanted != m.applied) {
            pointer = Point(pointer.mX + wanted.mX - m.applied.mX, pointer.mY + wanted.mY - m.applied.mY);
            expected.push_back(pointer);
            m.applied = wanted;
        }
    }
    EXPECT_EQ(moves, expected);
    // It does sway: the pointer travels over most of the circle's width.
    int32_t minX = kStartX, maxX = kStartX;
    for (const Point& p : moves) {
        minX = std::min(minX, p.mX);
        maxX = std::max(maxX, p.mX);
        EXPECT_LE(std::abs(p.mX - kStartX), 2 * 50 * 1.2 + 8);
        EXPECT_LE(std::abs(p.mY - kStartY), 2 * 50 * 1.2 + 8);
    }
    EXPECT_GT(maxX - minX, 40);
}

TEST_F(MummyTest, HitsAndMissesLockForTwoSecondsAndTheThirdHitWinsAtOnce)
{
    QstFieldMummy* mummy = StartFiring();
    ASSERT_NE(mummy, nullptr);
    NewSounds();

    Click(kMummy.mX, kMummy.mY);
    EXPECT_EQ(mummy->mShakeLevel, 1);
    EXPECT_FLOAT_EQ(mummy->mTargetFactor, 1.2f);
    EXPECT_EQ(CursorKind(), QstFieldMummy::kSightHit);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"key_01"})) << "the mummy's own click follows";

    // Inside the lock nothing happens at all, not even a miss.
    Tick(150);
    Click(kJar.mX, kJar.mY);
    Click(kMummy.mX, kMummy.mY);
    EXPECT_EQ(mummy->mShakeLevel, 1);
    EXPECT_TRUE(mMessages.mTexts.empty());
    EXPECT_TRUE(NewSounds().empty());
    EXPECT_TRUE(StepUntil([&] { return mummy->mShotState == QstFieldMummy::ShotReady; }, 60));
    EXPECT_EQ(CursorKind(), QstFieldMummy::kSightHit) << "until the mouse moves";
    Move(kMummy.mX + 1, kMummy.mY);
    EXPECT_EQ(CursorKind(), QstFieldMummy::kSight);

    // A miss: the bubble for its default time, the miss sight for 2 s.
    Click(kJar.mX, kJar.mY);
    EXPECT_EQ(mMessages.mTexts, (std::vector<std::wstring>{L"Missed it!"}));
    EXPECT_EQ(mMessages.mSeconds, (std::vector<float>{-1.0f}));
    EXPECT_EQ(mummy->mShotState, QstFieldMummy::ShotMiss);
    EXPECT_EQ(CursorKind(), QstFieldMummy::kSightMiss);
    Tick(198);
    EXPECT_EQ(mummy->mShotState, QstFieldMummy::ShotMiss);
    EXPECT_TRUE(StepUntil([&] { return mummy->mShotState == QstFieldMummy::ShotReady; }, 3)) << "2 s";

    // The lid is the mummy's too.
    Shoot(mummy, kLid);
    EXPECT_EQ(mummy->mShakeLevel, 2);
    EXPECT_FLOAT_EQ(mummy->mTargetFactor, 2.0f);
    EXPECT_TRUE(mPool->mForcedHidden);

    Shoot(mummy, kMummy);
    EXPECT_FALSE(mummy->mFireMode);
    EXPECT_EQ(CursorKind(), 1);
    EXPECT_FALSE(mPool->mForcedHidden);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"won_safe", "key_01"})) << "the OnWin group at once";
    Tick();
    EXPECT_EQ(ItemState("prize"), "mummy");
    // Fire mode over: no more pointer moves and clicks are plain again.
    PutPointer();
    Tick(100);
    EXPECT_TRUE(NewPointerMoves().empty());
    Click(kJar.mX, kJar.mY);
    EXPECT_EQ(std::count(mMessages.mTexts.begin(), mMessages.mTexts.end(), L"Missed it!"), 1);
}

// "Missed it!" is the mummy's own words: when a miss is followed by the hits that win and the win
// closes the close-up, the words are taken away as the close-up starts to fade.
TEST_F(MummyTest, AMissesWordsGoWhenTheWinningHitClosesTheCloseUp)
{
    QstFieldMummy* mummy = StartFiring({{"<OnWin><Sound sound_name=\"won_safe\"/>",
                                         "<OnWin><Sound sound_name=\"won_safe\"/><RemovePopupField/>"}});
    ASSERT_NE(mummy, nullptr);
    Shoot(mummy, kMummy);
    Shoot(mummy, kLid);
    // The lid's hit shows the lid's tip; the miss's words come after it.
    const size_t before = mMessages.mTexts.size();
    Shoot(mummy, kJar);
    auto sinceMiss = [&] {
        return std::vector<std::wstring>(mMessages.mTexts.begin() + static_cast<long>(before),
                                         mMessages.mTexts.end());
    };
    ASSERT_EQ(sinceMiss(), (std::vector<std::wstring>{L"Missed it!"}));
    Shoot(mummy, kMummy);
    ASSERT_TRUE(mummy->mWon);
    ASSERT_TRUE(StepUntil([&] { return mummy->mOpenTarget == 0.0f; }));
    EXPECT_EQ(sinceMiss(), (std::vector<std::wstring>{L"Missed it!", L""}))
        << "the miss's words are not taken away as the close-up starts to close";
    EXPECT_FALSE(mummy->mClosed) << "the close-up had gone before its words were taken away";
    ASSERT_TRUE(StepUntil([&] { return mummy->mClosed; }));
    EXPECT_EQ(sinceMiss(), (std::vector<std::wstring>{L"Missed it!", L""}))
        << "the miss's words stay over the room once its close-up has gone";
}

// The win closes the close-up, as the sample's does; a skip pressed in that fade (it was usable
// before the last hit) runs nothing again, and a won game shows no skip.
TEST_F(MummyTest, ASkipInTheWinsClosingFadeRunsTheWinOnce)
{
    QstFieldMummy* mummy = StartFiring({{"hit_count=\"3\">", "hit_count=\"3\" skip_time=\"0.5\">"},
                                        {"<OnWin><Sound sound_name=\"won_safe\"/>",
                                         "<OnWin><Sound sound_name=\"won_safe\"/><RemovePopupField/>"}});
    ASSERT_NE(mummy, nullptr);
    FieldButton* skip = mummy->mButtons[1];
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(StepUntil([&] { return skip->mReady == 1.0f; }));
    EXPECT_TRUE(skip->mVisible);
    const Point skipAt(mummy->mX + skip->mX + skip->mWidth / 2, mummy->mY + skip->mY + skip->mHeight / 2);
    NewSounds();
    for (const Point& at : {kMummy, kLid, kMummy})
        Shoot(mummy, at);
    EXPECT_FALSE(mummy->mFireMode);
    EXPECT_TRUE(mummy->mWon);
    EXPECT_FALSE(mummy->mInProgress);
    EXPECT_FALSE(skip->mVisible);
    Tick();
    ASSERT_EQ(mummy->mOpenTarget, 0.0f) << "the group closes the field";
    Click(skipAt.mX, skipAt.mY);
    EXPECT_FALSE(mummy->mClosed) << "inside the fade";
    ASSERT_TRUE(StepUntil([&] { return mummy->mClosed; }));
    Tick(5);
    const std::vector<std::string> sounds = NewSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "won_safe"), 1);
    EXPECT_EQ(ItemState("prize"), "mummy");
}

TEST_F(MummyTest, ThePointerIsLeftAloneOverTheCloseButtonAndWithoutFocus)
{
    QstFieldMummy* mummy = StartFiring();
    ASSERT_NE(mummy, nullptr);
    Tick(20);
    ASSERT_FALSE(NewPointerMoves().empty()) << "swaying over the mummy";

    FieldButton* close = mummy->mButtons[0];
    ASSERT_NE(close, nullptr);
    Move(mummy->mX + close->mX + close->mWidth / 2, mummy->mY + close->mY + close->mHeight / 2);
    EXPECT_EQ(CursorKind(), 1);
    NewPointerMoves();
    Tick(100);
    EXPECT_TRUE(NewPointerMoves().empty());

    Move(kMummy.mX, kMummy.mY);
    EXPECT_EQ(CursorKind(), QstFieldMummy::kSight);
    gAppBase->mActive = false;
    Tick(100);
    EXPECT_TRUE(NewPointerMoves().empty()) << "another window has the focus";
    gAppBase->mActive = true;
    Tick(20);
    EXPECT_FALSE(NewPointerMoves().empty());
}

TEST_F(MummyTest, ShakeLevelsSetTheTargetFactor)
{
    QstFieldMummy* mummy = LoadMummy();
    ASSERT_NE(mummy, nullptr);
    const float factors[] = {1.0f, 1.2f, 2.0f, 2.5f, 3.0f, 4.0f, 4.5f, 4.5f, 4.5f};
    for (int32_t level = 0; level < 9; ++level) {
        mummy->mShakeLevel = level;
        mummy->ApplyShakeLevel();
        EXPECT_FLOAT_EQ(mummy->mTargetFactor, factors[level]) << level;
    }
}

TEST_F(MummyTest, ClosingInFireModeFreesThePoolAndASkipEndsFireMode)
{
    QstFieldMummy* mummy = StartFiring();
    ASSERT_NE(mummy, nullptr);
    mummy->Close();
    ASSERT_TRUE(StepUntil([&] { return mummy->mClosed; }));
    EXPECT_TRUE(mummy->mFireMode) << "the game is kept";
    EXPECT_FALSE(mPool->mForcedHidden) << "the rest of the scene has its inventory";
    Open<QstFieldMummy>("mummy");
    EXPECT_TRUE(mPool->mForcedHidden);

    mummy->OnButtonReleased(QstField::kSkipButtonId, 1);
    EXPECT_FALSE(mummy->mFireMode);
    EXPECT_FALSE(mPool->mForcedHidden);
    Tick(2);
    EXPECT_EQ(ItemState("prize"), "mummy");
}

TEST_F(MummyTest, FireModeIsSavedAndTwoMoreHitsWinAfterALoad)
{
    QstFieldMummy* mummy = StartFiring();
    ASSERT_NE(mummy, nullptr);
    Click(kMummy.mX, kMummy.mY);
    Tick(10);
    const std::string xml = mScene->SaveStateXml();
    EXPECT_NE(xml.find("is_fire_mode=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("shake_level=\"1\""), std::string::npos) << xml;

    DropPool();
    SaveAndReload();
    WirePool();
    QstFieldMummy* again = Field<QstFieldMummy>("mummy");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->mFireMode);
    EXPECT_TRUE(again->mInProgress);
    EXPECT_FALSE(again->mRaising) << "no raise after a load";
    EXPECT_EQ(again->mShakeLevel, 1);
    EXPECT_FLOAT_EQ(again->mTargetFactor, 1.2f);
    EXPECT_FLOAT_EQ(again->mSwayFactor, 1.0f) << "the factor is not saved";
    EXPECT_EQ(ItemState("mummy"), "awake");
    EXPECT_FALSE(mPool->mForcedHidden);
    Tick();
    EXPECT_TRUE(mPool->mForcedHidden) << "held down from the first update";

    if (mScene->mFieldStack.empty() || mScene->mFieldStack.back() != again)
        Open<QstFieldMummy>("mummy");
    // The saved stack reopens the close-up; its layers fade in before they take clicks.
    Tick(100);
    Move(kMummy.mX, kMummy.mY);
    EXPECT_EQ(CursorKind(), QstFieldMummy::kSight);
    Shoot(again, kMummy);
    EXPECT_EQ(again->mShakeLevel, 2);
    Shoot(again, kLid);
    EXPECT_FALSE(again->mFireMode);
    Tick();
    EXPECT_EQ(ItemState("prize"), "mummy");
}

TEST_F(MummyTest, OutsideFireModeNothingOfTheGameIsSaved)
{
    QstFieldMummy* mummy = LoadMummy();
    ASSERT_NE(mummy, nullptr);
    Open<QstFieldMummy>("mummy");
    const std::string xml = mScene->SaveStateXml();
    EXPECT_NE(xml.find("tutor=\"1\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("is_fire_mode"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("shake_level"), std::string::npos) << xml;
}

TEST_F(MummyTest, DamagedSavedShakeLevelsAreBroughtIntoTheHitsLeft)
{
    struct Case
    {
        const char* mAttributes;
        bool mLoads;
        bool mFireMode;
        int32_t mLevel;
        bool mLogged;
    };
    const Case cases[] = {
        {"is_fire_mode=\"1\" shake_level=\"2\"", true, true, 2, false},
        {"is_fire_mode=\"1\" shake_level=\"3\"", true, true, 2, true},
        {"is_fire_mode=\"1\" shake_level=\"99999\"", true, true, 2, true},
        {"is_fire_mode=\"1\" shake_level=\"-4\"", true, true, 0, true},
        {"is_fire_mode=\"0\" shake_level=\"1\"", true, false, 1, false},
        {"is_fire_mode=\"1\"", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mAttributes);
        QstFieldMummy* mummy = LoadMummy();
        ASSERT_NE(mummy, nullptr);
        mLog.clear();
        QuestTest::XmlFixture state(std::string("<Field name=\"mummy\" ") + c.mAttributes + "/>");
        QstXmlElement element = state.Wrap(state.Root());
        bool inProgress = false;
        EXPECT_EQ(mummy->LoadMinigame(&element, inProgress), c.mLoads);
        EXPECT_TRUE(inProgress);
        if (c.mLoads) {
            EXPECT_EQ(mummy->mFireMode, c.mFireMode);
            EXPECT_EQ(mummy->mShakeLevel, c.mLevel);
            EXPECT_EQ(mummy->mPoolLockPending, c.mFireMode);
        }
        EXPECT_EQ(LogCount("saved \"shake_level\""), c.mLogged ? 1 : 0) << mLog;
        DropPool();
        ReleaseScene();
    }
}

TEST_F(MummyTest, BadFieldsAreRefusedOrLogged)
{
    // No hit needed: fire mode could never end.
    QstFieldMummy* mummy = LoadMummy("hit_count=\"3\"", "hit_count=\"0\"");
    ASSERT_NE(mummy, nullptr);
    EXPECT_FALSE(mummy->mPlayable);
    EXPECT_EQ(LogCount("Attribute \"hit_count\" must be at least 1"), 1) << mLog;
    DropPool();
    ReleaseScene();

    mLog.clear();
    mummy = LoadMummy(" mummy_item2_name=\"lid\"", "");
    ASSERT_NE(mummy, nullptr);
    EXPECT_FALSE(mummy->mPlayable);
    EXPECT_EQ(LogCount("Attribute \"mummy_item2_name\" not found"), 1) << mLog;
    DropPool();
    ReleaseScene();

    // A scene without the mummy item: one line naming it, and the weapon is picked up as usual.
    mummy = LoadMummy("mummy_item_name=\"mummy\"", "mummy_item_name=\"ghost\"");
    ASSERT_NE(mummy, nullptr);
    ASSERT_TRUE(mummy->mPlayable);
    GunToPool();
    Open<QstFieldMummy>("mummy");
    mLog.clear();
    PressGunInPool();
    EXPECT_FALSE(mummy->mFireMode);
    EXPECT_EQ(mPool->GetHeldItem(), Gun());
    EXPECT_EQ(LogCount("no item \"ghost\""), 1) << mLog;
}

// The sample workshop's mummy: a playable game whose weapon is the crossbow the room puts into the
// pool, and the points its demo shoots at land on the mummy, the cat and (the miss) on neither.
TEST_F(MummyTest, TheSampleMummyIsPlayableWhereItsDemoShoots)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    EXPECT_TRUE(Boxes().empty()) << Trace();
    WirePool();
    auto* mummy = Field<QstFieldMummy>("mummy");
    ASSERT_NE(mummy, nullptr);
    EXPECT_TRUE(mummy->mPlayable);
    EXPECT_EQ(mummy->mHitCount, 3);
    EXPECT_EQ(mummy->mOnWinGroupName, "mummy_OnWin");
    QstItem* crossbow = QstGameControllerScene::Instance()->FindItemByFullName(mummy->mWeaponName);
    ASSERT_NE(crossbow, nullptr);
    EXPECT_EQ(crossbow->mStates.count("pool"), 1u);
    EXPECT_EQ(ItemState(mummy->mMummyName), mummy->mMummyState);
    ASSERT_NE(mScene->FindItem(mummy->mMummy2Name), nullptr);

    mPool->PutItem(crossbow, "pool", "", nullptr, true, nullptr, nullptr);
    Open<QstFieldMummy>("mummy");
    PressGunInPool();
    ASSERT_TRUE(mummy->mFireMode);
    EXPECT_EQ(ItemState("mummy"), "awake");
    Tick(60);
    // The item under a screen point, or "" on the field's plain layers.
    auto itemAt = [&](int32_t x, int32_t y) {
        auto* layer = dynamic_cast<QstFieldItemLayer*>(mummy->FindLayerAt(x - mummy->mX, y - mummy->mY));
        return layer ? layer->mState->mItem->mName : std::string();
    };
    EXPECT_EQ(itemAt(402, 300), "mummy");
    EXPECT_EQ(itemAt(402, 376), "mummy");
    EXPECT_EQ(itemAt(690, 490), "mummy_cat");
    EXPECT_EQ(itemAt(230, 500), "");
    NewSounds();
    for (const Point& at : {Point(402, 376), Point(690, 490), Point(402, 376)})
        Shoot(mummy, at);
    EXPECT_FALSE(mummy->mFireMode);
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_mummy") == "solved"; }, 300));
}

namespace {

// The sample's mummy in each language the game ships, with that language's table.
class SampleMummyWordsTest : public MummyTest, public ::testing::WithParamInterface<const char*>
{
};

} // namespace

// A hit on the awake mummy shows its tip ("The mummy is awake: aim and shoot!"), one on the cat the
// cat's; the winning hit closes the close-up through its OnWin group. Once the close-up has gone, the
// bubble is told to take the last tip away, and the winning hit's own tip never reaches it.
TEST_P(SampleMummyWordsTest, TheAwakeMummysTipGoesWithTheWonCloseUp)
{
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(PAVO_GAME_DIR) / "res" / GetParam(), fs::path(QuestTest::ScratchDir()) / "res" / "lang.ini",
                  fs::copy_options::overwrite_existing);
    Lang::Instance()->Reload();
    const std::wstring tip = (*Lang::Instance())("Hint", "workshop.mummy/awake");
    ASSERT_FALSE(tip.empty());
    ASSERT_NE(tip, L"???");

    ASSERT_NE(LoadSampleScene(), nullptr);
    WirePool();
    auto* mummy = Field<QstFieldMummy>("mummy");
    ASSERT_NE(mummy, nullptr);
    mPool->PutItem(QstGameControllerScene::Instance()->FindItemByFullName(mummy->mWeaponName), "pool", "", nullptr,
                   true, nullptr, nullptr);
    Open<QstFieldMummy>("mummy");
    PressGunInPool();
    ASSERT_TRUE(mummy->mFireMode);
    Tick(60);
    Shoot(mummy, Point(402, 376));
    Shoot(mummy, Point(690, 490));
    ASSERT_EQ(std::count(mMessages.mTexts.begin(), mMessages.mTexts.end(), tip), 1);
    const size_t shown = mMessages.mTexts.size();
    Shoot(mummy, Point(402, 376));
    EXPECT_FALSE(mummy->mFireMode);
    ASSERT_TRUE(StepUntil([&] {
        return std::find(mScene->mFieldStack.begin(), mScene->mFieldStack.end(), mummy) == mScene->mFieldStack.end();
    }));
    Tick(10);
    EXPECT_EQ(mMessages.mTexts, [&] {
        std::vector<std::wstring> texts(mMessages.mTexts.begin(), mMessages.mTexts.begin() + shown);
        texts.push_back(L"");
        return texts;
    }()) << "the winning hit's tip is not shown, and the one shown goes with the close-up";
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleMummyWordsTest, ::testing::Values("lang.ini", "lang_ru.ini"));
