// Board transitions: choosing the kind from the game ini, the life of a transition (bounds, hidden
// boards, real-time updates, one end report) and what each kind draws, checked on screen pixels.
#include "TransitionTestSupport.h"

#include "framework/widgets/BoardTransformerEmpty.h"
#include "framework/widgets/BoardTransformerFade.h"
#include "framework/widgets/BoardTransformerFadeIn.h"
#include "framework/widgets/BoardTransformerFromMovie.h"
#include "framework/widgets/BoardTransformerPager.h"
#include "framework/widgets/BoardTransformerSlide.h"
#include "framework/widgets/BoardTransformerToMovie.h"

#include <typeinfo>

using namespace TransitionTest;

namespace {

// The kind class a transition was made as.
int KindOf(BoardTransformer* t)
{
    if (typeid(*t) == typeid(BoardTransformerEmpty))
        return SCREEN_EFFECT_NONE;
    if (typeid(*t) == typeid(BoardTransformerFade))
        return SCREEN_EFFECT_FADE;
    if (typeid(*t) == typeid(BoardTransformerSlide))
        return SCREEN_EFFECT_SLIDE;
    if (typeid(*t) == typeid(BoardTransformerPager))
        return SCREEN_EFFECT_PAGE;
    if (typeid(*t) == typeid(BoardTransformerFadeIn))
        return SCREEN_EFFECT_FADE_IN;
    if (typeid(*t) == typeid(BoardTransformerToMovie))
        return SCREEN_EFFECT_TO_MOVIE;
    if (typeid(*t) == typeid(BoardTransformerFromMovie))
        return SCREEN_EFFECT_FROM_MOVIE;
    return -1;
}

class Transitions : public TransitionFixture
{
};

} // namespace

