// The game's layer-built buttons in a real manager: what taking two layout layers sets, the
// interface sounds in order with the listener's calls, clicks falling through transparent pixels
// to the widget beneath, the additive glow, and the scaled button's zoom, hit test and pixels.
#include "ButtonTestSupport.h"
#include "WidgetTestSupport.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/SysFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/LayoutLayer.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/TGameButton.h"
#include "framework/widgets/TImageWidget.h"
#include "platform/win32/WinGdiText.h"

#include <cmath>
#include <limits>

using namespace Pavo;
using namespace ButtonTest;

namespace {

constexpr uint32_t kGameButtonBackground = 0xFF102030u;

class GameButtons : public WidgetsFixture
{
protected:
    void SetUp() override
    {
        // Left half transparent, right half opaque orange: 20 x 10.
        mHalf = MagickImage("-size 20x10 xc:none -fill '#FF8000' -draw 'rectangle 10,0 19,9'");
        ASSERT_NE(mHalf, nullptr) << "ImageMagick could not make the layer image";
        mOver = MagickImage("-size 24x12 xc:'#20C040'");
        ASSERT_NE(mOver, nullptr);
    }

    std::unique_ptr<MemoryImage> mHalf;
    std::unique_ptr<MemoryImage> mOver;
};

LayoutLayer Layer(int32_t x, int32_t y, Image* image)
{
    LayoutLayer layer;
    layer.mX = x;
    layer.mY = y;
    layer.mImage = image;
    return layer;
}

// A shared caption font for the buttons while a test runs, as the resource manager binds it.
class DefaultFontScope
{
public:
    explicit DefaultFontScope(Font* font) : mSaved(FONT_DEFAULT) { FONT_DEFAULT = font; }
    ~DefaultFontScope() { FONT_DEFAULT = mSaved; }

private:
    Font* mSaved;
};

} // namespace

TEST_F(GameButtons, TakingLayersSetsTheLookAndTheUnionBounds)
{
    setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1);
    SysFont font("Arial Unicode MS", 10, ANSI_CHARSET);
    DefaultFontScope scope(&font);

    LayoutLayer normal = Layer(30, 40, mHalf.get());
    LayoutLayer over = Layer(28, 38, mOver.get());
    auto* button = Own(new TGameButton(4, &mListener));
    button->TakeLayerImages(&normal, &over);
    EXPECT_EQ(button->GetBounds(), Rect(28, 38, 24, 12));
    EXPECT_EQ(button->mNormalOffset, Point(2, 2));
    EXPECT_EQ(button->mOverOffset, Point(0, 0));
    EXPECT_EQ(button->mNormalImage, mHalf.get());
    EXPECT_EQ(button->mLayerNormalImage, mHalf.get());
    EXPECT_EQ(button->mOverImage, mOver.get());
    EXPECT_EQ(button->mLayerOverImage, mOver.get());
    EXPECT_FALSE(normal.mVisible);
    EXPECT_FALSE(over.mVisible);
    EXPECT_EQ(button->mOverAlpha, 0.5);
    EXPECT_EQ(button->mOverFadeInSpeed, 0.05);
    EXPECT_EQ(button->mOverFadeOutSpeed, 0.05);
    EXPECT_TRUE(button->mFrameless);
    EXPECT_EQ(button->mLabelFont, &font);
    EXPECT_EQ(button->GetColorAt(0), Color(255, 255, 255, 160));
    EXPECT_EQ(button->GetColorAt(1), Color(255, 255, 255, 208));

    // The fade starts half blended and moves by 0.05 per update.
    Move(45, 45);
    std::vector<double> alphas;
    for (int i = 0; i < 3; ++i) {
        mManager.UpdateFrame();
        alphas.push_back(button->mOverAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<double>{0.5 + 0.05, 0.5 + 0.05 + 0.05, 0.5 + 0.05 + 0.05 + 0.05}));

    // One layer: its own rectangle.
    LayoutLayer lone = Layer(5, 6, mHalf.get());
    auto* single = Own(new TGameButton(5, &mListener), false);
    single->TakeLayerImages(&lone, nullptr);
    EXPECT_EQ(single->GetBounds(), Rect(5, 6, 20, 10));
    EXPECT_EQ(single->mNormalOffset, Point(0, 0));
    EXPECT_EQ(single->mLayerOverImage, nullptr);

    // No layer at all: only the look.
    auto* bare = Own(new TGameButton(6, &mListener), false);
    bare->SetBounds(1, 2, 3, 4);
    bare->TakeLayerImages(nullptr, nullptr);
    EXPECT_EQ(bare->GetBounds(), Rect(1, 2, 3, 4));
    EXPECT_EQ(bare->mOverAlpha, 0.5);
    EXPECT_EQ(bare->mNormalImage, nullptr);
    unsetenv("PAVO_FONT_FILE");
}

