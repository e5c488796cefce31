// PAVO_FRAME_HASHES on the manual clock: the hash written for every tenth update is the hash of
// the frame the loop itself drew for it (no extra draw), and an update with no draw of its own
// before the next one still gets the hash of its own frame, never of an older surface.
#include "AppTestSupport.h"

#include "support/ScopedEnv.h"
#include "framework/app/DemoFile.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

using namespace Pavo;

namespace {

// Covers the screen in a colour of its own for every update it has seen.
class StepColourWidget : public Widget
{
public:
    void Update() override
    {
        ++mUpdates;
        Invalidate();
    }
    void Draw(Graphics& g) override
    {
        ++mDraws;
        g.mColor = Color(mUpdates * 7 & 255, mUpdates * 13 & 255, mUpdates & 255);
        g.FillRectangle(0, 0, mWidth, mHeight);
    }
    int mUpdates = 0;
    int mDraws = 0;
};

// Hashes every frame the loop presents, at the present: what the loop drew, by update count.
class HashingApp : public PavoAppBase
{
public:
    void Redraw(const Rect* rect) override
    {
        uint64_t hash = 0;
        auto* screen = dynamic_cast<DDImage*>(mWidgetManager->mScreenImage);
        if (screen && HashScreenSurface(*screen, hash))
            presented.emplace_back(mUpdateCount, hash);
        PavoAppBase::Redraw(rect);
    }
    bool DrawChangesState() override { return drawStepsState && drawStepsState(); }
    // A demo's F11 sees the screen the loop's last draw left, as its screenshot does.
    bool OnPlayedDeveloperKey(int32_t key) override
    {
        if (key != VK_F11 || !onShot)
            return PavoAppBase::OnPlayedDeveloperKey(key);
        onShot();
        return true;
    }
    std::vector<std::pair<int32_t, uint64_t>> presented;
    std::function<bool()> drawStepsState;
    std::function<void()> onShot;
};

class FrameHash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        app = InitTestApp<HashingApp>(scratch, "Brightleaf\\FrameHashTest");
        ASSERT_NE(app->mWidgetManager->mScreenImage, nullptr);
        widget.SetBounds(0, 0, app->mWidth, app->mHeight);
        app->mWidgetManager->AddChild(&widget);
        app->mRefreshPaced = false;
        app->mLoopState = 1;
        app->ResetFrameTiming();
    }
    void TearDown() override
    {
        app->mWidgetManager->RemoveChild(&widget);
        delete app;
        ::unsetenv("XDG_RUNTIME_DIR");
        PavoClockSetManual(false);
    }

    // 35 ms of the loop: three or four updates, the phase ending in the loop's draw step.
    void RunPhase()
    {
        PavoClockAdvance(35);
        for (int step = 0; step < 100; ++step) {
            if (app->mLoopState == 3 || app->mLoopState == 0)
                app->mLoopState = 1;
            if (!app->Process(false))
                break;
        }
    }

    // The hash file's lines as update -> hash.
    std::map<int32_t, uint64_t> Written() const
    {
        std::map<int32_t, uint64_t> lines;
        std::istringstream in(scratch.Read("hashes.txt"));
        int32_t update = 0;
        std::string hash;
        while (in >> update >> hash)
            lines[update] = std::stoull(hash, nullptr, 16);
        return lines;
    }

    // The hash of the frame the widget draws after `updates` updates, drawn afresh; `shown`: with
    // the developer overlays a present puts over it (a playback's time left).
    uint64_t FrameOf(int updates, bool shown = false)
    {
        const int kept = widget.mUpdates;
        widget.mUpdates = updates;
        widget.Invalidate();
        app->mWidgetManager->DrawScreen();
        widget.mUpdates = kept;
        widget.Invalidate();
        if (shown) {
            app->PrepareDeveloperOverlays();
            app->BlitDeveloperOverlays();
        }
        uint64_t hash = 0;
        EXPECT_TRUE(HashScreenSurface(*dynamic_cast<DDImage*>(app->mWidgetManager->mScreenImage), hash));
        if (shown)
            app->RestoreUnderDeveloperOverlays();
        return hash;
    }

    AppScratch scratch;
    PavoTest::ScopedEnv hashes{"PAVO_FRAME_HASHES", (scratch.Root() + "/hashes.txt").c_str()};
    HashingApp* app = nullptr;
    StepColourWidget widget;
};

} // namespace

