// The tool tip and the message bubble in a real manager with a bitmap font generated from DejaVu
// Sans bound as "FONT_CORBEL": the shared text rules frame by frame with fixed frame times, the
// tip's placement near the screen edges, the bubble's size from its anchor, its display time from
// the game ini, the click that fades it and its hit test through the nine-part image.
#include "ButtonTestSupport.h"

#include "framework/graphics/BMFont.h"
#include "framework/resources/IniFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/MessageBubble.h"
#include "framework/widgets/ToolTip.h"
#include "framework/widgets/UiColors.h"

using namespace Pavo;
using namespace ButtonTest;

namespace {

constexpr float kFrame = 0.05f; // a fade step of 0.5

class TextBubbles : public WidgetsFixture
{
protected:
    TextBubbles()
    {
        mFont = std::make_unique<BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        FONT_CORBEL = mFont.get();
        MessageBubble::ForgetDisplayTimesForTest();
        GameIni().mSections.clear();
        GameIni().mCurrentSection = nullptr;
    }
    ~TextBubbles() override
    {
        FONT_CORBEL = nullptr;
        MessageBubble::ForgetDisplayTimesForTest();
        GameIni().mSections.clear();
        GameIni().mCurrentSection = nullptr;
    }
    // Height and widest line of the text wrapped at 300 pixels.
    std::pair<int32_t, int32_t> Measure(const std::wstring& text)
    {
        Graphics g(&mScreen);
        g.mFont = mFont.get();
        int32_t widest = 0;
        const int32_t height = g.MeasureWrappedTextHeight(300, text, -1, &widest);
        return {height, widest};
    }

    std::unique_ptr<BMFont> mFont;
};

// Every channel within 2 (the blenders round).
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

} // namespace

TEST_F(TextBubbles, SameTextRefreshesTheTimeAndANewOneWaitsForTheFadeOut)
{
    auto* tip = Own(new ToolTip());
    EXPECT_EQ(tip->mPriority, 10);
    tip->Update(kFrame); // nothing shown: nothing happens
    EXPECT_EQ(tip->mFade, 0.0f);

    tip->SetText(L"Lantern", -1);
    EXPECT_EQ(tip->mShownText, L"Lantern");
    EXPECT_EQ(tip->mDisplayTime, 3.0f);
    tip->Update(kFrame);
    EXPECT_EQ(tip->mFade, 0.5f);
    tip->Update(kFrame);
    EXPECT_EQ(tip->mFade, 1.0f);

    // Two new texts while one is shown: only the last is shown next.
    tip->SetText(L"Key", 2.0f);
    tip->SetText(L"Door", 2.0f);
    EXPECT_EQ(tip->mPendingText, L"Door");
    // The same text again drops the pending one and only refreshes the time: no fade.
    tip->SetText(L"Lantern", 7.0f);
    EXPECT_EQ(tip->mPendingText, L"");
    EXPECT_EQ(tip->mDisplayTime, 7.0f);
    tip->Update(kFrame);
    EXPECT_EQ(tip->mFade, 1.0f);

    tip->SetText(L"Door", 2.0f);
    std::vector<std::pair<float, std::wstring>> frames;
    for (int i = 0; i < 4; ++i) {
        tip->Update(kFrame);
        frames.emplace_back(tip->mFade, tip->mShownText);
    }
    EXPECT_EQ(frames, (std::vector<std::pair<float, std::wstring>>{
                          {0.5f, L"Lantern"}, {0.0f, L"Door"}, {0.5f, L"Door"}, {1.0f, L"Door"}}));

    // An empty text fades the shown one out in place.
    tip->SetText(L"", 1.0f);
    for (int i = 0; i < 3; ++i)
        tip->Update(kFrame);
    EXPECT_EQ(tip->mFade, 0.0f);
    EXPECT_EQ(tip->mShownText, L"Door");
    EXPECT_TRUE(tip->mEmpty);
}

