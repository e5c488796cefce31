// The movie board with real timeline movies: where the movie sits, subtitles shown for their time
// (four times as fast with the mouse held) and drawn, the two ambient places, leading on once, to
// the return scene and its action, and a movie file that cannot be opened named in the log.
#include "MovieTestSupport.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetWalkFlags.h"
#include "src/Sounds.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/AboutScreen.h"
#include "src/game/shell/GameFlow.h"
#include "tests/support/PermissionsHold.h"

#include <algorithm>

using namespace Pavo;
using MovieTest::MovieFixture;
using MovieTest::TimedMovie;

namespace {

// A subtitle waits for "myPlay" as the movies of the game do.
std::string Subtitle(int index)
{
    // The script sends "next" with the index, then holds the timeline until the host sets myPlay
    // back to 1, so the board alone decides how long the line stays; Subtitle(2) gives "fscommand
    // next 2" followed by the same wait.
    return "fscommand next " + std::to_string(index) + "\nset myPlay 0\nuntil myPlay 1\n";
}

} // namespace

TEST(MovieBoard, TheMovieIsCentredTruncatingTowardZeroAndLeavesTheMouseToTheBoard)
{
    struct Case
    {
        // The board size and the expected top-left corner of the 1025 by 576 movie: x is (width -
        // 1025) / 2 and y is (height - 576) / 2, so 1024x768 gives (-1) / 2 = 0 and 96, and
        // 1280x720 gives 127 and 72.
        int32_t width, height, x, y;
    };
    // (800 - 1025) / 2 is -112.5: truncated, not floored.
    const Case cases[] = {{1024, 768, 0, 96}, {800, 600, -112, 12}, {1025, 576, 0, 0}, {1280, 720, 127, 72}};
    for (const Case& c : cases) {
        // No file "nowhere" is written, yet Init still makes the movie widget; the file name is
        // built from the name as res\movies\<name>.dat.
        Movie movie("nowhere");
        movie.SetBounds(0, 0, c.width, c.height);
        // The bounds are set before Init because the expected offsets come from the board size
        // given here.
        movie.Init();
        ASSERT_NE(movie.mFlashWidget, nullptr);
        EXPECT_EQ(movie.mFlashWidget->GetBounds(), Rect(c.x, c.y, 1025, 576)) << c.width << "x" << c.height;
        // The widget hides its own cursor, so the mouse stays with the board.
        EXPECT_FALSE(movie.mFlashWidget->mMouseVisible);
        EXPECT_EQ(movie.mFlashWidget->mParent, &movie);
        EXPECT_EQ(movie.mMovieFile, "res\\movies\\nowhere.dat");
        EXPECT_EQ(movie.GetBoardId(), "Movie");
    }
}

TEST_F(MovieFixture, ASubtitleStaysItsTimeAndAQuarterOfItWithTheMouseHeld)
{
    // Both lines are 30 characters long, so each is worth 1 s plus 3 s, 4000 ms, at normal speed.
    Write("res/lang.ini", MovieTest::Utf16File(L"[Movie]\r\ntalk.text1=The lantern burns on the moor.\r\n"
                                                L"talk.text2=Hold the button, it hurries on\r\n"));
    // The fixture already loaded a table whose second line is "Go.", so the rewritten file has to
    // be read again.
    Lang::Instance()->Reload();
    // The closing wait on go keeps the movie from ending after the second line.
    WriteMovie("talk", Subtitle(1) + Subtitle(2) + "until go 1\n");
    auto* movie = Show(new TimedMovie("talk"));

    // 1 s per line and 0.1 s per character: 30 characters stay 4 s.
    ASSERT_TRUE(StepUntil([&] { return movie->mSubtitleIndex == 1; }));
    EXPECT_EQ(movie->mSubtitleText, L"The lantern burns on the moor.");
    // The board still owes the movie its "myPlay 1" call while the line is shown.
    EXPECT_TRUE(movie->mResumePending);
    ASSERT_TRUE(StepUntil([&] { return CallTime("SetVariable myPlay 1") != 0; }));
    ASSERT_NE(movie->TimeOf("next"), 0u);
    // Measured from the clock time of the "next" command to the first resume; the 20 ms margin
    // covers the 10 ms steps.
    const int32_t shown = static_cast<int32_t>(CallTime("SetVariable myPlay 1") - movie->TimeOf("next"));
    EXPECT_NEAR(shown, 4000, 20);

    // The second line came with the resume; the button is held on the board from its first update.
    ASSERT_TRUE(StepUntil([&] { return movie->mSubtitleIndex == 2; }));
    EXPECT_EQ(movie->mSubtitleText, L"Hold the button, it hurries on");
    // Taken as soon as the second line arrives, before the button is pressed, so the measured time
    // is the shortened one.
    const uint32_t second = timeGetTime();
    // The move comes first so the press lands on the board at that point.
    mApp->mWidgetManager->OnMouseMove(500, 300);
    mApp->mWidgetManager->OnMouseDown(500, 300, CLICK_LEFT);
    EXPECT_TRUE(movie->mFast);
    // Pressing tells the movie once to play fast.
    EXPECT_EQ(CallCount("SetVariable _root.speed fast"), 1);
    ASSERT_TRUE(StepUntil([&] { return CallCount("SetVariable myPlay 1") == 2; }));
    uint32_t resumed = 0;
    // The loop keeps overwriting, so it ends with the time of the last resume, the second one.
    for (const auto& [line, at] : mCalls)
        if (line == "SetVariable myPlay 1")
            resumed = at;
    // 4000 ms shown at four times the speed: 4000 / 4 = 1000 ms.
    EXPECT_NEAR(static_cast<int32_t>(resumed - second), 1000, 20);
    // Releasing sends "normal" once and clears the fast flag.
    mApp->mWidgetManager->OnMouseUp(500, 300, CLICK_LEFT);
    EXPECT_FALSE(movie->mFast);
    EXPECT_EQ(CallCount("SetVariable _root.speed normal"), 1);
}