TEST_F(FrameHash, EachHashIsOfTheFrameTheLoopDrewForItsUpdate)
{
    // 35 ms a phase: three or four updates before the loop would draw on its own.
    for (int phase = 0; phase < 20 && app->mUpdateCount < 60; ++phase)
        RunPhase();
    ASSERT_GE(app->mUpdateCount, 60);
    const auto written = Written();
    ASSERT_EQ(written.size(), static_cast<size_t>(app->mUpdateCount / 10));
    std::map<int32_t, uint64_t> presented(app->presented.begin(), app->presented.end());
    for (const auto& [update, hash] : written) {
        ASSERT_EQ(presented.count(update), 1u) << "no present right after update " << update;
        EXPECT_EQ(hash, presented[update]) << "update " << update;
    }
    // Every draw of the widget was presented: no draw was made for the hashes alone.
    EXPECT_EQ(widget.mDraws, static_cast<int>(app->presented.size()));
}

TEST_F(FrameHash, AnUpdateWithoutADrawOfItsOwnHashesItsOwnFrame)
{
    // Updates one after another (as a fast-forward runs them), the loop never drawing between.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(app->DoUpdateFrames());
    // The loop's end draws what the last asked-for update left.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->DoUpdateFrames());
    app->FlushFrameHash();
    EXPECT_TRUE(app->presented.empty());
    const auto written = Written();
    ASSERT_EQ(written.size(), 3u);
    for (int update : {10, 20, 30}) {
        ASSERT_EQ(written.count(update), 1u) << update;
        EXPECT_EQ(written.at(update), FrameOf(update)) << "update " << update;
    }
    EXPECT_NE(written.at(10), written.at(20));
}

// A headless playback draws only the frames something takes: every hashed frame is still the frame
// of its own update, input sees the frame the loop's last draw left, nothing is presented until the
// run's end, and that last present shows the frame the loop would have shown last.
TEST_F(FrameHash, AnUnwatchedPlaybackDrawsOnlyTheFramesItTakes)
{
    app->mPlaying = true;
    app->mDrawOnlyTakenFrames = true;
    // No demo is loaded: its end must not close the window under the test.
    app->mHeadlessCloseSent = true;
    // Whole phases, each ending in the loop's draw step, until one ends on an update with no hash.
    for (int phase = 0; phase < 40 && (app->mUpdateCount < 60 || app->mUpdateCount % 10 == 0); ++phase)
        RunPhase();
    const int last = app->mUpdateCount;
    ASSERT_GE(last, 60);
    ASSERT_NE(last % 10, 0);
    const auto written = Written();
    ASSERT_EQ(written.size(), static_cast<size_t>(last / 10));
    EXPECT_EQ(widget.mDraws, last / 10) << "a frame nobody took was drawn";
    EXPECT_TRUE(app->presented.empty());

    // Paused, the loop only hands over input. Live input reaches no widget while a demo plays:
    // the timer's tick and the mouse take no frame; a key (a developer key may take a screenshot)
    // draws the owed one first.
    app->mPaused = true;
    for (UINT message : {WM_TIMER, WM_MOUSEMOVE, WM_KEYDOWN}) {
        PostMessageW(app->mHWnd, message, message == WM_KEYDOWN ? 'A' : 1, 0);
        app->mLoopState = 0;
        ASSERT_TRUE(app->RunLoopStep(nullptr));
        EXPECT_EQ(widget.mDraws, last / 10 + (message == WM_KEYDOWN ? 1 : 0)) << "message " << message;
    }
    ASSERT_EQ(app->mUpdateCount, last);

    // A demo that takes a frame soon (a screenshot, its close or its end) has the draw steps before
    // that update drawn: its input comes after the update and sees the last draw step's frame.
    app->mPaused = false;
    const int before = widget.mDraws;
    const size_t hashesBefore = Written().size();
    app->mDemoTakenUpdates = {app->mUpdateCount + 200};
    RunPhase();
    EXPECT_EQ(widget.mDraws - before, static_cast<int>(Written().size() - hashesBefore))
        << "a draw step far from the frame taken drew";
    // Close to it every draw step draws; phases until one ends on an update with no hash.
    int drawnAt = 0;
    for (int phase = 0; phase < 10 && (drawnAt == 0 || drawnAt % 10 == 0); ++phase) {
        app->mDemoTakenUpdates = {app->mUpdateCount + 8};
        const int draws = widget.mDraws;
        RunPhase();
        drawnAt = app->mUpdateCount;
        EXPECT_EQ(widget.mDraws, draws + 1) << "the draw step before the frame taken did not draw";
    }
    app->mDemoTakenUpdates.clear();
    ASSERT_NE(drawnAt % 10, 0);

    app->PresentOwedFrame();
    ASSERT_EQ(app->presented.size(), 1u);
    const uint64_t shown = app->presented.back().second;
    for (const auto& [update, hash] : written)
        EXPECT_EQ(hash, FrameOf(update)) << "update " << update;
    EXPECT_EQ(shown, FrameOf(drawnAt, true));
    EXPECT_NE(shown, FrameOf(drawnAt - 1, true));
    // Nothing is owed any more: the end presents once.
    app->PresentOwedFrame();
    EXPECT_EQ(app->presented.size(), 1u);
}

