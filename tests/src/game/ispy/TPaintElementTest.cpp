/*
 * Tests how TPaintElement animates its frames in each mode, including pauses, and how it handles
 * bad periods, reads layer and pic.ini lines, writes them back, and handles positions, tweens,
 * particle effects, depth sorting and its queued frame images. Each test builds an ElementFiles
 * from layers text and optional pic.ini text, makes an element by name, drives it with Update or
 * messages, and checks its fields. The pic.ini value reads as names, period, mode, pause.
 * Constructing an element queues its frames in the shared PendingFrameImages list, so the fixture
 * empties that list after every test.
 */
#include "HogPictureSupport.h"

#include "framework/particles/EmitterFile.h"
#include "framework/particles/Particles2.h"
#include "platform/magic/Magic.h"
#include "platform/win32/WinRand.h"

#include <cmath>

using namespace HogTest;
using Pavo::TPaintElement;

namespace {

class PaintElementTest : public HogFixture
{
protected:
    void TearDown() override
    {
        // Elements queue their frames in this shared list when built, so clearing it here keeps
        // one test's frames out of the next test's counts.
        Pavo::PendingFrameImages().clear();
        HogFixture::TearDown();
    }
};

// An element of `frames` layers named lamp/1 ... with the given pic.ini line.
std::unique_ptr<TPaintElement> Animated(ElementFiles& files)
{
    // Each call builds a fresh element, so every case in a table starts from a zeroed clock rather
    // than from the previous case's time.
    return files.Make("lamp");
}

// There is no bare "lamp" line, so Layers(3) gives exactly three frames: lamp/1, lamp/2 and
// lamp/3, each at 0,0 with alpha 255 and depth 1.
std::string Layers(int frames)
{
    std::string text;
    for (int i = 1; i <= frames; ++i)
        text += "lamp/" + std::to_string(i) + "=0 0 0 0 0 255 1\n";
    return text;
}

// Applies the whole time in one Update, unlike the stepped loop in the first test, so a large time
// must be wrapped in a single tick.
int FrameAfter(ElementFiles& files, float time)
{
    auto element = Animated(files);
    element->Update(time);
    return FrameIndex(*element);
}

} // namespace

// Mode 0 with a period of 1.5 and three frames gives each frame 0.5 seconds; 2.0 wraps to 0.5 and
// shows frame 1, and 4.6 wraps to about 0.1 and shows frame 0.
TEST_F(PaintElementTest, LoopShowsEachFrameForItsShareOfThePeriod)
{
    ElementFiles files(Layers(3), "lamp=,1.50,0,1.00\n");
    const struct
    {
        float time;
        int frame;
    } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.99f, 1}, {1.0f, 2}, {1.49f, 2}, {1.5f, 0}, {2.0f, 1}, {4.6f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FrameAfter(files, c.time), c.frame) << "time " << c.time;

    // Small steps accumulate the same way.
    auto element = Animated(files);
    std::vector<int> seen;
    // Fifteen steps of 0.1 reach frame 1 on the fifth step, frame 2 on the tenth, and wrap to
    // frame 0 on the fifteenth, matching the single-step table.
    for (int step = 0; step < 15; ++step) {
        element->Update(0.1f);
        seen.push_back(FrameIndex(*element));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0}));
}