TEST_F(GameButtons, SoundsOnEnterAndLeftPressOnlyAndARightPressLeavesItUp)
{
    LayoutLayer normal = Layer(10, 10, mHalf.get());
    auto* button = Own(new TGameButton(4, &mListener));
    button->TakeLayerImages(&normal, nullptr);
    Move(25, 12);
    Click(25, 12);
    ExpectLog({"enter 4", "sound 1", "move 4 15 2", "sound 0", "pressed 4 0", "released 4 0"});

    mManager.OnMouseDown(25, 12, CLICK_RIGHT);
    EXPECT_FALSE(button->mIsDown);
    mManager.OnMouseUp(25, 12, CLICK_RIGHT);
    mManager.OnMouseDown(25, 12, CLICK_MIDDLE);
    EXPECT_FALSE(button->mIsDown);
    mManager.OnMouseUp(25, 12, CLICK_MIDDLE);
    // No sound and no press; the release over the button is still told.
    ExpectLog({"released 4 1", "released 4 2"});

    button->mPlaysSounds = false;
    Move(100, 100);
    Move(25, 12);
    Click(25, 12);
    ExpectLog({"leave 4", "enter 4", "move 4 15 2", "pressed 4 0", "released 4 0"});
    EXPECT_EQ(mHost.GetUiSounds(), (std::vector<int32_t>{1, 0}));
}

TEST_F(GameButtons, ClicksFallThroughTransparentPixelsToTheWidgetBeneath)
{
    WidgetTest::EventLog& beneathLog = mOtherLog;
    auto* beneath = Own(new WidgetTest::RecordingWidget("beneath", &beneathLog));
    beneath->SetBounds(0, 0, 100, 100);
    LayoutLayer normal = Layer(10, 10, mHalf.get());
    auto* button = Own(new TGameButton(4, &mListener));
    button->TakeLayerImages(&normal, nullptr);
    auto* image = Own(new TImageWidget(mHalf.get()));
    image->SetBounds(50, 50, 0, 0);

    Click(12, 12); // the transparent left half
    Click(25, 12); // the opaque right half
    Click(52, 52); // the image widget's transparent half
    Click(65, 55); // its opaque half
    Click(70, 52); // beside it: its bounds end at 70
    std::erase_if(beneathLog, [](const std::string& e) {
        return e.rfind("move", 0) == 0 || e.rfind("enter", 0) == 0 || e.rfind("leave", 0) == 0;
    });
    EXPECT_EQ(beneathLog, (WidgetTest::EventLog{"down beneath 12,12 b0 n1", "up beneath 12,12 b0 n1",
                                                "down beneath 52,52 b0 n1", "up beneath 52,52 b0 n1",
                                                "down beneath 70,52 b0 n1", "up beneath 70,52 b0 n1"}));
    std::erase_if(mLog, [](const std::string& e) { return e.rfind("pressed", 0) != 0; });
    EXPECT_EQ(mLog, Log{"pressed 4 0"});
    EXPECT_FALSE(image->HitTest(-1, 5));
    EXPECT_FALSE(image->HitTest(20, 5));
    EXPECT_TRUE(image->HitTest(19, 9));
}

