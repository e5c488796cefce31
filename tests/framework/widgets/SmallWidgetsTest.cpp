// The cursor widget, the dark backdrop, the fader and the image widget in a real manager: the
// pulse, the drawn cursor and its offset, the backdrop's fade, alpha and one-shot callback, the
// fader's 41-update halves, and the image widget's size and drawing.
#include "ButtonTestSupport.h"
#include "WidgetTestSupport.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/CursorWidget.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/FaderBoard.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/TImageWidget.h"
#include "framework/widgets/UiColors.h"

#include <algorithm>

using namespace Pavo;
using namespace ButtonTest;

namespace {

constexpr uint32_t kSmallWidgetsBackground = 0xFF7090B0u;

class SmallWidgets : public WidgetsFixture
{
protected:
    // Paints the expected screen off-screen: the same W x H size and background, then the given
    // calls. Comparing whole screens then checks a widget's drawing against direct Graphics calls.
    std::vector<uint32_t> Reference(const std::function<void(Graphics&)>& paint)
    {
        MemoryImage reference;
        reference.CreateBlank(W, H);
        Graphics g(&reference);
        g.mColor = Color(kSmallWidgetsBackground);
        g.FillRectangle(0, 0, W, H);
        paint(g);
        return PixelsOf(reference);
    }
};

// Counts the calls made through a delegate bound to Hit.
struct Counter
{
    void Hit() { ++mHits; }
    int mHits = 0;
};

// The resource image the backdrop draws, for the length of a test.
class DarkBackImageScope
{
public:
    // Keeps the global image pointer it replaces and puts the given one in its place.
    explicit DarkBackImageScope(Image* image) : mSaved(IMAGE_DARK_BACK) { IMAGE_DARK_BACK = image; }
    // Restores on leaving scope, even if the test changed the pointer itself, so later tests see
    // the image they had.
    ~DarkBackImageScope() { IMAGE_DARK_BACK = mSaved; }

private:
    Image* mSaved;
};

} // namespace

TEST(UiColors, ToolTipColours)
{
    EXPECT_EQ(ToolTipLight, Color(255, 243, 152, 255));
    EXPECT_EQ(ToolTipDark, Color(43, 14, 0, 255));
}

TEST_F(SmallWidgets, TheCursorPulsesBetweenFullSizeAndItsTopScale)
{
    auto image = SolidImage(6, 4, 0xFFFFFFFFu);
    CursorWidget cursor;
    // A new cursor has 1 x 1 bounds, though its picture is drawn beyond them.
    EXPECT_EQ(cursor.GetBounds(), Rect(0, 0, 1, 1));
    // Making it the manager's top widget lets UpdateFrame drive it.
    mManager.mTopWidget = &cursor;
    cursor.mCursorImage = image.get();
    cursor.mPulsing = true;
    cursor.mMaxPulseScale = 1.5f;
    std::vector<float> scales;
    for (int i = 0; i < 100; ++i) {
        // Cleared before each frame, so the check below sees that the frame itself marked it.
        cursor.mDirty = false;
        mManager.UpdateFrame();
        EXPECT_TRUE(cursor.mDirty); // redrawn every frame
        scales.push_back(cursor.mCursorScale);
    }
    // The phase advances by 0.02 per frame, so 100 frames give 2.0, one full pulse.
    EXPECT_NEAR(cursor.mPulsePhase, 2.0f, 1e-4);
    // The expected scale is 1.25 + 0.25 * sin(phase * PI), the midpoint and half-span of the range
    // 1 ... 1.5.
    EXPECT_NEAR(scales[0], 1.25f + 0.25f * std::sin(0.02f * PI_F), 1e-6); // phase 0.02
    EXPECT_NEAR(scales[24], 1.5f, 1e-5);                                  // phase 0.5: the top
    EXPECT_NEAR(scales[74], 1.0f, 1e-5);                                  // phase 1.5: full size
    // Over the full pulse the scale never leaves 1 ... 1.5.
    EXPECT_NEAR(*std::max_element(scales.begin(), scales.end()), 1.5f, 1e-5);
    EXPECT_NEAR(*std::min_element(scales.begin(), scales.end()), 1.0f, 1e-5);

    // A top scale of 1 keeps the size; the alternate image or no image stops the pulse.
    cursor.mMaxPulseScale = 1.0f;
    mManager.UpdateFrame();
    EXPECT_EQ(cursor.mCursorScale, 1.0f);
    // The phase saved here must not move during the next two frames.
    const float phase = cursor.mPulsePhase;
    cursor.mMaxPulseScale = 1.5f;
    cursor.mUseAltImage = 1;
    mManager.UpdateFrame();
    cursor.mUseAltImage = 0;
    cursor.mCursorImage = nullptr;
    mManager.UpdateFrame();
    // Neither the alternate image nor a missing image advances the phase.
    EXPECT_EQ(cursor.mPulsePhase, phase);
    // Unset so the manager keeps no pointer to the local cursor after the test.
    mManager.mTopWidget = nullptr;
}