TEST(ScreenEffectKind, NamesAreExactAfterLowerCasing)
{
    struct Case
    {
        const char* text;
        int kind;
    };
    const Case cases[] = {
        {"fade", 1},      {"FADE", 1},      {"Page", 3},       {"slide", 2}, {"fade_in", 4},
        {"Fade_In", 4},   {"to_movie", 5},  {"from_movie", 6}, {"none", 0},  {"NONE", 0},
        {"fade in", 99},  {" fade", 99},    {"fade ", 99},     {"", 99},     {"fadein", 99},
        {"fade_in_", 99}, {"to-movie", 99}, {"pages", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, ParseScreenEffectKind(c.text, 99)) << '"' << c.text << '"';
}

TEST_F(Transitions, TheKindComesFromThePairKeyThenTheDefault)
{
    struct Case
    {
        const char* ini;
        bool newBoard;
        int kind;
    };
    const Case cases[] = {
        // The key is "<old>To<new>" whatever the case of the file.
        {"default=fade\nMENUTOGAME=Page\n", true, SCREEN_EFFECT_PAGE},
        {"default=fade\nmenutogame=SLIDE\n", true, SCREEN_EFFECT_SLIDE},
        // A missing key, or a value that names no kind, gives the default.
        {"default=to_movie\n", true, SCREEN_EFFECT_TO_MOVIE},
        {"default=from_movie\nMenuToGame=fade in\n", true, SCREEN_EFFECT_FROM_MOVIE},
        // A default that names no kind gives none.
        {"default=sparkle\n", true, SCREEN_EFFECT_NONE},
        {"", true, SCREEN_EFFECT_NONE},
        // Without a new board the key ends in "To".
        {"default=none\nMenuTo=slide\nMenuToGame=page\n", false, SCREEN_EFFECT_SLIDE},
        // The cross-fade needs a new board: a fade instead.
        {"default=none\nMenuTo=fade_in\n", false, SCREEN_EFFECT_FADE},
        {"default=none\nMenuToGame=fade_in\n", true, SCREEN_EFFECT_FADE_IN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteTimes(c.ini);
        ForgetDefaultScreenEffect();
        BoardTransformer* t = Start(c.newBoard);
        EXPECT_EQ(c.kind, KindOf(t));
        // Clean up for the next case.
        mManager.RemoveChild(t);
        delete t;
        mTransition = nullptr;
        mManager.RemoveChild(mOld.get());
        if (mNew)
            mManager.RemoveChild(mNew.get());
        mNew.reset();
    }
}

TEST_F(Transitions, TheDefaultKindIsReadOncePerRun)
{
    WriteTimes("default=slide\n");
    Start(true);
    EXPECT_EQ(SCREEN_EFFECT_SLIDE, KindOf(mTransition));
    mManager.RemoveChild(mTransition);
    delete mTransition;
    mTransition = nullptr;
    // A changed default is not seen: the first read holds.
    WriteTimes("default=page\n");
    mTransition = CreateBoardTransformer(mNew.get(), mOld.get(), &mListener);
    EXPECT_EQ(SCREEN_EFFECT_SLIDE, KindOf(mTransition));
}

TEST_F(Transitions, CreationCoversBothBoardsHidesThemAndFinishShowsThemOnce)
{
    WriteTimes("default=fade\n");
    mOld = std::make_unique<TestBoard>("Menu", OLD_FILL, 0, OLD_MARK);
    mNew = std::make_unique<TestBoard>("Game", NEW_FILL, 0, NEW_MARK);
    mOld->SetBounds(10, 20, 300, 200);
    mNew->SetBounds(100, 5, 500, 100);
    mManager.AddChild(mOld.get());
    mManager.AddChild(mNew.get());
    mTransition = CreateBoardTransformer(mNew.get(), mOld.get(), &mListener);
    mManager.AddChild(mTransition);
    EXPECT_EQ(Rect(10, 5, 590, 215), mTransition->GetBounds());
    EXPECT_FALSE(mOld->mVisible);
    EXPECT_FALSE(mNew->mVisible);
    EXPECT_TRUE(mTransition->mRunning);
    EXPECT_EQ(mListener.mEnded, 0);

    mTransition->Finish();
    mTransition->Finish();
    EXPECT_TRUE(mOld->mVisible);
    EXPECT_TRUE(mNew->mVisible);
    EXPECT_FALSE(mTransition->mRunning);
    EXPECT_EQ(1, mListener.mEnded);

    // Without a new board the bounds are the old board's.
    auto* alone = CreateBoardTransformer(nullptr, mOld.get(), nullptr);
    EXPECT_EQ(Rect(10, 20, 300, 200), alone->GetBounds());
    alone->Finish();
    delete alone;
}

TEST_F(Transitions, UpdatesRunOnTheRealClockFromZero)
{
    WriteTimes("default=slide\n");
    auto* slide = static_cast<BoardTransformerSlide*>(Start(true));
    PavoClockAdvance(500);
    // The first update only starts the clock.
    mManager.UpdateFrame();
    EXPECT_EQ(0.0f, slide->mElapsed);
    EXPECT_EQ(timeGetTime(), slide->mLastUpdateTime);
    Frame(30);
    EXPECT_EQ(0.03f, slide->mElapsed);
    // Real time, not update steps: two updates in one millisecond move by one millisecond.
    Frame(1);
    mManager.UpdateFrame();
    EXPECT_EQ(0.03f + 0.001f, slide->mElapsed);
    // The difference is taken unsigned, so a wrapped tick count still moves forward.
    slide->mElapsed = 0.0f;
    slide->mLastUpdateTime = 0xFFFFFFF0u;
    const uint32_t now = timeGetTime();
    slide->Update();
    EXPECT_EQ(float(now + 16u) / 1000.0f, slide->mElapsed);
}

TEST_F(Transitions, TheEndIsReportedExactlyOnceAndNoneEndsAtTheFirstUpdate)
{
    WriteTimes("default=none\n");
    Start(true);
    DrawNow();
    // Nothing drawn by "none": the hidden boards' last picture stays.
    EXPECT_EQ(NEW_FILL, Pixel(500, 400));
    Frame(10);
    EXPECT_EQ(1, mListener.mEnded);
    for (int i = 0; i < 5; ++i)
        Frame(10);
    EXPECT_EQ(1, mListener.mEnded);
    EXPECT_TRUE(mOld->mVisible);
}

TEST_F(Transitions, FadeGoesThroughBlackAndItsOverlayCoversTheBoardsMark)
{
    WriteTimes("default=fade\n");
    auto* fade = static_cast<BoardTransformerFade*>(Start(true));
    Frame(10);
    fade->mElapsed = 0.25f;
    const int overlays = mOld->mOverlays;
    DrawNow();
    // t = 0.25: the old board under black of alpha trunc(0.5 x 255) = 127, its mark drawn again
    // beneath that black.
    EXPECT_EQ(Blend(OLD_FILL, Color(0, 0, 0, 127)), Pixel(500, 400));
    EXPECT_EQ(Blend(OLD_MARK, Color(0, 0, 0, 127)), Pixel(10, 10));
    EXPECT_EQ(overlays + 2, mOld->mOverlays); // once in its tree, once under the black
    fade->mElapsed = 0.75f;
    DrawNow();
    EXPECT_EQ(Blend(NEW_FILL, Color(0, 0, 0, 127)), Pixel(500, 400));
    EXPECT_EQ(Blend(NEW_MARK, Color(0, 0, 0, 127)), Pixel(10, 10));
    fade->mElapsed = 0.5f;
    DrawNow();
    EXPECT_EQ(Blend(NEW_FILL, Color(0, 0, 0, 255)), Pixel(500, 400));

    // Ends at the duration, once (times in binary fractions of a second, so the sums are exact).
    fade->mElapsed = 0.75f;
    Frame(125);
    EXPECT_EQ(0, mListener.mEnded);
    Frame(125);
    EXPECT_EQ(1, mListener.mEnded);
    Frame(125);
    EXPECT_EQ(1, mListener.mEnded);
}

TEST_F(Transitions, DisabledFadesFreezeButSlidesAndPagesAdvance)
{
    for (const char* kind : {"fade", "fade_in", "to_movie", "from_movie", "slide", "page"}) {
        SCOPED_TRACE(kind);
        WriteTimes(std::string("default=") + kind + "\n");
        ForgetDefaultScreenEffect();
        Start(true);
        mTransition->SetDisabled(true);
        Frame(10);
        for (int i = 0; i < 40; ++i)
            Frame(50);
        const bool advances = std::string(kind) == "slide" || std::string(kind) == "page";
        EXPECT_EQ(advances ? 1 : 0, mListener.mEnded);
        mManager.RemoveChild(mTransition);
        delete mTransition;
        mTransition = nullptr;
        mManager.RemoveChild(mOld.get());
        mManager.RemoveChild(mNew.get());
        mListener.mEnded = 0;
    }
}

TEST_F(Transitions, AFadeWithoutANewBoardEndsBlackAtHalfTime)
{
    WriteTimes("default=fade\n");
    Start(false);
    Frame(10);
    Frame(250);
    Frame(125);
    EXPECT_EQ(0, mListener.mEnded);
    DrawNow();
    EXPECT_EQ(Blend(OLD_FILL, Color(0, 0, 0, 191)), Pixel(500, 400));
    Frame(125);
    EXPECT_EQ(1, mListener.mEnded);
    // Drawn once more after the end, it shows the old board under full black, not a missing board.
    DrawNow();
    EXPECT_EQ(0xFF000000u, Pixel(500, 400));
}

TEST_F(Transitions, SlideMovesTheOldBoardDownAndBringsTheNewOneFromAbove)
{
    WriteTimes("default=slide\n");
    auto* slide = static_cast<BoardTransformerSlide*>(Start(true));
    Frame(10);
    slide->mElapsed = 0.25f;
    EXPECT_EQ(192, slide->GetOffset());
    DrawNow();
    // The old board's white top line now lies at row 192; the new board's bottom is just above.
    EXPECT_EQ(0xFFFFFFFFu, Pixel(500, 192));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(500, 193));
    EXPECT_EQ(OLD_FILL, Pixel(500, 194));
    EXPECT_EQ(NEW_FILL, Pixel(500, 191));
    // The new board's black top line is 768 rows above the old one's: off screen.
    EXPECT_EQ(NEW_FILL, Pixel(500, 0));
    // The old board's mark moved with it.
    EXPECT_EQ(OLD_MARK, Pixel(10, 192 + 10));

    // Without a new board the space above is black.
    mManager.RemoveChild(mTransition);
    delete mTransition;
    mTransition = nullptr;
    mManager.RemoveChild(mOld.get());
    mManager.RemoveChild(mNew.get());
    mNew.reset();
    slide = static_cast<BoardTransformerSlide*>(Start(false));
    Frame(10);
    slide->mElapsed = 0.5f;
    DrawNow();
    EXPECT_EQ(0xFF000000u, Pixel(500, 383));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(500, 384));
}