TEST_F(GameButtons, OnlyMemoryPixelsAreReadAnyOtherImageAnswersByItsBounds)
{
    Image opaque; // an image without pixels to read
    opaque.mWidth = 8;
    opaque.mHeight = 6;
    LayoutLayer normal = Layer(0, 0, &opaque);
    TGameButton button(1, nullptr);
    button.TakeLayerImages(&normal, nullptr);
    EXPECT_TRUE(button.HitTest(0, 0));
    EXPECT_TRUE(button.HitTest(7, 5));
    EXPECT_FALSE(button.HitTest(8, 5));
    EXPECT_FALSE(button.HitTest(-1, 0));
    TImageWidget widget(&opaque);
    EXPECT_TRUE(widget.HitTest(7, 5));
    EXPECT_FALSE(widget.HitTest(7, 6));
    // Without a layer image the whole button is hit.
    TGameButton bare(2, nullptr);
    EXPECT_TRUE(bare.HitTest(-50, 900));
}

TEST_F(GameButtons, HoveredTheOverLayerDecidesTheHit)
{
    // The over layer covers the normal one's transparent half.
    LayoutLayer normal = Layer(10, 10, mHalf.get());
    LayoutLayer over = Layer(10, 10, mOver.get());
    auto* button = Own(new TGameButton(4, &mListener));
    button->TakeLayerImages(&normal, &over);
    EXPECT_FALSE(button->HitTest(2, 2));
    Move(25, 12);
    EXPECT_TRUE(button->HitTest(2, 2));
    EXPECT_TRUE(button->HitTest(23, 11));
}

TEST_F(GameButtons, TheGlowIsAnAdditivePassOverTheNormalDraw)
{
    auto image = SolidImage(10, 8, 0xFF404040u);
    LayoutLayer normal = Layer(20, 30, image.get());
    auto* button = Own(new TGameButton(4, &mListener));
    button->TakeLayerImages(&normal, nullptr);
    button->mGlowColour = Color(0, 100, 30, 255);
    DrawAll(kGameButtonBackground);

    MemoryImage reference;
    reference.CreateBlank(W, H);
    {
        Graphics g(&reference);
        g.mColor = Color(kGameButtonBackground);
        g.FillRectangle(0, 0, W, H);
        g.DrawImageAt(image.get(), 20, 30);
        g.mDrawMode = 1;
        g.mColorizeImages = true;
        g.mColor = Color(0, 100, 30, 255);
        g.DrawImageAt(image.get(), 20, 30);
    }
    EXPECT_EQ(PixelsOf(mScreen), PixelsOf(reference));
    // Red stays, green and blue grow by the glow.
    EXPECT_EQ(Pixel(20, 30) & 0xFFFF0000u, 0xFF400000u);
    EXPECT_GT((Pixel(20, 30) >> 8) & 0xFF, 0x40u);
    // Opaque black is no glow.
    button->mGlowColour = Color(0, 0, 0, 255);
    DrawAll(kGameButtonBackground);
    EXPECT_EQ(Pixel(20, 30), 0xFF404040u);
}

TEST_F(GameButtons, ZoomPlacesTheButtonAtTheFloorWithTheFractionKept)
{
    struct Case
    {
        int32_t centre;
        int32_t pivot;
        float scale;
        int32_t x;
        float remainder;
    } cases[] = {
        {50, 50, 3.0f, 40, 0.0f},                            // the pivot at the centre keeps it in place
        {50, 50, 0.25f, 40, 0.0f}, {20, 0, 1.03f, 10, 0.6f}, // 10.6
        {-4, 0, 0.1f, -11, 0.6f},                            // -10.4
        {60, 40, 2.0f, 70, 0.0f},                            // (60 - 40) * 2 + 40 - 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("centre " + std::to_string(c.centre) + " scale " + std::to_string(c.scale));
        ScaleButton button(1, nullptr);
        button.mWidth = 20;
        button.mHeight = 20;
        button.mCentreX = c.centre;
        button.mCentreY = c.centre;
        button.SetZoom(c.scale, true, c.pivot, c.pivot);
        EXPECT_EQ(button.mScale, c.scale);
        EXPECT_EQ(button.mX, c.x);
        EXPECT_EQ(button.mY, c.x);
        EXPECT_NEAR(button.mRemainderX, c.remainder, 1e-5);
        EXPECT_NEAR(button.mRemainderY, c.remainder, 1e-5);
        EXPECT_GE(button.mRemainderX, 0.0f);
        EXPECT_LT(button.mRemainderX, 1.0f);
    }
    // Without move only the scale changes, and nothing is invalidated.
    ScaleButton still(1, nullptr);
    still.mDirty = false;
    still.SetZoom(2.0f, false, 0, 0);
    EXPECT_EQ(still.mScale, 2.0f);
    EXPECT_EQ(still.GetBounds(), Rect(0, 0, 0, 0));
    EXPECT_FALSE(still.mDirty);

    // The centre comes from the layers.
    LayoutLayer normal = Layer(30, 40, mHalf.get());
    ScaleButton fromLayers(2, nullptr);
    fromLayers.TakeLayerImages(&normal, nullptr);
    EXPECT_EQ(fromLayers.mCentreX, 40);
    EXPECT_EQ(fromLayers.mCentreY, 45);
}

