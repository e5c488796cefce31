// The movie board with real timeline movies: where the movie sits, subtitles shown for their time
// (four times as fast with the mouse held) and drawn, the two ambient places, and leading on once,
// to the return scene and its action.
#include "MovieTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetWalkFlags.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"

#include <algorithm>

using namespace Pavo;
using MovieTest::MovieFixture;
using MovieTest::TimedMovie;

namespace {

// A subtitle waits for "myPlay" as the movies of the game do.
std::string Subtitle(int index)
{
    return "fscommand next " + std::to_string(index) + "\nset myPlay 0\nuntil myPlay 1\n";
}

} // namespace

TEST(MovieBoard, TheMovieIsCentredTruncatingTowardZeroAndLeavesTheMouseToTheBoard)
{
    struct Case
    {
        int32_t width, height, x, y;
    };
    // (800 - 1025) / 2 is -112.5: truncated, not floored.
    const Case cases[] = {{1024, 768, 0, 96}, {800, 600, -112, 12}, {1025, 576, 0, 0}, {1280, 720, 127, 72}};
    for (const Case& c : cases) {
        Movie movie("nowhere");
        movie.SetBounds(0, 0, c.width, c.height);
        movie.Init();
        ASSERT_NE(movie.mFlashWidget, nullptr);
        EXPECT_EQ(movie.mFlashWidget->GetBounds(), Rect(c.x, c.y, 1025, 576)) << c.width << "x" << c.height;
        EXPECT_FALSE(movie.mFlashWidget->mMouseVisible);
        EXPECT_EQ(movie.mFlashWidget->mParent, &movie);
        EXPECT_EQ(movie.mMovieFile, "res\\movies\\nowhere.dat");
        EXPECT_EQ(movie.GetBoardId(), "Movie");
    }
}

TEST_F(MovieFixture, ASubtitleStaysItsTimeAndAQuarterOfItWithTheMouseHeld)
{
    Write("res/lang.ini", MovieTest::Utf16File(L"[Movie]\r\ntalk.text1=The lantern burns on the moor.\r\n"
                                                L"talk.text2=Hold the button, it hurries on\r\n"));
    Lang::Instance()->Reload();
    WriteMovie("talk", Subtitle(1) + Subtitle(2) + "fscommand end\n");
    auto* movie = Show(new TimedMovie("talk"));

    // 1 s per line and 0.1 s per character: 30 characters stay 4 s.
    ASSERT_TRUE(StepUntil([&] { return CallTime("SetVariable myPlay 1") != 0; }));
    ASSERT_NE(movie->TimeOf("next"), 0u);
    EXPECT_EQ(movie->mSubtitleText, L"The lantern burns on the moor.");
    EXPECT_EQ(movie->mSubtitleIndex, 1);
    const int32_t shown = static_cast<int32_t>(CallTime("SetVariable myPlay 1") - movie->TimeOf("next"));
    EXPECT_NEAR(shown, 4000, 20);

    // The second line, with the button held on the board from its first update.
    ASSERT_TRUE(StepUntil([&] { return movie->mSubtitleIndex == 2; }));
    const uint32_t second = timeGetTime();
    mApp->mWidgetManager->OnMouseMove(500, 300);
    mApp->mWidgetManager->OnMouseDown(500, 300, CLICK_LEFT);
    EXPECT_TRUE(movie->mFast);
    EXPECT_EQ(CallCount("SetVariable _root.speed fast"), 1);
    ASSERT_TRUE(StepUntil([&] { return CallCount("SetVariable myPlay 1") == 2; }));
    uint32_t resumed = 0;
    for (const auto& [line, at] : mCalls)
        if (line == "SetVariable myPlay 1")
            resumed = at;
    EXPECT_NEAR(static_cast<int32_t>(resumed - second), 1000, 20);
    mApp->mWidgetManager->OnMouseUp(500, 300, CLICK_LEFT);
    EXPECT_FALSE(movie->mFast);
    EXPECT_EQ(CallCount("SetVariable _root.speed normal"), 1);
}