TEST_F(MovieFixture, TheSubtitleIsDrawnInWhiteInItsRectangleOnlyWhileItsTimeRuns)
{
    WriteMovie("talk", Subtitle(1) + "until go 1\n");
    auto* movie = Show(new TimedMovie("talk"));
    // A positive timer means the first line has started its time.
    ASSERT_TRUE(StepUntil([&] { return movie->mSubtitleTimer > 0.0f; }));
    // These are the fixture's game ini values movietextrect=100,600,824,120.
    EXPECT_EQ(Movie::sSubtitleRect, Rect(100, 600, 824, 120));

    // The board's own drawing, each pass over a sentinel colour (the movie's picture needs a display).
    auto draw = [&](MemoryImage& image, bool background) {
        image.CreateBlank(1024, 768);
        // The sentinel colour is neither black nor white, so every pixel the board leaves alone
        // can be told apart.
        std::fill(image.GetPixels(), image.GetPixels() + 1024 * 768, 0xFF2040C0u);
        image.MarkPixelsChanged();
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(&image));
        if (background)
            movie->Draw(*g);
        else
            movie->DrawAfterChildren(*g);
    };
    // Only the low 24 bits are compared, so alpha does not matter.
    auto count = [](MemoryImage& image, const Rect& r, uint32_t rgb) {
        int n = 0;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                n += (image.GetPixelAt(x, y) & 0xFFFFFFu) == rgb ? 1 : 0;
        return n;
    };
    MemoryImage background;
    draw(background, true);
    // The background pass blacks all 1024 * 768 pixels.
    EXPECT_EQ(count(background, Rect(0, 0, 1024, 768), 0), 1024 * 768) << "the whole board black";

    // After the children: a black strip 10 rows high from the movie's last row, and the subtitle.
    MemoryImage frame;
    draw(frame, false);
    // On a 1024x768 board the movie starts at row 96 and is 576 rows high, so its last row is 671
    // and the strip covers rows 671 to 680.
    EXPECT_EQ(count(frame, Rect(0, 671, 1024, 10), 0), 1024 * 10);
    EXPECT_EQ(count(frame, Rect(0, 0, 1024, 600), 0x2040C0u), 1024 * 600);
    // The row just above the strip keeps the sentinel colour.
    EXPECT_EQ(count(frame, Rect(0, 670, 1024, 1), 0x2040C0u), 1024);
    // Row 681, just below the strip, lies inside the subtitle rectangle, so each pixel is either
    // untouched or white text, never black.
    EXPECT_EQ(count(frame, Rect(0, 681, 1024, 1), 0x2040C0u) + count(frame, Rect(0, 681, 1024, 1), 0xFFFFFFu), 1024);
    const Rect subtitle = Movie::sSubtitleRect;
    EXPECT_GT(count(frame, subtitle, 0xFFFFFFu), 30);
    // The columns left of x 100 and right of x 924 (100 + 824) get no white: the text stays inside
    // its rectangle.
    const Rect outside[] = {Rect(0, 600, 100, 168), Rect(924, 600, 100, 168)};
    for (const Rect& r : outside)
        EXPECT_EQ(count(frame, r, 0xFFFFFFu), 0);

    // Once the timer reaches zero, the same pass draws no text at all.
    ASSERT_TRUE(StepUntil([&] { return movie->mSubtitleTimer == 0.0f; }));
    MemoryImage after;
    draw(after, false);
    EXPECT_EQ(count(after, subtitle, 0xFFFFFFu), 0);
}