namespace {

// The same loop without frame hashes: a playback still draws every tenth update's frame and ends
// its phase there, as with hashes, and beyond those only the look-ahead decides which draw steps an
// unwatched playback draws.
class UnwatchedReach : public FrameHash
{
protected:
    void SetUp() override
    {
        ::unsetenv("PAVO_FRAME_HASHES");
        FrameHash::SetUp();
        app->mPlaying = true;
        app->mHeadlessCloseSent = true;
    }

    // Starts the run afresh: update 0 on the screen, an empty accumulator.
    void Restart(bool unwatched, std::vector<int32_t> taken, bool handedOver)
    {
        app->mDrawOnlyTakenFrames = unwatched;
        app->mDemoTakenUpdates = std::move(taken);
        app->mLoadingHandedOver = handedOver;
        app->mUpdateCount = 0;
        app->mPhaseSteps = 0;
        app->mLoopState = 1;
        widget.mUpdates = 0;
        widget.Invalidate();
        app->mWidgetManager->DrawScreen();
        widget.mDraws = 0;
        app->ResetFrameTiming();
    }

    uint64_t ScreenHash()
    {
        uint64_t hash = 0;
        EXPECT_TRUE(HashScreenSurface(*dynamic_cast<DDImage*>(app->mWidgetManager->mScreenImage), hash));
        return hash;
    }

    // Runs the loop until update `last`, the clock moving by `ms` whenever the loop would sleep,
    // and returns for every update the screen at the input step right after it: the frame a
    // screenshot the demo takes at that update sees.
    std::map<int32_t, uint64_t> SeenByInput(int32_t last, DWORD ms)
    {
        std::map<int32_t, uint64_t> seen;
        while (app->mUpdateCount < last) {
            PavoClockAdvance(ms);
            for (int step = 0; step < 1000; ++step) {
                if (app->mLoopState == 3 || app->mLoopState == 0) {
                    app->mLoopState = 1;
                    if (!seen.count(app->mUpdateCount)) {
                        seen[app->mUpdateCount] = ScreenHash();
                        drawsSeen[app->mUpdateCount] = widget.mDraws;
                    }
                }
                if (!app->Process(false))
                    break;
            }
        }
        return seen;
    }
    // The widget's draws so far at each update's input step, of the last SeenByInput.
    std::map<int32_t, int> drawsSeen;
};

} // namespace