TEST_F(MovieFixture, TheSubtitleIsDrawnInWhiteInItsRectangleOnlyWhileItsTimeRuns)
{
    WriteMovie("talk", "paint 2040c0\n" + Subtitle(1) + "fscommand end\n");
    auto* movie = Show(new TimedMovie("talk"));
    ASSERT_TRUE(StepUntil([&] { return movie->mSubtitleTimer > 0.0f; }));
    EXPECT_EQ(Movie::sSubtitleRect, Rect(100, 600, 824, 120));

    auto draw = [&](MemoryImage& image) {
        image.CreateBlank(1024, 768);
        std::fill(image.GetPixels(), image.GetPixels() + 1024 * 768, 0xFFFF0000u);
        image.MarkPixelsChanged();
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(&image));
        WidgetWalkFlags flags = mApp->mWidgetManager->InitWalkFlags();
        movie->DrawTree(flags, *g);
    };
    auto whiteIn = [](MemoryImage& image, const Rect& r) {
        int n = 0;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                n += (image.GetPixelAt(x, y) & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0;
        return n;
    };
    MemoryImage frame;
    draw(frame);
    EXPECT_GT(whiteIn(frame, Movie::sSubtitleRect), 30);
    EXPECT_EQ(whiteIn(frame, Rect(0, 0, 1024, 600)), 0);
    // The board is black around the movie; the movie's last row is covered by the black strip.
    EXPECT_EQ(frame.GetPixelAt(500, 50) & 0xFFFFFFu, 0u);
    EXPECT_EQ(frame.GetPixelAt(500, 670) & 0xFFFFFFu, 0x2040C0u);
    EXPECT_EQ(frame.GetPixelAt(500, 671) & 0xFFFFFFu, 0u);
    EXPECT_EQ(frame.GetPixelAt(500, 680) & 0xFFFFFFu, 0u);

    ASSERT_TRUE(StepUntil([&] { return movie->mSubtitleTimer == 0.0f; }));
    MemoryImage after;
    draw(after);
    EXPECT_EQ(whiteIn(after, Movie::sSubtitleRect), 0);
}

TEST_F(MovieFixture, AmbientCommandsSwapTwoPlacesAndTheThirdReleasesTheFirst)
{
    WriteMovie("talk", "until go 1\nfscommand ambient wind\nfscommand ambient rain\nuntil go 2\n"
                       "fscommand ambient birds\nuntil go 3\n");
    auto* movie = Show(new TimedMovie("talk"));
    ASSERT_TRUE(movie->mTransitionDone);
    auto listed = [](AmbientSoundSet* set, bool* released) {
        for (auto& [entry, flag] : AmbientManager::Instance().entries)
            if (entry == set) {
                *released = flag;
                return true;
            }
        return false;
    };

    movie->mFlashWidget->SetFlashVariable("go", "1");
    ASSERT_TRUE(StepUntil([&] { return movie->mHeard.size() == 2; }));
    AmbientSoundSet* wind = movie->mAmbientSet1;
    AmbientSoundSet* rain = movie->mAmbientSet2;
    ASSERT_NE(wind, nullptr);
    ASSERT_NE(rain, nullptr);
    EXPECT_TRUE(movie->mActiveSet) << "the second place is active";
    ASSERT_EQ(wind->sounds.size(), 1u);
    EXPECT_EQ(wind->sounds[0]->tag, "wind");
    EXPECT_FALSE(wind->sounds[0]->active) << "the first set fades out";
    EXPECT_TRUE(wind->sounds[0]->fading);
    EXPECT_EQ(rain->sounds[0]->tag, "rain");
    EXPECT_TRUE(rain->sounds[0]->active);

    movie->mFlashWidget->SetFlashVariable("go", "2");
    ASSERT_TRUE(StepUntil([&] { return movie->mHeard.size() == 3; }));
    EXPECT_FALSE(movie->mActiveSet);
    ASSERT_NE(movie->mAmbientSet1, nullptr);
    EXPECT_EQ(movie->mAmbientSet1->sounds[0]->tag, "birds");
    EXPECT_TRUE(movie->mAmbientSet1->sounds[0]->active);
    EXPECT_EQ(movie->mAmbientSet2, rain);
    EXPECT_FALSE(rain->sounds[0]->active);
    bool released = false;
    if (listed(wind, &released)) {
        EXPECT_TRUE(released) << "the first set is released, deleted once faded";
    }
    EXPECT_TRUE(listed(rain, &released));
    EXPECT_FALSE(released);

    // Leaving the board stops the active set; deleting it releases both.
    AmbientSoundSet* birds = movie->mAmbientSet1;
    Show(new MovieTest::StillBoard("after"));
    EXPECT_TRUE(listed(birds, &released) && released);
    EXPECT_TRUE(listed(rain, &released) && released);
}