TEST_F(MovieFixture, AmbientCommandsSwapTwoPlacesAndTheThirdReleasesTheFirst)
{
    // The ambient commands come only after go 1, so the test can check the board before any set
    // exists.
    WriteMovie("talk", "until go 1\nfscommand ambient wind\nfscommand ambient rain\nuntil go 2\n"
                       "fscommand ambient birds\nuntil go 3\n");
    auto* movie = Show(new TimedMovie("talk"));
    ASSERT_TRUE(movie->mTransitionDone);
    // Finds the set among the manager's entries and reports its release flag; false means the set
    // is no longer listed, so it was deleted.
    auto listed = [](AmbientSoundSet* set, bool* released) {
        for (auto& [entry, flag] : AmbientManager::Instance().entries)
            if (entry == set) {
                *released = flag;
                return true;
            }
        return false;
    };

    // The first set goes to the second place (the first is the active one at the start).
    movie->mFlashWidget->SetFlashVariable("go", "1");
    // The movie sent nothing before go 1, so two heard commands are the wind and the rain
    // commands.
    ASSERT_TRUE(StepUntil([&] { return movie->mHeard.size() == 2; }));
    AmbientSoundSet* wind = movie->mAmbientSet2;
    AmbientSoundSet* rain = movie->mAmbientSet1;
    ASSERT_NE(wind, nullptr);
    ASSERT_NE(rain, nullptr);
    // Two commands flipped the active place twice: wind now sits in place 2 and rain in place 1.
    EXPECT_FALSE(movie->mActiveSet) << "the first place is active again";
    ASSERT_EQ(wind->sounds.size(), 1u);
    EXPECT_EQ(wind->sounds[0]->tag, "wind");
    EXPECT_FALSE(wind->sounds[0]->active) << "the first set fades out";
    EXPECT_TRUE(wind->sounds[0]->fading);
    EXPECT_EQ(rain->sounds[0]->tag, "rain");
    EXPECT_TRUE(rain->sounds[0]->active);
    // Started as true, so a found entry must overwrite it with false.
    bool released = true;
    EXPECT_TRUE(listed(wind, &released));
    EXPECT_FALSE(released);

    // The birds command replaces wind in place 2 and makes place 2 the active one; rain stays in
    // place 1 but stops playing.
    movie->mFlashWidget->SetFlashVariable("go", "2");
    ASSERT_TRUE(StepUntil([&] { return movie->mHeard.size() == 3; }));
    EXPECT_TRUE(movie->mActiveSet);
    ASSERT_NE(movie->mAmbientSet2, nullptr);
    EXPECT_EQ(movie->mAmbientSet2->sounds[0]->tag, "birds");
    EXPECT_TRUE(movie->mAmbientSet2->sounds[0]->active);
    EXPECT_EQ(movie->mAmbientSet1, rain);
    EXPECT_FALSE(rain->sounds[0]->active);
    // Wind fades for 2 s as its ini says, so it may already be deleted and gone from the list;
    // only a listed entry is checked.
    if (listed(wind, &released)) {
        EXPECT_TRUE(released) << "the first set is released, deleted once faded";
    }
    EXPECT_TRUE(listed(rain, &released));
    EXPECT_FALSE(released);

    // Leaving the board stops the active set; deleting it releases both.
    AmbientSoundSet* birds = movie->mAmbientSet2;
    // Switching to another board removes the movie, after which both remaining sets are marked
    // released.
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
    // The location is stored as "movie:", the movie name, a comma, then the parameter text.
    EXPECT_EQ(Profiles::Instance()->GetString("Main", "LastScene"), "movie:talk,hall,lead_on,hall,hall:lamp");
    // The fixture's game ini lists hall in the cluster moor, so the return scene gives the music
    // id.
    EXPECT_EQ(movie.GetMusicId(), "moor");
    EXPECT_EQ(movie.mParams.mItem, params.mItem);

    // A return scene from a damaged profile is no file name: no scene is made for it.
    Movie bad("talk");
    MovieParams outside;
    outside.mReturnScene = "../hall";
    bad.SetMovieParams(outside);
    EXPECT_EQ(bad.GetMusicId(), "");
    // The refused name is logged once and never reaches the scene store.
    EXPECT_EQ(LogCount("scene name refused: \"../hall\""), 1);
    EXPECT_EQ(QstGameControllerScene::Instance()->mStore.count("../hall"), 0u);
}