TEST_F(SmallWidgets, TheCursorIsDrawnAtTheMouseAndBesideItWithoutCustomCursors)
{
    // A red 6 x 4 image with one blue corner pixel, so a flipped or shifted drawing differs from
    // the reference.
    auto image = MagickImage("-size 6x4 xc:'#FF0000' -fill '#0000FF' -draw 'point 0,0'");
    ASSERT_NE(image, nullptr);
    auto alt = SolidImage(3, 3, 0xFF00FF00u);
    CursorWidget cursor;
    cursor.mCursorImage = image.get();
    cursor.mAltCursorImage = alt.get();
    mManager.mTopWidget = &cursor;
    Move(50, 40);

    struct Case
    {
        bool custom;
        float scale;
        int32_t useAlt;
    } cases[] = {{true, 1.0f, 0}, {false, 1.0f, 0}, {true, 2.0f, 0}, {false, 1.5f, 0}, {true, 1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("custom " + std::to_string(c.custom) + " scale " + std::to_string(c.scale));
        mHost.SetCustomCursorsEnabled(c.custom);
        cursor.mCursorScale = c.scale;
        cursor.mUseAltImage = c.useAlt;
        mManager.UpdateFrame();
        DrawAll(kSmallWidgetsBackground);
        Image* shown = c.useAlt ? alt.get() : image.get();
        // The whole screen must equal a reference drawn with the same scale transform at x 50 or
        // 70, y 40.
        EXPECT_EQ(PixelsOf(mScreen), Reference([&](Graphics& g) {
                      DrawTransform transform;
                      transform.Scale(c.scale, c.scale);
                      g.DrawImagePartTransformed(shown, transform, Rect(0, 0, shown->mWidth, shown->mHeight),
                                                 c.custom ? 50.0f : 70.0f, 40.0f, true);
                  }));
    }
    // The picture sits at the mouse (or 20 pixels right of it), far outside the 1 x 1 bounds.
    mHost.SetCustomCursorsEnabled(true);
    cursor.mCursorScale = 1.0f;
    cursor.mUseAltImage = 0;
    // True for an opaque pixel whose green and blue are zero and whose red is above 0xF0.
    auto red = [&](int32_t x, int32_t y) {
        return (Pixel(x, y) & 0xFF00FFFFu) == 0xFF000000u && (Pixel(x, y) >> 16 & 0xFF) > 0xF0;
    };
    DrawAll(kSmallWidgetsBackground);
    EXPECT_TRUE(red(50, 40));
    EXPECT_EQ(Pixel(30, 40), kSmallWidgetsBackground);
    mHost.SetCustomCursorsEnabled(false);
    DrawAll(kSmallWidgetsBackground);
    EXPECT_TRUE(red(70, 40));
    EXPECT_EQ(Pixel(50, 40), kSmallWidgetsBackground);
    // Without an image nothing is drawn.
    cursor.mCursorImage = nullptr;
    DrawAll(kSmallWidgetsBackground);
    EXPECT_EQ(Pixel(70, 40), kSmallWidgetsBackground);
    // Unset so the manager keeps no pointer to the local cursor.
    mManager.mTopWidget = nullptr;
}

TEST_F(SmallWidgets, TheBackdropFadesInAndItsCallbackFiresOnceAfterTheFade)
{
    Counter counter;
    // The delegate is the close callback. The backdrop covers the whole screen from the start and
    // aims at full display.
    auto* back = Own(new DarkBack(Delegate<void()>(&counter, &Counter::Hit)));
    EXPECT_EQ(back->GetBounds(), Rect(0, 0, W, H));
    EXPECT_EQ(back->mTargetFraction, 1.0f);
    int updates = 0;
    // The cap of 100 stops the loop if the fade never ends.
    while (back->mShownFraction != back->mTargetFraction && updates < 100) {
        // Clicks during the fade do not fire the callback.
        Click(10, 10); // still fading: nothing
        mManager.UpdateFrame();
        ++updates;
    }
    EXPECT_EQ(updates, 34); // 33 steps of 0.03, then the last bit
    EXPECT_EQ(counter.mHits, 0);
    Click(10, 10);
    // The first left click after the fade fires the callback. The callback is then spent, so
    // further left and right clicks do nothing.
    EXPECT_EQ(counter.mHits, 1);
    Click(10, 10);
    Click(10, 10, CLICK_RIGHT);
    EXPECT_EQ(counter.mHits, 1);

    // The owner sets a new callback once its popup exists; an empty one is skipped.
    back->mCloseCallback.Bind(&counter, &Counter::Hit);
    // Once bound again, even a right click fires it, and it is spent again.
    Click(10, 10, CLICK_RIGHT);
    EXPECT_EQ(counter.mHits, 2);
    Click(10, 10);
    EXPECT_EQ(counter.mHits, 2);
}

TEST_F(SmallWidgets, TheBackdropDrawsItsImageAtHalfItsShownFraction)
{
    auto dark = SolidImage(W, H, 0xFF000000u);
    DarkBackImageScope scope(dark.get());
    auto* back = Own(new DarkBack());
    for (float fraction : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(fraction);
        back->mShownFraction = fraction;
        DrawAll(kSmallWidgetsBackground);
        // Truncation gives 127, 63 and 0 for the three fractions, from fraction * 0.5 * 255.
        const int32_t alpha = static_cast<int32_t>(fraction * 0.5f * 255.0f);
        EXPECT_EQ(PixelsOf(mScreen), Reference([&](Graphics& g) {
                      // Colorizing with white at that alpha draws the image itself at that
                      // transparency.
                      g.mColorizeImages = true;
                      g.mColor = Color(255, 255, 255, alpha);
                      g.DrawImageAt(dark.get(), 0, 0);
                  }));
    }
    back->mShownFraction = 1.0f;
    DrawAll(kSmallWidgetsBackground);
    EXPECT_NE(Pixel(5, 5), kSmallWidgetsBackground);
    EXPECT_NE(Pixel(5, 5), 0xFF000000u); // never fully black
    // No image (the display was lost when it loaded): nothing drawn, no error.
    IMAGE_DARK_BACK = nullptr;
    DrawAll(kSmallWidgetsBackground);
    EXPECT_EQ(Pixel(5, 5), kSmallWidgetsBackground);
}

TEST_F(SmallWidgets, AHiddenBackdropRemovesAndDeletesItselfOnlyWhenAsked)
{
    auto* kept = Own(new DarkBack());
    kept->mShownFraction = 0.1f;
    // Both fade out from 0.1, so three updates of 0.03 leave 0.01.
    kept->mTargetFraction = 0;
    // Added by hand rather than through Own, so the deferred-delete queue is what disposes of it.
    auto* leaving = new DarkBack();
    mManager.AddChild(leaving);
    leaving->mShownFraction = 0.1f;
    leaving->mTargetFraction = 0;
    leaving->mRemoveWhenHidden = true;
    for (int i = 0; i < 3; ++i)
        mManager.UpdateFrame();
    EXPECT_EQ(leaving->mParent, &mManager); // 0.01 left: not hidden yet
    // The fourth update reaches 0. The backdrop with mRemoveWhenHidden detaches and queues itself
    // once; the other stays attached.
    mManager.UpdateFrame();
    EXPECT_EQ(kept->mParent, &mManager);
    EXPECT_EQ(leaving->mParent, nullptr);
    EXPECT_EQ(mHost.GetDeferredDeletes(), (std::vector<WidgetContainer*>{leaving}));
    mHost.SweepDeferredDeletes(); // ASan checks that it goes once
    EXPECT_TRUE(mHost.GetDeferredDeletes().empty());
    // Only the kept backdrop remains.
    EXPECT_EQ(mManager.mChildren.size(), 1u);
}

TEST_F(SmallWidgets, RemoveFromParentAndDeleteQueuesTheWidget)
{
    auto* child = new Widget();
    mManager.AddChild(child);
    RemoveFromParentAndDelete(child);
    EXPECT_FALSE(mManager.HasChild(child));
    auto* loose = new Widget();
    // A widget with no parent is queued all the same.
    RemoveFromParentAndDelete(loose);
    RemoveFromParentAndDelete(loose); // queued once
    RemoveFromParentAndDelete(nullptr);
    EXPECT_EQ(mHost.GetDeferredDeletes(), (std::vector<WidgetContainer*>{child, loose}));
    // The sweep frees both queued widgets.
    mHost.SweepDeferredDeletes();
}

TEST_F(SmallWidgets, EachHalfOfTheFadeTakes41Updates)
{
    Counter dark;
    Counter clear;
    auto* fader = Own(new FaderBoard());
    fader->SetBounds(20, 10, 60, 40);
    fader->mOnDark.Bind(&dark, &Counter::Hit);
    fader->mOnClear.Bind(&clear, &Counter::Hit);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Setting the state to darkening starts each round, and the loop stops at the update that
        // reports clear.
        fader->mFadeState = FADE_DARKENING;
        std::vector<int32_t> alphas;
        int darkAt = 0;
        int clearAt = 0;
        for (int update = 1; update <= 90 && !clearAt; ++update) {
            mManager.UpdateFrame();
            alphas.push_back(fader->mFadeAlpha);
            // The counts carry over between rounds, so this round's callback shows as a count of
            // round + 1.
            if (!darkAt && dark.mHits == round + 1)
                darkAt = update;
            if (!clearAt && clear.mHits == round + 1)
                clearAt = update;
        }
        EXPECT_EQ(darkAt, 41);
        EXPECT_EQ(clearAt, 82);
        // 40 steps of 0.01f stay just below 0.4f: still short of full black.
        EXPECT_EQ(alphas[39], 254);
        // Full black comes at update 41, the same update that reports dark; the clearing half then
        // takes the next 41.
        EXPECT_EQ(alphas[40], 255);
        // The alpha only rises through the first 41 values and only falls after them.
        EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.begin() + 41));
        EXPECT_TRUE(std::is_sorted(alphas.begin() + 41, alphas.end(), std::greater<>()));
        EXPECT_EQ(alphas.back(), 0);
        EXPECT_EQ(fader->mFadeState, FADE_IDLE);
        // The fade time returns to 0, so the second round repeats the same timing.
        EXPECT_EQ(fader->mFadeTime, 0.0f);
    }
    // Idle: nothing moves.
    mManager.UpdateFrame();
    EXPECT_EQ(fader->mFadeAlpha, 0);
    EXPECT_EQ(dark.mHits, 2);
    EXPECT_EQ(clear.mHits, 2);
}