// A frame the demo takes at update T is seen by T's input, after the last draw step before it. The
// next draw step comes at most one phase later: ceil(speed x 10) updates once loading is handed
// over, the accumulator's twenty before, and a playback's phase also ends right after every tenth
// update, drawing its frame before that update's input. Every taken update in reach sees what a
// watched playback shows; a draw step further than one phase from the next frame taken draws
// nothing.
TEST_F(UnwatchedReach, TheDrawStepsWithinOnePhaseOfAFrameTakenDrawAndNoOthers)
{
    struct Case
    {
        bool handedOver;
        double speed;
        // Updates between the draw steps: the phase, at most ten.
        int32_t step;
    };
    // At a third of the speed phases (about 3 updates) end short of the next tenth update, so the
    // look-ahead's own reach decides which draw step a frame taken needs.
    for (const Case c : {Case{true, 1.0, 10}, Case{false, 1.0, 10}, Case{true, 0.5, 5}, Case{true, 0.3, 3}}) {
        SCOPED_TRACE(std::string(c.handedOver ? "loading handed over" : "loading not handed over") + ", speed " +
                     std::to_string(c.speed));
        app->mSpeedFactor = c.speed;
        // Whole phases: the clock moves by the accumulator's cap of 200 ms at each sleep, at least
        // two phases' worth.
        constexpr DWORD ms = 200;
        Restart(false, {}, c.handedOver);
        const auto watched = SeenByInput(50, ms);
        for (int32_t taken = 11; taken <= 40; ++taken) {
            // Update T's input sees the draw step at or before T - 1 rounded down to a phase, or T's
            // own for every tenth update. Phases run whole from each tenth update at speeds of a
            // half and more; at a third the clock's steps make them three or four updates long, so
            // there the phase is read off the watched frames.
            int32_t drawn = taken;
            if (taken % 10 != 0) {
                int32_t changed = taken;
                while (watched.at(changed) == watched.at(changed - 1))
                    --changed;
                drawn = changed % 10 == 0 ? changed : changed - 1;
                if (c.step >= 5)
                    ASSERT_EQ(drawn, (taken - 1) / c.step * c.step) << taken;
            } else {
                ASSERT_NE(watched.at(taken), watched.at(taken - 1)) << taken;
            }
            Restart(true, {taken}, c.handedOver);
            const auto seen = SeenByInput(taken, ms);
            EXPECT_EQ(seen.at(taken), watched.at(taken)) << "the frame taken at update " << taken;
            // Unhashed, only the draw steps whose next phase could still reach the frame taken drew:
            // a phase of ceil(speed x 10) updates once loading is handed over (twenty before),
            // ending at the next tenth update at the latest; a tenth update's step is seen from
            // that update's own input on. Where phases are regular that is the last draw step before
            // it alone; where the clock cut one short, the step before it could not know and drew too.
            const int32_t reach = c.handedOver ? static_cast<int32_t>(std::ceil(c.speed * 10.0)) : 20;
            int32_t expected = 0;
            for (int32_t u = 10; u <= taken; ++u) {
                if (u % 10 == 0) {
                    expected += taken - u <= std::min(reach, 9) ? 1 : 0;
                    continue;
                }
                const int32_t step = u - 1; // the draw step that u's input is the first to see
                if (watched.at(u) != watched.at(u - 1) && taken - step <= reach && taken <= (step / 10 + 1) * 10 - 1)
                    ++expected;
            }
            EXPECT_EQ(drawsSeen.at(taken), expected) << "draws before the frame taken at update " << taken;
        }
    }
}

namespace {

// Fades in by a step at every frame drawn, as the hidden-object find list's rows do.
class DrawFadeWidget : public Widget
{
public:
    void Update() override { Invalidate(); }
    void Draw(Graphics& g) override
    {
        if (mAlpha < 255)
            mAlpha = std::min(mAlpha + 15, 255);
        g.mColor = Color(40, 80, 120, mAlpha);
        g.FillRectangle(0, 0, mWidth, mHeight);
    }
    int mAlpha = 0;
};

} // namespace