TEST_F(MovieFixture, SetMovieParamsRecordsTheMovieAndTakesTheMusicOfTheReturnScene)
{
    MovieParams params;
    params.mReturnScene = "hall";
    params.mAction = "lead_on";
    params.mActionScene = "hall";
    params.mItem = QstGameControllerScene::Instance()->FindItemByFullName("hall:lamp");
    ASSERT_NE(params.mItem, nullptr);
    Movie movie("talk");
    movie.SetMovieParams(params);
    EXPECT_EQ(Profiles::Instance()->GetString("Main", "LastScene"), "movie:talk,hall,lead_on,hall,hall:lamp");
    EXPECT_EQ(movie.GetMusicId(), "moor");
    EXPECT_EQ(movie.mParams.mItem, params.mItem);

    // A return scene from a damaged profile is no file name: no scene is made for it.
    Movie bad("talk");
    MovieParams outside;
    outside.mReturnScene = "../hall";
    bad.SetMovieParams(outside);
    EXPECT_EQ(bad.GetMusicId(), "");
    EXPECT_EQ(LogCount("scene name refused: \"../hall\""), 1);
    EXPECT_EQ(QstGameControllerScene::Instance()->mStore.count("../hall"), 0u);
}

TEST_F(MovieFixture, EndLeadsOnOnceToTheReturnSceneThenItsActionSwitchesAgain)
{
    WriteMovie("talk", "fscommand end\nfscommand end\n");
    auto* movie = new TimedMovie("talk");
    MovieParams params;
    params.Parse("hall,lead_on,hall,hall:lamp");
    movie->SetMovieParams(params);
    std::vector<std::string> shown;
    mApp->SwitchBoard(movie);
    ASSERT_TRUE(StepUntil([&] {
        const std::string id = CurrentBoardId();
        if (shown.empty() || shown.back() != id)
            shown.push_back(id);
        return id == "scene cellar" && !mApp->IsSwitchingBoards();
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"before", "Movie", "Game", "scene cellar"}));
    EXPECT_EQ(LogCount("Movie \"talk\" finished"), 1);
}

TEST_F(MovieFixture, AnEmptyActionOnlyGoesToTheReturnScene)
{
    WriteMovie("talk", "fscommand end\n");
    auto* movie = new TimedMovie("talk");
    MovieParams params;
    params.Parse("hall,,hall");
    movie->SetMovieParams(params);
    mApp->SwitchBoard(movie);
    ASSERT_TRUE(StepUntil([&] { return CurrentBoardId() == "Game" && !mApp->IsSwitchingBoards(); }));
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(CurrentBoardId(), "Game");
    EXPECT_TRUE(mApp->mQueuedBoards.empty());
    EXPECT_TRUE(QstGameControllerScene::Instance()->GetScene("hall")->mRunningActions.empty());
}

TEST_F(MovieFixture, EscapeLeadsOnAndTheMovieStoppingByItselfDoesNot)
{
    // The control reports "ended" when a timeline stops; only "end" and Esc lead on.
    WriteMovie("talk", "until go 1\n");
    auto* movie = Show(new TimedMovie("talk"));
    movie->OnMovieEnded(0);
    EXPECT_FALSE(movie->mFinished);
    mApp->mWidgetManager->OnKeyDown(27);
    EXPECT_TRUE(movie->mFinished);
    mApp->mWidgetManager->OnKeyDown(27);
    movie->OnMovieCommand(0, "end", "");
    EXPECT_EQ(LogCount("Movie \"talk\" finished"), 1);
}