TEST_F(SmallWidgets, TheFaderFillsItsAreaAndLetsTheMouseThrough)
{
    // The widget beneath logs into mOtherLog, kept apart from mLog.
    WidgetTest::EventLog& beneathLog = mOtherLog;
    auto* beneath = Own(new WidgetTest::RecordingWidget("beneath", &beneathLog));
    beneath->SetBounds(0, 0, W, H);
    // Filled with the screen background, so only the fader changes the picture.
    beneath->mFill = Color(kSmallWidgetsBackground);
    auto* fader = Own(new FaderBoard());
    fader->SetBounds(20, 10, 60, 40);
    DrawAll(kSmallWidgetsBackground);
    EXPECT_EQ(Pixel(30, 20), kSmallWidgetsBackground); // alpha 0 draws nothing
    fader->mFadeAlpha = 128;
    DrawAll(kSmallWidgetsBackground);
    // The screen must equal one black fill at alpha 128 over the fader's bounds, 20 ... 79 by 10
    // ... 49.
    EXPECT_EQ(PixelsOf(mScreen), Reference([&](Graphics& g) {
                  g.mColor = Color(0, 0, 0, 128);
                  g.FillRectangle(20, 10, 60, 40);
              }));
    // The top-left corner is darkened, while the pixel left of it and the one just past the
    // bottom-right corner are not.
    EXPECT_NE(Pixel(20, 10), kSmallWidgetsBackground);
    EXPECT_EQ(Pixel(19, 10), kSmallWidgetsBackground);
    EXPECT_EQ(Pixel(80, 49), kSmallWidgetsBackground);
    // The click passes through the fader: the widget beneath logs exactly one press at 30,20.
    Click(30, 20);
    EXPECT_EQ(std::count(beneathLog.begin(), beneathLog.end(), "down beneath 30,20 b0 n1"), 1);
}