// A widget whose draws step its state says so, and an unwatched playback then draws those steps:
// after any run of phases it stands where a watched playback leaves it, frame hashes and all.
TEST_F(UnwatchedReach, DrawStepsThatChangeTheWidgetsDrawUnwatchedToo)
{
    DrawFadeWidget fade;
    fade.SetBounds(10, 10, 40, 40);
    app->mWidgetManager->AddChild(&fade);
    app->drawStepsState = [&] { return fade.mAlpha < 255; };
    std::map<int32_t, int> alphaAt[2];
    for (bool unwatched : {false, true}) {
        fade.mAlpha = 0;
        Restart(unwatched, {}, true);
        // Phases of three or four updates, each ending in a draw step.
        for (int phase = 0; phase < 30; ++phase) {
            RunPhase();
            alphaAt[unwatched][app->mUpdateCount] = fade.mAlpha;
        }
    }
    app->mWidgetManager->RemoveChild(&fade);
    EXPECT_EQ(alphaAt[1], alphaAt[0]);
    EXPECT_EQ(alphaAt[0].rbegin()->second, 255);
}

namespace {

// The fading widget, noting its state at every update.
class FadeNotingWidget : public DrawFadeWidget
{
public:
    void Update() override
    {
        DrawFadeWidget::Update();
        alphaAt.push_back(mAlpha);
    }
    std::vector<int> alphaAt;
};

} // namespace