TEST_F(Transitions, FadeInShowsTheNewBoardsSnapshotOverTheOldBoard)
{
    WriteTimes("default=fade_in\n");
    auto* fadeIn = static_cast<BoardTransformerFadeIn*>(Start(true));
    ASSERT_NE(nullptr, fadeIn->mSnapshot);
    EXPECT_EQ(SCREEN_W, fadeIn->mSnapshot->mWidth);
    auto* snapshot = static_cast<MemoryImage*>(fadeIn->mSnapshot);
    EXPECT_EQ(NEW_FILL, snapshot->GetPixelAt(500, 400));
    EXPECT_EQ(NEW_MARK, snapshot->GetPixelAt(10, 10));
    const int drawsAfterSnapshot = mNew->mDraws;
    Frame(10);
    fadeIn->mElapsed = 0.5f;
    DrawNow();
    // The new board is not drawn again: the snapshot is, at alpha 127 over the old board.
    EXPECT_EQ(drawsAfterSnapshot, mNew->mDraws);
    EXPECT_EQ(BlendImage(OLD_FILL, NEW_FILL, Color(255, 255, 255, 127)), Pixel(500, 400));
    fadeIn->mElapsed = 0.0f;
    DrawNow();
    EXPECT_EQ(OLD_FILL, Pixel(500, 400));
}