TEST_F(TextBubbles, TextFadesOutWhenItsTimeIsUp)
{
    auto* bubble = Own(new MessageBubble());
    bubble->SetText(L"Hi", 0.18f);
    int frames = 0;
    while (!bubble->mEmpty && frames < 100) {
        bubble->Update(kFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(bubble->mFade, 1.0f);
    bubble->Update(kFrame);
    bubble->Update(kFrame);
    EXPECT_EQ(bubble->mFade, 0.0f);
    EXPECT_EQ(bubble->mShownText, L"Hi");
}

TEST_F(TextBubbles, TipFollowsThePointerAndGlidesAboveItNearTheBottom)
{
    auto* tip = Own(new ToolTip());
    tip->SetText(L"A lantern", -1);
    const auto [textHeight, widest] = Measure(L"A lantern");
    ASSERT_GT(textHeight, 0);
    EXPECT_EQ(tip->mWidth, widest + 12);
    EXPECT_EQ(tip->mHeight, textHeight + 8);
    EXPECT_EQ(tip->mPointerOffsetY, static_cast<float>(textHeight + 53));

    Move(20, 20);
    tip->Update(kFrame);
    EXPECT_EQ(tip->GetBounds().mX, 30);
    EXPECT_EQ(tip->GetBounds().mY, 60);
    EXPECT_FALSE(tip->mAbove);

    // y + height reaches the bottom (150): half way up and left at the first frame, then all the way.
    Move(20, H - 40 - tip->mHeight);
    std::vector<Point> at;
    for (int i = 0; i < 3; ++i) {
        tip->Update(kFrame);
        at.push_back(Point(tip->mX, tip->mY));
    }
    const int32_t y0 = H - tip->mHeight;
    EXPECT_TRUE(tip->mAbove);
    EXPECT_EQ(at[0].mX, 25);
    EXPECT_EQ(at[0].mY, y0 - (textHeight + 53) / 2);
    EXPECT_EQ(at[1].mX, 20);
    EXPECT_EQ(at[1].mY, y0 - (textHeight + 53));
    EXPECT_EQ(at[2].mY, at[1].mY);

    // Kept on screen at the right.
    Move(W - 5, 20);
    for (int i = 0; i < 3; ++i)
        tip->Update(kFrame);
    EXPECT_EQ(tip->mX, W - tip->mWidth);
    EXPECT_EQ(tip->mY, 60);
}

// A HUD widget right below the pointer (the compass's progress bar) stays readable: a tip that
// would cover it, also when pushed in from the right edge, goes above the pointer; one that clears
// it stays below.
TEST_F(TextBubbles, TipGoesAboveThePointerRatherThanOverAKeptClearRectangle)
{
    auto* tip = Own(new ToolTip());
    tip->SetText(L"Oil", -1);
    ASSERT_LE(tip->mWidth, 48);
    tip->mKeepClear = {Rect(W - 40, 70, 30, 6)};
    struct Case
    {
        const char* what;
        int32_t x, y;
        bool above;
    };
    const Case cases[] = {
        {"over the rectangle", W - 45, 20, true},
        {"pushed in over it from the right edge", W - 3, 20, true},
        {"its bottom one row above it", W - 45, 70 - 40 - tip->mHeight, false},
        {"left of it", 2, 20, false},
        {"below it", W - 45, 76 - 40, false},
    };
    for (const Case& c : cases) {
        Move(c.x, c.y);
        for (int i = 0; i < 3; ++i)
            tip->Update(kFrame);
        EXPECT_EQ(tip->mAbove, c.above) << c.what;
        const Rect overlap = Rect::Intersect(tip->GetBounds(), tip->mKeepClear[0]);
        EXPECT_FALSE(overlap.mWidth > 0 && overlap.mHeight > 0) << c.what;
    }
}

TEST_F(TextBubbles, TipDrawsNothingAtFadeZeroAndItsBoxTextAndFrameWhenShown)
{
    auto* tip = Own(new ToolTip());
    tip->SetText(L"Lantern", -1);
    Move(20, 20);
    tip->Update(0.0f);
    constexpr uint32_t kBackground = 0xFF000000u;
    DrawAll(kBackground);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(Pixel(x, y), kBackground) << x << "," << y;

    tip->Update(kFrame);
    tip->Update(kFrame);
    DrawAll(kBackground);
    const Rect box = tip->GetBounds();
    // Frame corner, box inside and the light text all differ; nothing outside the box.
    const uint32_t frame = Pixel(box.mX, box.mY);
    const uint32_t inside = Pixel(box.mX + 2, box.mY + box.mHeight - 2);
    EXPECT_NE(frame, kBackground);
    EXPECT_NE(inside, kBackground);
    EXPECT_NE(frame, inside);
    EXPECT_EQ(Pixel(box.mX + box.mWidth - 1, box.mY + box.mHeight - 1), frame);
    EXPECT_EQ(Pixel(box.mX + box.mWidth, box.mY), kBackground);
    int light = 0;
    for (int32_t y = box.mY; y < box.mY + box.mHeight; ++y)
        for (int32_t x = box.mX; x < box.mX + box.mWidth; ++x)
            light += Near(Pixel(x, y), ToolTipLight.ToARGB());
    EXPECT_GT(light, 10);
}

TEST_F(TextBubbles, BubbleStandsOnItsAnchorAndLastsByTheGameIni)
{
    auto* bubble = Own(new MessageBubble());
    bubble->mAnchorX = 20;
    bubble->mAnchorY = 140;
    const std::wstring twenty = L"Twenty characters!!!";
    ASSERT_EQ(twenty.size(), 20u);
    bubble->SetText(twenty, -1);
    EXPECT_FLOAT_EQ(bubble->mDisplayTime, 3.0f);
    const auto [textHeight, widest] = Measure(twenty);
    EXPECT_EQ(bubble->GetBounds(), Rect(20, 140 - (textHeight + 45), widest + 27, textHeight + 45));

    // The ini is read once: later changes are not seen until the values are forgotten.
    GameIni().Parse("[game]\ntimeperchar=0.5\ntimeperstringadd=2\n");
    EXPECT_FLOAT_EQ(MessageBubble::GetDisplayTime(L"abcd"), 1.4f);
    MessageBubble::ForgetDisplayTimesForTest();
    EXPECT_FLOAT_EQ(MessageBubble::GetDisplayTime(L"abcd"), 4.0f);

    // The next text is laid out once the shown one has faded (it had not faded in yet).
    bubble->SetText(L"Second", -1);
    EXPECT_EQ(bubble->mShownText, twenty);
    bubble->Update(kFrame);
    EXPECT_EQ(bubble->mShownText, L"Second");
    EXPECT_EQ(bubble->mWidth, Measure(L"Second").second + 27);
    EXPECT_EQ(bubble->mY + bubble->mHeight, 140);
    // Laid out with no text, it has no size.
    bubble->SetText(L"", -1);
    bubble->Layout();
    EXPECT_EQ(bubble->mWidth, 0);
    EXPECT_EQ(bubble->mHeight, 0);
}

TEST_F(TextBubbles, BubbleIsHitOnlyWhereVisibleAndAClickFadesIt)
{
    // 30 x 30: opaque above row 20, transparent below (the tail's surroundings).
    auto image = MagickImage("-size 30x30 xc:none -fill '#FF0000' -draw 'rectangle 0,0 29,19'");
    ASSERT_NE(image, nullptr);
    auto* bubble = Own(new MessageBubble());
    bubble->mAnchorX = 10;
    bubble->mAnchorY = 140;
    bubble->SetText(L"Look at the lantern", 10.0f);
    bubble->SetBounds(10, 60, 100, 80);

    // At fade 0 every point lets the mouse through.
    EXPECT_FALSE(bubble->HitTest(50, 40));
    bubble->Update(kFrame);
    EXPECT_FALSE(bubble->HitTest(50, 40)); // no image yet
    Image notInMemory;
    bubble->mBackgroundImage = &notInMemory;
    EXPECT_FALSE(bubble->HitTest(50, 40));
    bubble->mBackgroundImage = image.get();
    // Middle: the image's (10, 10); bottom edge: y + 30 - 80.
    EXPECT_TRUE(bubble->HitTest(50, 40));
    EXPECT_TRUE(bubble->HitTest(5, 5));
    EXPECT_TRUE(bubble->HitTest(50, 69));   // image row 10 ... the middle cell
    EXPECT_FALSE(bubble->HitTest(50, 71));  // image row 21
    EXPECT_FALSE(bubble->HitTest(95, 75));

    // A click on it fades it out.
    Click(60, 100);
    EXPECT_TRUE(bubble->mEmpty);
    EXPECT_EQ(bubble->mDisplayTime, 0.0f);
    bubble->Update(kFrame);
    EXPECT_EQ(bubble->mFade, 0.0f);
    EXPECT_FALSE(bubble->HitTest(50, 40));
}