// A demo's F11 shots and the state it leaves do not depend on whether frames are hashed or drawn
// at all. Phases of ten and five updates: without the same phase ends a hashed update makes, the
// draw steps would fall on other updates (44 would see update 35's frame rather than 40's). Update
// 70 is taken and nothing after it: its frame is drawn for it at the end of its own phase, before
// its input. At the demo's 60 Hz the loop also runs fractional steps (100 updates a second on 60
// steps): a tenth update's frame is then drawn at the input before the next one, and the phase ends
// after that, before the input of its last update (11, 21, ...), with or without hashes.
TEST_F(UnwatchedReach, DemoShotsAreTheSameWithAndWithoutHashesOrDraws)
{
    FadeNotingWidget fade;
    fade.SetBounds(10, 10, 40, 40);
    app->mWidgetManager->AddChild(&fade);
    app->drawStepsState = [&] { return fade.mAlpha < 255; };
    const std::vector<int32_t> taken = {7, 11, 21, 23, 27, 31, 41, 44, 51, 58, 61, 63, 70};
    struct Run
    {
        std::map<int32_t, uint64_t> shots;
        std::vector<int> alpha;
        std::string hashes;
    };
    for (int32_t refresh : {0, 60}) {
        // The recorded display (windowed, its refresh rate), then F11 at the updates taken.
        Buffer stream;
        DemoCommand display;
        display.mId = DEMO_DISPLAY;
        display.mA = 1;
        display.mB = refresh;
        WriteDemoCommandHeader(stream, 0, 0, false, DEMO_DISPLAY);
        WriteDemoCommandPayload(stream, display);
        int32_t last = 0;
        for (int32_t update : taken) {
            DemoCommand key;
            key.mId = DEMO_KEY_DOWN;
            key.mA = VK_F11;
            WriteDemoCommandHeader(stream, last, update, false, DEMO_KEY_DOWN);
            WriteDemoCommandPayload(stream, key);
            last = update;
        }
        DemoFileContents contents;
        contents.mTotalUpdates = 1000;
        contents.mCommands.assign(stream.Bytes(), stream.Bytes() + stream.ByteSize());
        const std::vector<uint8_t> bytes = BuildDemoFile(contents);
        scratch.Write("shots.dmo", std::string(bytes.begin(), bytes.end()));

        std::map<std::pair<bool, bool>, Run> runs;
        for (bool hashed : {false, true}) {
            for (bool unwatched : {false, true}) {
                SCOPED_TRACE(std::string(hashed ? "hashed" : "no hashes") + (unwatched ? ", unwatched" : ", every frame") +
                             ", refresh " + std::to_string(refresh));
                const std::string file = "hashes" + std::to_string(refresh) + (unwatched ? "u" : "w") + ".txt";
                PavoTest::ScopedEnv env{"PAVO_FRAME_HASHES", hashed ? (scratch.Root() + "/" + file).c_str() : nullptr};
                Run& run = runs[{hashed, unwatched}];
                app->onShot = [&] { run.shots[app->mUpdateCount] = ScreenHash(); };
                app->mDemoFileName = scratch.Root() + "/shots.dmo";
                std::string error;
                ASSERT_TRUE(app->ReadDemoFile(error)) << error;
                ASSERT_EQ(app->mDemoTakenUpdates, taken);
                app->mDeveloperMode = true;
                app->mRefreshPaced = true;
                app->mFractionAccumulator = 0.0;
                app->mFrameHashPending = 0;
                app->mFrameHashDrawDue = false;
                app->mUpdatedSinceDraw = false;
                // Five draws to go: the later frames taken are drawn for themselves alone.
                fade.mAlpha = 180;
                fade.alphaAt.clear();
                Restart(unwatched, app->mDemoTakenUpdates, true);
                // 150 ms at each sleep: phases of ten and five updates.
                for (int sleeps = 0; sleeps < 100 && run.shots.size() < taken.size(); ++sleeps) {
                    PavoClockAdvance(150);
                    for (int step = 0; step < 1000; ++step) {
                        // The loop's input step: the demo's commands of the update just run.
                        if (app->mLoopState == 3 || app->mLoopState == 0) {
                            app->mLoopState = 1;
                            app->PlayDemoCommands();
                        }
                        if (!app->Process(false))
                            break;
                    }
                }
                app->onShot = nullptr;
                ASSERT_EQ(app->mRefreshRate, refresh);
                ASSERT_EQ(run.shots.size(), taken.size());
                run.alpha = fade.alphaAt;
                run.alpha.resize(std::min<size_t>(run.alpha.size(), 70));
                if (hashed) {
                    run.hashes = scratch.Read(file);
                    EXPECT_FALSE(run.hashes.empty());
                }
            }
        }
        const Run& reference = runs.at({false, false});
        for (const auto& [mode, run] : runs) {
            SCOPED_TRACE(std::string(mode.first ? "hashed" : "no hashes") + (mode.second ? ", unwatched" : ", every frame") +
                         ", refresh " + std::to_string(refresh));
            for (int32_t update : taken)
                EXPECT_EQ(run.shots.at(update), reference.shots.at(update)) << "the shot at update " << update;
            EXPECT_EQ(run.alpha, reference.alpha);
        }
        EXPECT_EQ(runs.at({true, true}).hashes, runs.at({true, false}).hashes);
        // The shots are of their own phases' draw steps: 23 sees another frame than 7, 70 its own.
        EXPECT_NE(reference.shots.at(23), reference.shots.at(7));
        EXPECT_NE(reference.shots.at(70), reference.shots.at(63));
    }
    app->mWidgetManager->RemoveChild(&fade);
}

// The time left that a playback shows is redrawn at most once a second of draw steps; unwatched, the
// draw steps still step it, so the last frame shows what a watched playback shows last.
TEST_F(UnwatchedReach, TheTimeLeftShowsWhatAWatchedPlaybackShows)
{
    // About 4.3 s left at the redraw a second in, 3.9 s at the end.
    app->mDemoTotalUpdates = 530;
    uint64_t last[2] = {0, 0};
    for (bool unwatched : {true, false}) {
        Restart(unwatched, {}, true);
        app->mOverlays.Release();
        app->mOverlays.mDemoTickValid = false;
        app->presented.clear();
        // 1.4 s: the time left is redrawn at the first draw step and a second later, not at the end.
        for (int phase = 0; phase < 40; ++phase)
            RunPhase();
        app->PresentOwedFrame();
        ASSERT_FALSE(app->presented.empty());
        last[unwatched] = app->presented.back().second;
    }
    EXPECT_EQ(last[1], last[0]);
}