// Mode 1 with four frames and a period of 1 runs forward during the first second and back during
// the second, then starts forward again, so 2.3 shows the same frame as 0.3.
TEST_F(PaintElementTest, BackAndForthRunsForwardThenBackClampedAtItsLimits)
{
    ElementFiles files(Layers(4), "lamp=,1.00,1,1.00\n");
    const struct
    {
        float time;
        int frame;
    } cases[] = {
        {0.0f, 0}, {0.3f, 1}, {0.5f, 2}, {0.99f, 3},
        // Exactly the period: the backward formula gives one past the last frame.
        {1.0f, 3}, {1.2f, 3}, {1.25f, 3}, {1.3f, 2}, {1.5f, 2}, {1.6f, 1}, {1.75f, 1}, {1.8f, 0}, {1.99f, 0},
        {2.0f, 0}, {2.3f, 1},
        // One step to three periods or beyond is reduced once only: the frame stays in range.
        {3.5f, 2}, {4.5f, 0}, {9.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FrameAfter(files, c.time), c.frame) << "time " << c.time;
}

// Mode 2 starts paused, with no frame drawn, for the first pause of exactly 4 seconds. It then
// runs one period and pauses again for a drawn length.
TEST_F(PaintElementTest, PausesWaitTheFirstPauseExactlyThenADrawnLength)
{
    ElementFiles files(Layers(2), "lamp=,1.00,2,4.00\n");
    for (unsigned seed : {1u, 2u, 7u, 99u, 1234u, 31337u}) {
        auto element = Animated(files);
        EXPECT_EQ(element->mPausePhase, 2);
        element->Update(3.99f);
        EXPECT_EQ(element->mPausePhase, 2);
        EXPECT_EQ(element->mCurrent, nullptr);
        element->Update(0.01f);
        ASSERT_EQ(element->mPausePhase, 1);
        EXPECT_EQ(element->mTime, 0.0f);
        element->Update(0.5f);
        EXPECT_EQ(FrameIndex(*element), 1);

        // The same seed is set before the test's draw and before the update, so the expected time
        // below uses the value the element draws.
        pavo_srand(seed);
        const int r = pavo_rand() % 100;
        pavo_srand(seed);
        element->Update(0.5f);
        EXPECT_EQ(element->mPausePhase, 2);
        EXPECT_EQ(FrameIndex(*element), 0);
        // The clock restarts below zero or above it: r = 0 gives -1.0, a wait of 5.0 or 1.25
        // pauses, and r = 99 gives 0.98, a wait of 3.02 or 0.755 pauses.
        EXPECT_FLOAT_EQ(element->mTime, static_cast<float>((r * 0.5 / 100.0 - 0.25) * 4.0));
        // The wait until the next run: 0.755 to 1.25 pauses.
        const float wait = 4.0f - element->mTime;
        EXPECT_GE(wait, 0.755f * 4.0f - 1e-5f);
        EXPECT_LE(wait, 1.25f * 4.0f + 1e-5f);
    }
}

// In mode 4 the clock wraps by the period, so 5.0 becomes 1.0, while the frame set by ResetFrame
// stays the same.
TEST_F(PaintElementTest, MovingModeWrapsTheClockAndKeepsTheFrame)
{
    ElementFiles files(Layers(3), "lamp=,2.00,4,3.00\n");
    auto element = Animated(files);
    element->ResetFrame();
    element->Update(5.0f);
    EXPECT_FLOAT_EQ(element->mTime, 1.0f);
    EXPECT_EQ(FrameIndex(*element), 0);

    ElementFiles other(Layers(3), "lamp=,1.00,3,1.00\n");
    auto still = Animated(other);
    // In mode 3 nothing is drawn and the clock is never wrapped, so it simply holds the 2.5 given.
    still->Update(2.5f);
    EXPECT_EQ(still->mCurrent, nullptr);
    EXPECT_FLOAT_EQ(still->mTime, 2.5f);
}

TEST_F(PaintElementTest, BadPeriodRunsAsOneSecondAndIsWrittenBackAsRead)
{
    // Zero, negative, NaN and infinite periods each log one line about the period and fall back to
    // 1.0.
    for (const char* period : {"0", "-2.5", "nan", "inf"}) {
        mLog.clear();
        ElementFiles files(Layers(2), std::string("lamp=,") + period + ",0,1.00\n");
        auto element = Animated(files);
        EXPECT_EQ(element->mPeriod, 1.0f) << period;
        EXPECT_EQ(LogCount("period"), 1) << period;
        // With the fallback period of 1.0 and two frames, 1.5 wraps to 0.5, which is the start of
        // frame 1.
        element->Update(1.5f);
        EXPECT_EQ(FrameIndex(*element), 1) << period;
    }
    ElementFiles files(Layers(1), "lamp=,-2.5,0,1.00\n");
    auto element = Animated(files);
    // The element runs with 1.0, but the saved line keeps the -2.5 it read, printed with two
    // decimals.
    EXPECT_EQ(SavedLine(*element), ",-2.50,0,1.00");

    // A tiny period still ends every tick.
    ElementFiles tiny(Layers(2), "lamp=,0.0000000001,0,1.00\n");
    auto fast = Animated(tiny);
    fast->Update(1000.0f);
    EXPECT_LT(fast->mTime, 1e-9f);
}

// In this file the element takes its depth and alpha from the last frame that parsed: lamp/1 gives
// depth 5 and alpha 64, hence 0x40FFFFFF. The "lampshade" line is not a frame of lamp.
TEST_F(PaintElementTest, ConstructionReadsPlacementColourDepthAndPicLine)
{
    ElementFiles files("lamp=10 20 0 0 0 128 3\n"
                       "lamp/1=30 40 0 0 0 64 5\n"
                       "lampshade=1 1 0 0 0 255 9\n"
                       "lamp/2=7\n",
                       "lamp=key/oldkey//,1.50,2,1.50\n");
    auto element = files.Make("lamp");
    ASSERT_EQ(element->mFrames.size(), 3u);
    EXPECT_EQ(element->mFrames[0].mPath, "data/hog/p/lamp");
    EXPECT_EQ(element->mFrames[2].mPath, "data/hog/p/lamp/2");
    // Placement adds half a pixel, so the layer x of 10 becomes 10.5.
    EXPECT_FLOAT_EQ(element->mFrames[0].mSprite->mX, 10.5f);
    EXPECT_FLOAT_EQ(element->mFrames[0].mSprite->mY, 20.5f);
    // A value too short for seven numbers: placed at 0, alpha and depth of the frame before.
    EXPECT_FLOAT_EQ(element->mFrames[2].mSprite->mX, 0.5f);
    EXPECT_EQ(element->mDepth, 5);
    EXPECT_EQ(element->mColour, 0x40FFFFFFu);
    // The names "key/oldkey//" split on slashes, and the empty pieces are dropped.
    EXPECT_EQ(element->mNames, (std::vector<std::string>{"key", "oldkey"}));
    EXPECT_FLOAT_EQ(element->mPeriod, 1.5f);
    EXPECT_EQ(element->mMode, 2);
    // Pause is read as an integer.
    EXPECT_EQ(element->mPause, 1.0f);
    EXPECT_EQ(element->mPausePhase, 2);
    EXPECT_EQ(Pavo::PendingFrameImages().size(), 3u);
    EXPECT_EQ(element->mIds, (std::vector<int>{0}));

    // With no pic.ini line, the element gets opaque white, period 1, mode 0 and pause 1. The depth
    // of 0 comes from the short layer value.
    ElementFiles shortFirst("solo=5 6\n");
    auto solo = shortFirst.Make("solo");
    EXPECT_EQ(solo->mColour, 0xFFFFFFFFu);
    EXPECT_EQ(solo->mDepth, 0);
    EXPECT_EQ(solo->mNames.size(), 0u);
    EXPECT_EQ(solo->mPeriod, 1.0f);
    EXPECT_EQ(solo->mMode, 0);
    EXPECT_EQ(solo->mPause, 1.0f);
}

TEST_F(PaintElementTest, PositionFrameResetAndTweenMaps)
{
    ElementFiles files("key=12 34 0 0 0 255 1\nkey/shadow=2 3 0 0 0 255 1\n");
    auto element = files.Make("key");
    // Before ResetFrame no frame is current and the position reads 0. After it, the position is
    // the first frame's whole-pixel placement without the half-pixel offset.
    EXPECT_EQ(element->GetPosition().mX, 0);
    element->mHighlight = 0xFF00FF00u;
    element->mScale = 3.0f;
    element->ResetFrame();
    EXPECT_EQ(element->mCurrent, element->mFrames[0].mSprite);
    EXPECT_EQ(element->mHighlight, 0u);
    EXPECT_EQ(element->mScale, 1.0f);
    EXPECT_EQ(element->GetPosition().mX, 12);
    EXPECT_EQ(element->GetPosition().mY, 34);

    // Each tween index stores its latest value and a done flag. The value callback leaves the flag
    // clear, and the finish callback sets it.
    element->OnTransformValue(nullptr, 0.25f, 0);
    EXPECT_EQ(element->mTweenValues[0], 0.25f);
    EXPECT_FALSE(element->mTweenDone[0]);
    element->OnTransformFinished(nullptr, 0);
    EXPECT_TRUE(element->mTweenDone[0]);

    // The frame tick reaches the element through the bus.
    Pavo::TMessenger board;
    // The tick is sent on a messenger made here, and the element's clock moves by the 0.75 it
    // carries.
    Pavo::TMessageData tick;
    tick.mDt = 0.75f;
    board.Send(Pavo::kMsgTick, &tick);
    EXPECT_FLOAT_EQ(element->mTime, 0.75f);
}

TEST_F(PaintElementTest, SaveToIniWritesNamesAndNumbers)
{
    ElementFiles files("trash/key=0 0 0 0 0 255 1\n", "trash/key=key/oldkey,1.5,2,3\n");
    auto element = files.Make("trash/key");
    // Numbers are written with two decimals, so a pause of 3 is saved as 3.00.
    EXPECT_EQ(SavedLine(*element), "key/oldkey,1.50,2,3.00");

    ElementFiles bare("trash/cup=0 0 0 0 0 255 1\n");
    auto cup = bare.Make("trash/cup");
    // An element with no pic.ini line saves the default period, mode and pause.
    EXPECT_EQ(SavedLine(*cup), ",1.00,0,1.00");
}

TEST_F(PaintElementTest, EffectsByNameAndByLayer)
{
    // Writes a one-emitter particle file named flame for the effects to find, and removes it at
    // the end.
    std::ofstream("res/hog_test.ptc", std::ios::binary) << "PTC1\n"
                                                           "emitter flame\n"
                                                           "  length 5\n"
                                                           "  type g\n"
                                                           "    rate 20\n"
                                                           "    life 0.3 0.3\n"
                                                           "    texture disc 8 FFFFFF\n"
                                                           "  end\n"
                                                           "end\n";
    Pavo::OpenParticleFiles();
    {
        const struct
        {
            const char* name;
            const char* layers;
            const char* pic;
            bool isEffect;
            bool hasEffect;
            double rewoundMs;
        } cases[] = {
            {"candle", "candle=0 0 0 0 0 255 1\ncandle/flame1_effect=10 20 0 0 0 255 1\n", "candle=,2.50,0,1.00\n",
             true, true, 1500.0},
            {"candle", "candle/flame1_effect=10 20 0 0 0 255 1\n", "candle=,1.00,0,1.00\n", true, true, 0.0},
            {"a_fx", "a_fx=0 0 0 0 0 255 1\n", "", true, false, 0.0},
            {"_fx", "_fx=0 0 0 0 0 255 1\n", "", false, false, 0.0},
            // Too short to hold an effect name.
            {"x_effect", "x_effect=0 0 0 0 0 255 1\n", "", false, false, 0.0},
        };
        for (const auto& c : cases) {
            ElementFiles files(c.layers, c.pic);
            auto element = files.Make(c.name);
            // A layer ending in "_effect" attaches an emitter, while a name ending in "_fx" only
            // marks the element as an effect. A bare "_fx" is neither.
            EXPECT_EQ(element->mIsEffect, c.isEffect) << c.name;
            ASSERT_EQ(element->mEffect != nullptr, c.hasEffect) << c.name;
            if (!c.hasEffect)
                continue;
            auto* effect = dynamic_cast<Pavo::Particles2*>(element->mEffect);
            ASSERT_NE(effect, nullptr);
            ASSERT_NE(effect->GetEmitter(), 0) << "the effect is named flame";
            // The effect sits at the effect layer's placement plus the half-pixel offset, just as
            // sprites do.
            EXPECT_FLOAT_EQ(effect->GetPosition().mX, 10.5f);
            EXPECT_FLOAT_EQ(effect->GetPosition().mY, 20.5f);
            // The emitter's position is read in milliseconds and must be within 1 ms: 1500 with a
            // period of 2.5, and 0 with a period of 1.0.
            EXPECT_NEAR(Magic_GetPosition(effect->GetEmitter()), c.rewoundMs, 1.0) << c.pic;
            // The effect layer is still a frame.
            EXPECT_EQ(element->mFrames.back().mPath, "data/hog/p/candle/flame1_effect");
        }
    }
    // Closed before the file is removed, so later tests load no leftover emitter.
    Pavo::ShutdownParticleFiles();
    std::filesystem::remove("res/hog_test.ptc");
}

TEST_F(PaintElementTest, DepthSortIsStableAscending)
{
    ElementFiles files("a=0 0 0 0 0 255 3\nb=0 0 0 0 0 255 1\nc=0 0 0 0 0 255 2\nd=0 0 0 0 0 255 1\n"
                       "e=0 0 0 0 0 255 -4\nf=0 0 0 0 0 255 1\n");
    std::vector<std::unique_ptr<TPaintElement>> owned;
    std::vector<TPaintElement*> list;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        owned.push_back(files.Make(name));
        list.push_back(owned.back().get());
    }
    // Depths are 3, 1, 2, 1, -4 and 1. The sort puts e (-4) first and keeps b, d and f in their
    // input order at depth 1.
    Pavo::SortPaintElementsByDepth(list);
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"e", "b", "d", "f", "c", "a"}));
    // A one-element list must come back unchanged in size.
    std::vector<TPaintElement*> one{owned[0].get()};
    Pavo::SortPaintElementsByDepth(one);
    EXPECT_EQ(one.size(), 1u);
}

TEST_F(PaintElementTest, DestroyedElementLeavesNoPendingFrame)
{
    ElementFiles files("a=0 0 0 0 0 255 1\na/2=0 0 0 0 0 255 1\nb=0 0 0 0 0 255 1\n");
    auto a = files.Make("a");
    auto b = files.Make("b");
    ASSERT_EQ(Pavo::PendingFrameImages().size(), 3u);
    // Destroying a removes both of its queued frames, a and a/2, leaving only b's first frame in
    // the queue.
    a.reset();
    ASSERT_EQ(Pavo::PendingFrameImages().size(), 1u);
    EXPECT_EQ(Pavo::PendingFrameImages().front().mSprite, b->mFrames[0].mSprite);
}