TEST_F(MovieFixture, EndLeadsOnOnceToTheReturnSceneThenItsActionSwitchesAgain)
{
    // Two end commands; only the first may lead on.
    WriteMovie("talk", "fscommand end\nfscommand end\n");
    auto* movie = new TimedMovie("talk");
    MovieParams params;
    // The action lead_on on hall:lamp is the fixture's OnClick script, which goes to the scene
    // cellar.
    params.Parse("hall,lead_on,hall,hall:lamp");
    movie->SetMovieParams(params);
    // Records each board id once per change, in order.
    std::vector<std::string> shown;
    mApp->SwitchBoard(movie);
    ASSERT_TRUE(StepUntil([&] {
        const std::string id = CurrentBoardId();
        if (shown.empty() || shown.back() != id)
            shown.push_back(id);
        return id == "scene cellar" && !mApp->IsSwitchingBoards();
    }));
    // The movie leads to the game board for hall, whose action then switches again through
    // BoardFlow to "scene cellar".
    EXPECT_EQ(shown, (std::vector<std::string>{"before", "Movie", "Game", "scene cellar"}));
    EXPECT_EQ(LogCount("Movie \"talk\" finished"), 1);
}

TEST_F(MovieFixture, AnEmptyActionOnlyGoesToTheReturnScene)
{
    WriteMovie("talk", "fscommand end\n");
    auto* movie = new TimedMovie("talk");
    MovieParams params;
    // An empty action field: the board goes to hall and starts nothing.
    params.Parse("hall,,hall");
    movie->SetMovieParams(params);
    mApp->SwitchBoard(movie);
    ASSERT_TRUE(StepUntil([&] { return CurrentBoardId() == "Game" && !mApp->IsSwitchingBoards(); }));
    // About 500 ms more of updates show that no further switch was queued.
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
    // A timeline stopping by itself does not finish the board.
    movie->OnMovieEnded(0);
    EXPECT_FALSE(movie->mFinished);
    // 27 is the Escape key code.
    mApp->mWidgetManager->OnKeyDown(27);
    EXPECT_TRUE(movie->mFinished);
    // A second Escape and a later "end" come after the finish, and the log line stays at one.
    mApp->mWidgetManager->OnKeyDown(27);
    movie->OnMovieCommand(0, "end", "");
    EXPECT_EQ(LogCount("Movie \"talk\" finished"), 1);
}

TEST_F(MovieFixture, TheLastMovieCompletesTheGameSoPlayStartsTheFinalOneWhichEndsInTheMenu)
{
    PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
    // The player info is shared, so the flag starts cleared here and is cleared again at the end.
    player->mGameComplete = false;
    WriteMovie("mov_22", "fscommand end\n");
    WriteMovie("final", "fscommand end\n");
    // A saved scene location that playing must not follow once the game is complete.
    Profiles::Instance()->SetValue("Main", "LastScene", "scene:hall");
    std::vector<std::string> shown;
    auto track = [&] {
        std::string id = CurrentBoardId();
        // Movies are named by their file name and the about screen as "credits", so the order of
        // boards reads plainly.
        if (auto* movie = dynamic_cast<Movie*>(mApp->mBoard))
            id = "movie " + movie->mName;
        else if (dynamic_cast<AboutScreen*>(mApp->mBoard))
            id = "credits";
        if (shown.empty() || shown.back() != id)
            shown.push_back(id);
        return !mApp->IsSwitchingBoards();
    };
    mApp->SwitchBoard(new Movie("mov_22"));
    // Ending mov_22 leads to the credits and marks the game complete.
    ASSERT_TRUE(StepUntil([&] { return track() && shown.back() == "credits"; }));
    EXPECT_TRUE(player->mGameComplete);

    // Play, whatever the location says.
    StartGameFlow();
    ASSERT_TRUE(StepUntil([&] { return track() && shown.back() == "Menu"; }));
    EXPECT_EQ(shown, (std::vector<std::string>{"before", "movie mov_22", "credits", "movie final", "Menu"}));
    // Neither the final movie nor the menu overwrites the saved location.
    EXPECT_EQ(Profiles::Instance()->GetString("Main", "LastScene"), "scene:hall");
    player->mGameComplete = false;
}