TEST_F(GameButtons, TheScaledHitTestUnscalesThePointAndRefusesABrokenScale)
{
    LayoutLayer normal = Layer(0, 0, mHalf.get());
    ScaleButton button(1, nullptr);
    button.TakeLayerImages(&normal, nullptr);
    button.SetZoom(0.5f, false, 0, 0);
    // x' = 10 - (10 - x) * 2
    EXPECT_TRUE(button.HitTest(12, 5));  // 14: opaque
    EXPECT_FALSE(button.HitTest(9, 5));  // 8: transparent
    EXPECT_FALSE(button.HitTest(16, 5)); // 22: past the image
    button.SetZoom(2.0f, false, 0, 0);
    EXPECT_TRUE(button.HitTest(24, 5));  // 17: past the unscaled image, inside the zoomed one
    EXPECT_FALSE(button.HitTest(-4, 5)); // 3: transparent
    for (float broken : {0.0f, -0.0f, std::numeric_limits<float>::infinity(), std::nanf(""), 1e-30f}) {
        button.SetZoom(broken, false, 0, 0);
        EXPECT_FALSE(button.HitTest(15, 5)) << broken;
    }
}

TEST_F(GameButtons, ScaledPixelsMatchTheImageDrawnThroughItsTransform)
{
    auto image = MagickImage("-size 16x12 xc:'#3070B0' -fill '#F0E020' -draw 'rectangle 2,2 9,6'");
    ASSERT_NE(image, nullptr);
    LayoutLayer normal = Layer(40, 30, image.get());
    auto* button = Own(new ScaleButton(4, &mListener));
    button->TakeLayerImages(&normal, nullptr);
    button->mScaleColour = Color(255, 128, 255, 255);
    button->SetZoom(1.5f, true, 10, 20);
    const int32_t bx = button->mX;
    const int32_t by = button->mY;
    const float rx = button->mRemainderX;
    const float ry = button->mRemainderY;
    DrawAll(kGameButtonBackground);

    MemoryImage reference;
    reference.CreateBlank(W, H);
    {
        Graphics g(&reference);
        g.mColor = Color(kGameButtonBackground);
        g.FillRectangle(0, 0, W, H);
        // The image centre, scaled by 1.5 about the button's centre.
        const float centreX = static_cast<float>(bx) + 8.0f + (8.0f + rx - 8.0f) * 1.5f;
        const float centreY = static_cast<float>(by) + 6.0f + (6.0f + ry - 6.0f) * 1.5f;
        DrawTransform transform;
        transform.Scale(1.5f, 1.5f);
        transform.Translate(centreX, centreY);
        g.mColorizeImages = true;
        g.mColor = Color(255, 128, 255, 255);
        g.DrawImagePartTransformed(image.get(), transform, Rect(0, 0, 16, 12), 0, 0, true);
    }
    EXPECT_EQ(PixelsOf(mScreen), PixelsOf(reference));
    // The picture reaches past the button's own bounds.
    EXPECT_NE(Pixel(bx - 2, by + 6), kGameButtonBackground);
    // The caption colours are back after the draw.
    EXPECT_EQ(button->GetColorAt(0), Color(255, 255, 255, 160));
}