TEST_F(Transitions, MovieFadesGoThroughWhite)
{
    struct Case
    {
        const char* kind;
        float phase1, phase2;
    };
    for (const Case& c : {Case{"to_movie", 0.5f, 0.25f}, Case{"from_movie", 0.25f, 0.5f}}) {
        SCOPED_TRACE(c.kind);
        WriteTimes(std::string("default=") + c.kind + "\n");
        ForgetDefaultScreenEffect();
        auto* movie = static_cast<BoardTransformerToMovie*>(Start(true));
        EXPECT_EQ(c.phase1, movie->GetPhase1());
        EXPECT_EQ(c.phase2, movie->GetPhase2());
        Frame(10);
        movie->mElapsed = c.phase1 / 2;
        DrawNow();
        EXPECT_EQ(Blend(OLD_FILL, Color(255, 255, 255, 127)), Pixel(500, 400));
        movie->mElapsed = c.phase1;
        DrawNow();
        EXPECT_EQ(0xFFFFFFFFu, Pixel(500, 400));
        movie->mElapsed = c.phase1 + c.phase2 / 4;
        DrawNow();
        EXPECT_EQ(Blend(NEW_FILL, Color(255, 255, 255, 191)), Pixel(500, 400));
        EXPECT_EQ(Blend(NEW_MARK, Color(255, 255, 255, 191)), Pixel(10, 10));
        movie->mElapsed = 0.5f;
        Frame(125);
        EXPECT_EQ(0, mListener.mEnded);
        Frame(125);
        EXPECT_EQ(1, mListener.mEnded);
        mManager.RemoveChild(mTransition);
        delete mTransition;
        mTransition = nullptr;
        mManager.RemoveChild(mOld.get());
        mManager.RemoveChild(mNew.get());
        mListener.mEnded = 0;
    }
}

TEST_F(Transitions, AMovieFadeWithoutANewBoardEndsAtFullWhiteAfterTheFirstPhase)
{
    WriteTimes("default=to_movie\n");
    auto* movie = static_cast<BoardTransformerToMovie*>(Start(false));
    Frame(10);
    movie->mElapsed = 0.25f;
    Frame(125);
    EXPECT_EQ(0, mListener.mEnded);
    Frame(125);
    EXPECT_EQ(1, mListener.mEnded);
    DrawNow();
    EXPECT_EQ(0xFFFFFFFFu, Pixel(500, 400));
    // Even past the end it keeps the white rather than reaching for the missing board.
    movie->mElapsed = 0.6f;
    DrawNow();
    EXPECT_EQ(0xFFFFFFFFu, Pixel(500, 400));
}

TEST_F(Transitions, ZeroDurationsDrawTheEndStateAndEndAtTheFirstUpdate)
{
    struct Case
    {
        const char* kind;
        bool newBoard;
        uint32_t pixel; // at (500, 400) when drawn before the first update
    };
    const Case cases[] = {
        {"fade", true, NEW_FILL},      {"fade", false, 0xFF000000u},     {"slide", true, NEW_FILL},
        {"slide", false, 0xFF000000u}, {"fade_in", true, NEW_FILL},      {"page", true, NEW_FILL},
        {"page", false, 0xFF000000u},  {"to_movie", false, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.newBoard ? " with" : " without") + " a new board");
        WriteGameIni(std::string("[Game]\nScreenFade=0\n[ScreenEffect]\ndefault=") + c.kind + "\n");
        ForgetDefaultScreenEffect();
        Start(c.newBoard);
        DrawNow();
        EXPECT_EQ(c.pixel, Pixel(500, 400));
        Frame(10);
        EXPECT_EQ(1, mListener.mEnded);
        mManager.RemoveChild(mTransition);
        delete mTransition;
        mTransition = nullptr;
        mManager.RemoveChild(mOld.get());
        if (mNew)
            mManager.RemoveChild(mNew.get());
        mNew.reset();
        mListener.mEnded = 0;
    }
}