TEST_F(MovieFixture, AMovieFileThatCannotBeOpenedIsNamedInTheLogAndTheBoardStillLeadsOn)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* name;
        // Makes res/movies/<name>.dat as the case has it.
        std::function<void(const std::string& path)> make;
        // Empty: the file opens, and no line is written.
        std::string reason;
    };
    const Case cases[] = {
        {"gone", [](const std::string&) {}, "The system cannot find the file specified."},
        {"folder", [](const std::string& path) { fs::create_directories(path); },
         "it is a folder, not a file"},
        {"locked",
         [](const std::string& path) {
             // The file is written with a valid header and then given no permissions, so it exists
             // but cannot be opened.
             Write(path, "lanternmoor-movie 1\nfscommand end\n");
             fs::permissions(path, fs::perms::none);
         },
         "Access is denied."},
        {"plain", [](const std::string& path) { Write(path, "lanternmoor-movie 1\nfscommand end\n"); }, ""},
    };
    // Permission bits hold for root too while this lives (CI may run the tests as root).
    PavoTest::PermissionsHold hold;
    // Without the hold, a root user could still open the locked file.
    ASSERT_TRUE(hold.Holding());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("res/movies/") + c.name + ".dat";
        c.make(path);
        // The log collects across cases, so each case compares against its own starting count.
        const int before = LogCount("cannot play movie ");
        // The previous case must have finished its switch before a new board is given.
        ASSERT_FALSE(mApp->IsSwitchingBoards());
        auto* movie = new TimedMovie(c.name);
        MovieParams params;
        // "hall,,hall" sends the board to the game board whether or not the file played.
        params.Parse("hall,,hall");
        movie->SetMovieParams(params);
        mApp->SwitchBoard(movie);
        ASSERT_TRUE(StepUntil([&] { return CurrentBoardId() == "Game" && !mApp->IsSwitchingBoards(); }));
        // The log names the file by its resolved full path, with backslashes.
        const std::string file = ResolveFullPath(std::string("res\\movies\\") + c.name + ".dat");
        if (c.reason.empty()) {
            EXPECT_EQ(LogCount("cannot play movie "), before);
        } else {
            EXPECT_EQ(LogCount("cannot play movie "), before + 1);
            // The whole line is matched, reason included, once per case.
            EXPECT_EQ(LogCount("FlashWidget: cannot play movie " + file + ": " + c.reason + "\n"), 1) << mLog;
        }
        // Each case's board finishes exactly once, even when its file could not be opened.
        EXPECT_EQ(LogCount(std::string("Movie \"") + c.name + "\" finished"), 1);
    }
}

TEST_F(MovieFixture, ReloadingSoundsReadsTheGameIniAndSoundTableAgainAfterTakingTheTextRectangle)
{
    // reloadsoundsbeforemovie=1 makes every Movie reload the game ini and the sound table.
    Write("res/game.ini", "[game]\nmovietextrect=1,2,3,4\nreloadsoundsbeforemovie=1\n");
    MovieTest::ReloadGameIni();
    // The file on disk changes, but the loaded ini still holds 1,2,3,4.
    Write("res/game.ini", "[game]\nmovietextrect=5,6,7,8\nreloadsoundsbeforemovie=1\n");
    Write("res/sounds.ini", "[sounds]\nbell=bell.ogg\n");
    // The sound table was read before bell was written.
    EXPECT_EQ(Sounds::Instance().document->Find("sounds", "bell"), IniDocument<char>::EndCursor());

    // The first Movie takes the rectangle from the ini still loaded, then reloads, and the
    // reloaded sound table now has bell.
    Movie first("talk");
    EXPECT_EQ(Movie::sSubtitleRect, Rect(1, 2, 3, 4)) << "read before the game ini is loaded again";
    EXPECT_NE(Sounds::Instance().document->Find("sounds", "bell"), IniDocument<char>::EndCursor());
    // The second Movie reads the rectangle the first one reloaded.
    Movie second("talk");
    EXPECT_EQ(Movie::sSubtitleRect, Rect(5, 6, 7, 8));
}
