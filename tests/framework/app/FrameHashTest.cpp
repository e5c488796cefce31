// PAVO_FRAME_HASHES on the manual clock: the hash written for every tenth update is the hash of
// the frame the loop itself drew for it (no extra draw), and an update with no draw of its own
// before the next one still gets the hash of its own frame, never of an older surface.
#include "AppTestSupport.h"

#include "support/ScopedEnv.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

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
    std::vector<std::pair<int32_t, uint64_t>> presented;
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