TEST_F(SmallWidgets, TheImageWidgetKeepsItsImageSize)
{
    auto image = MagickImage("-size 7x5 xc:'#C08040'");
    ASSERT_NE(image, nullptr);
    auto* widget = Own(new TImageWidget(image.get()));
    // A new widget takes its size from the image.
    EXPECT_EQ(widget->GetBounds(), Rect(0, 0, 7, 5));
    widget->SetBounds(30, 40, 100, 100);
    // SetBounds keeps the position but not the requested size.
    EXPECT_EQ(widget->GetBounds(), Rect(30, 40, 7, 5));
    widget->SetBoundsRect(Rect(31, 41, 1, 1));
    EXPECT_EQ(widget->GetBounds(), Rect(31, 41, 7, 5));
    DrawAll(kSmallWidgetsBackground);
    // Pixels 31 ... 37 by 41 ... 45 carry the image colour, and one beyond on either axis is
    // background.
    EXPECT_EQ(Pixel(31, 41), 0xFFC08040u);
    EXPECT_EQ(Pixel(37, 45), 0xFFC08040u);
    EXPECT_EQ(Pixel(38, 45), kSmallWidgetsBackground);
    EXPECT_EQ(Pixel(37, 46), kSmallWidgetsBackground);

    TImageWidget empty(nullptr);
    empty.SetBounds(3, 4, 50, 50);
    // With no image the size is 0 x 0 whatever was asked, and HitTest(0, 0) is false.
    EXPECT_EQ(empty.GetBounds(), Rect(3, 4, 0, 0));
    EXPECT_FALSE(empty.HitTest(0, 0));
}
