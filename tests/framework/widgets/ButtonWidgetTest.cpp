// The push button in a real manager: the listener calls of recorded mouse sequences, the hold and
// the over fade per update, what enter and leave invalidate, and its pixels: the bevel rectangle by
// rectangle, the caption against the same text drawn by the system font, state images and cells.
#include "ButtonTestSupport.h"

#include "framework/graphics/SysFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "platform/win32/WinGdiText.h"

#include <cstdlib>

using namespace Pavo;
using namespace ButtonTest;

namespace {

class Buttons : public WidgetsFixture
{
protected:
    ButtonWidget* MakeButton(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                             ButtonListener* listener = nullptr)
    {
        auto* button = Own(new ButtonWidget(id, listener ? listener : &mListener));
        button->SetBounds(x, y, w, h);
        return button;
    }
};

// Only the one-argument forms: the mouse-button forms must reach them.
class OneArgumentListener : public ButtonListener
{
public:
    void OnButtonPressed(int32_t id) override { mCalls.push_back("pressed " + std::to_string(id)); }
    void OnButtonReleased(int32_t id) override { mCalls.push_back("released " + std::to_string(id)); }
    Log mCalls;
};

} // namespace

TEST(ButtonListener, MouseButtonFormsForwardToTheOneArgumentForms)
{
    OneArgumentListener listener;
    ButtonListener& base = listener;
    base.OnButtonPressed(4, 2);
    base.OnButtonReleased(5, 1);
    // The rest are empty and harmless.
    base.OnButtonHeld(4);
    base.OnButtonHoverStart(4);
    base.OnButtonHoverEnd(4);
    base.OnButtonHoverMove(4, 1, 2);
    EXPECT_EQ(listener.mCalls, (Log{"pressed 4", "released 5"}));
}

TEST_F(Buttons, ClickSequencesReportPressAndReleaseOnlyOverTheButton)
{
    MakeButton(7, 10, 10, 40, 20);
    Move(15, 12);
    ExpectLog({"enter 7", "move 7 5 2"});

    Click(15, 12);
    ExpectLog({"pressed 7 0", "released 7 0"});

    // Dragged off and released elsewhere: no release.
    mManager.OnMouseDown(15, 12, CLICK_LEFT);
    mManager.OnMouseMove(80, 80);
    mManager.OnMouseUp(80, 80, CLICK_LEFT);
    ExpectLog({"pressed 7 0", "leave 7"});

    // Dragged off and back over before the release: both.
    mManager.OnMouseDown(20, 15, CLICK_LEFT);
    mManager.OnMouseMove(80, 80);
    mManager.OnMouseMove(21, 16);
    mManager.OnMouseUp(21, 16, CLICK_LEFT);
    ExpectLog({"enter 7", "move 7 10 5", "pressed 7 0", "leave 7", "enter 7", "released 7 0"});

    // Right, middle and double clicks carry their mouse button.
    Click(20, 15, CLICK_RIGHT);
    Click(20, 15, CLICK_MIDDLE);
    mManager.OnMouseDown(20, 15, CLICK_LEFT_DOUBLE);
    mManager.OnMouseUp(20, 15, CLICK_LEFT);
    ExpectLog({"move 7 10 5", "pressed 7 1", "released 7 1", "pressed 7 2", "released 7 2", "pressed 7 0",
               "released 7 0"});
}

TEST_F(Buttons, OnlyTheLeftButtonPressesItDownAndAnInactiveReleaseIsNoClick)
{
    ButtonWidget* button = MakeButton(3, 10, 10, 40, 20);
    Move(12, 12);
    mManager.OnMouseDown(12, 12, CLICK_RIGHT);
    EXPECT_FALSE(button->mIsDown);
    EXPECT_FALSE(button->IsPressedLook());
    mManager.OnMouseUp(12, 12, CLICK_RIGHT);
    mManager.OnMouseDown(12, 12, CLICK_LEFT);
    EXPECT_TRUE(button->mIsDown);
    EXPECT_TRUE(button->IsPressedLook());
    button->mDisabled = true;
    EXPECT_FALSE(button->IsPressedLook());
    button->mDisabled = false;
    mLog.clear();

    mManager.OnAppDeactivated();
    mManager.OnMouseUp(12, 12, CLICK_LEFT);
    EXPECT_EQ(mLog, Log{});
    mManager.OnAppActivated();
    Click(12, 12);
    ExpectLog({"pressed 3 0", "released 3 0"});
}

TEST_F(Buttons, HeldIsToldEveryUpdateWhileHeldOverTheButton)
{
    MakeButton(9, 10, 10, 40, 20);
    Move(12, 12);
    mManager.OnMouseDown(12, 12, CLICK_LEFT);
    mLog.clear();
    mManager.UpdateFrame();
    mManager.UpdateFrame();
    ExpectLog({"held 9", "held 9"});
    // Held but off the button: nothing; back over: again.
    mManager.OnMouseMove(90, 90);
    mLog.clear();
    mManager.UpdateFrame();
    EXPECT_EQ(mLog, Log{});
    mManager.OnMouseMove(12, 12);
    mLog.clear();
    mManager.UpdateFrame();
    mManager.OnMouseUp(12, 12, CLICK_LEFT);
    mManager.UpdateFrame();
    ExpectLog({"held 9", "released 9 0"});
}

TEST_F(Buttons, TheOverFadeStepsPerUpdate)
{
    auto over = SolidImage(4, 4, 0xFFFF0000u);
    ButtonWidget* button = MakeButton(1, 10, 10, 40, 20);
    button->mOverImage = over.get();
    button->mOverFadeInSpeed = 0.3;
    button->mOverFadeOutSpeed = 0.4;

    auto steps = [&](int count) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) {
            mManager.UpdateFrame();
            values.push_back(button->mOverAlpha);
        }
        return values;
    };
    Move(12, 12);
    EXPECT_EQ(steps(5), (std::vector<double>{0.3, 0.6, 0.8999999999999999, 1, 1}));
    // Leaving fades out from where it is.
    Move(90, 90);
    EXPECT_EQ(steps(4), (std::vector<double>{0.6, 0.19999999999999996, 0, 0}));
    // Leaving at 0 with a fade-out speed starts the fade from full.
    button->mOverFadeInSpeed = 0;
    Move(12, 12);
    EXPECT_EQ(button->mOverAlpha, 0);
    Move(90, 90);
    EXPECT_EQ(button->mOverAlpha, 1);
    EXPECT_EQ(steps(3), (std::vector<double>{0.6, 0.19999999999999996, 0}));

    // Pressed but dragged off: the fade waits.
    button->mOverFadeInSpeed = 0.3;
    Move(12, 12);
    steps(2);
    mManager.OnMouseDown(12, 12, CLICK_LEFT);
    mManager.OnMouseMove(90, 90);
    EXPECT_EQ(button->mOverAlpha, 0.6);
    EXPECT_EQ(steps(2), (std::vector<double>{0.6, 0.6}));
    mManager.OnMouseUp(90, 90, CLICK_LEFT);
    EXPECT_EQ(steps(1), (std::vector<double>{0.6 - 0.4}));

    // Both speeds 0: entering and leaving clear any blend at once.
    button->mOverFadeInSpeed = 0;
    button->mOverFadeOutSpeed = 0;
    button->mOverAlpha = 0.7;
    Move(12, 12);
    EXPECT_EQ(button->mOverAlpha, 0);
    button->mOverAlpha = 0.7;
    Move(90, 90);
    EXPECT_EQ(button->mOverAlpha, 0);
}

TEST_F(Buttons, EnterAndLeaveInvalidateOnlyWhenTheLookCanChange)
{
    ButtonWidget* plain = MakeButton(1, 10, 10, 40, 20);
    mManager.DrawScreen();
    auto dirtyAfter = [&](int32_t x, int32_t y) {
        mManager.InvalidateAll();
        mManager.DrawScreen();
        Move(x, y);
        return plain->mDirty;
    };
    plain->SetColorAt(1, plain->GetColorAt(0));
    EXPECT_FALSE(dirtyAfter(12, 12));
    EXPECT_FALSE(dirtyAfter(90, 90));
    // Differing caption colours show the hover.
    plain->SetColorAt(1, Color(200, 0, 0));
    EXPECT_TRUE(dirtyAfter(12, 12));
    EXPECT_TRUE(dirtyAfter(90, 90));
    // An over image shows it too.
    plain->SetColorAt(1, plain->GetColorAt(0));
    auto over = SolidImage(2, 2, 0xFF00FF00u);
    plain->mOverImage = over.get();
    EXPECT_TRUE(dirtyAfter(12, 12));
    EXPECT_TRUE(dirtyAfter(90, 90));
    plain->mOverImage = nullptr;
    // Held down, the pressed look comes and goes.
    Move(12, 12);
    mManager.OnMouseDown(12, 12, CLICK_LEFT);
    EXPECT_TRUE(dirtyAfter(90, 90));
    EXPECT_TRUE(dirtyAfter(12, 12));
    mManager.OnMouseUp(12, 12, CLICK_LEFT);
}

TEST_F(Buttons, WithoutAListenerEveryEventIsSafe)
{
    auto* button = Own(new ButtonWidget(2, nullptr));
    button->SetBounds(10, 10, 40, 20);
    Move(12, 12);
    mManager.OnMouseDown(12, 12, CLICK_LEFT);
    mManager.UpdateFrame();
    mManager.OnMouseMove(90, 90);
    mManager.OnMouseMove(12, 12);
    mManager.OnMouseUp(12, 12, CLICK_LEFT);
    Move(90, 90);
    EXPECT_FALSE(button->mIsDown);
}

namespace {

// The bevel as the rectangles say, filled one by one into a reference screen.
void PaintBevel(Graphics& g, int32_t w, int32_t h, bool pressed, bool frameless)
{
    auto fill = [&](Color c, int32_t x, int32_t y, int32_t fw, int32_t fh) {
        g.mColor = c;
        g.FillRectangle(x, y, fw, fh);
    };
    const Color face(212, 212, 212), light(255, 255, 255), dark(0, 0, 0), shadow(132, 132, 132);
    if (frameless)
        return;
    fill(face, 0, 0, w, h);
    if (!pressed) {
        fill(light, 0, 0, w - 1, 1);
        fill(light, 0, 0, 1, h - 1);
        fill(dark, 0, h - 1, w, 1);
        fill(dark, w - 1, 0, 1, h);
        fill(shadow, 1, h - 2, w - 2, 1);
        fill(shadow, w - 2, 1, 1, h - 2);
    } else {
        fill(dark, 0, 0, w - 1, 1);
        fill(dark, 0, 0, 1, h - 1);
        fill(light, 0, h - 1, w, 1);
        fill(light, w - 1, 0, 1, h);
        fill(shadow, 1, 1, w - 3, 1);
        fill(shadow, 1, 1, 1, h - 3);
    }
}

} // namespace

TEST_F(Buttons, TheBevelOfAnImagelessButtonPixelForPixel)
{
    ButtonWidget* button = MakeButton(1, 20, 30, 50, 18);
    for (int pressed = 0; pressed < 2; ++pressed) {
        for (int frameless = 0; frameless < 2; ++frameless) {
            SCOPED_TRACE("pressed " + std::to_string(pressed) + " frameless " + std::to_string(frameless));
            button->mFrameless = frameless != 0;
            button->mToggledLook = pressed != 0; // the toggled look is the pressed look
            DrawAll();
            MemoryImage reference;
            reference.CreateBlank(W, H);
            {
                Graphics g(&reference);
                g.mColor = Color(0xFF102030u);
                g.FillRectangle(0, 0, W, H);
                g.mTransX = 20;
                g.mTransY = 30;
                PaintBevel(g, 50, 18, pressed != 0, frameless != 0);
            }
            EXPECT_EQ(PixelsOf(mScreen), PixelsOf(reference));
        }
    }
    // Spot checks that tie the table to the colours: the light top-left and the shadow inside.
    button->mFrameless = false;
    button->mToggledLook = false;
    DrawAll();
    EXPECT_EQ(Pixel(20, 30), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(69, 30), 0xFF000000u);
    EXPECT_EQ(Pixel(68, 31), 0xFF848484u);
    EXPECT_EQ(Pixel(30, 40), 0xFFD4D4D4u);
    // Held down over it: the dark bevel moves to the top-left.
    Move(30, 35);
    mManager.OnMouseDown(30, 35, CLICK_LEFT);
    DrawAll();
    EXPECT_EQ(Pixel(20, 30), 0xFF000000u);
    EXPECT_EQ(Pixel(21, 31), 0xFF848484u);
    EXPECT_EQ(Pixel(69, 47), 0xFFFFFFFFu);
    mManager.OnMouseUp(30, 35, CLICK_LEFT);
    // Drawing nothing still leaves a working button.
    button->mDrawsNothing = true;
    DrawAll();
    EXPECT_EQ(Pixel(20, 30), 0xFF102030u);
}

TEST_F(Buttons, TheCaptionIsTheSystemFontTextAtTheComputedPlace)
{
    setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1);
    SysFont font("Arial Unicode MS", 10, ANSI_CHARSET);
    ASSERT_TRUE(font.IsLoaded());
    const std::wstring text = L"Play";
    const int32_t textWidth = font.WideTextWidth(text, 1, 1, 0);
    const int32_t ascent = font.Ascent();

    struct Case
    {
        int32_t justify;
        bool pressed;
        bool hovered;
        int32_t x;
    } cases[] = {
        {0, false, false, (90 - textWidth) / 2},
        {1, false, true, 90 - textWidth},
        {-1, false, false, 0},
        {0, true, true, (90 - textWidth) / 2 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("justify " + std::to_string(c.justify) + " pressed " + std::to_string(c.pressed));
        auto* button = Own(new ButtonWidget(1, &mListener));
        button->SetBounds(10, 20, 90, 30);
        button->mLabel = text;
        button->mLabelJustify = c.justify;
        button->SetColorAt(0, Color(10, 200, 30));
        button->SetColorAt(1, Color(250, 60, 0));
        button->mFrameless = true;
        if (c.hovered)
            Move(12, 22);
        if (c.pressed)
            mManager.OnMouseDown(12, 22, CLICK_LEFT);
        DrawAll();
        // The button made its own font.
        ASSERT_NE(button->mLabelFont, nullptr);

        MemoryImage reference;
        reference.CreateBlank(W, H);
        {
            Graphics g(&reference);
            g.mColor = Color(0xFF102030u);
            g.FillRectangle(0, 0, W, H);
            g.mTransX = 10;
            g.mTransY = 20;
            g.mFont = &font;
            g.mColor = c.hovered ? Color(250, 60, 0) : Color(10, 200, 30);
            const int32_t y = (30 - ascent / 6 - 1 + ascent) / 2 + (c.pressed ? 1 : 0);
            g.DrawText(text, c.x, y);
        }
        EXPECT_EQ(PixelsOf(mScreen), PixelsOf(reference));
        if (c.pressed)
            mManager.OnMouseUp(12, 22, CLICK_LEFT);
        Move(190, 140);
        mManager.RemoveChild(button);
    }
    unsetenv("PAVO_FONT_FILE");
}

TEST_F(Buttons, FontsFromOutsideStayWithTheirOwner)
{
    setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1);
    auto* shared = new SysFont("Arial Unicode MS", 12, ANSI_CHARSET);
    {
        ButtonWidget button(1, nullptr);
        button.mLabel = L"A";
        button.SetBounds(0, 0, 30, 20);
        Graphics g(&mScreen);
        button.Draw(g); // makes its own font, freed with it
        EXPECT_NE(button.mLabelFont, nullptr);
        button.SetLabelFont(shared); // the made font goes, the shared one is used
        EXPECT_EQ(button.mLabelFont, shared);
        button.Draw(g);
    }
    // Still alive: the button did not free it (ASan reports a double free otherwise).
    EXPECT_GT(shared->Height(), 0);
    delete shared;
    unsetenv("PAVO_FONT_FILE");
}

TEST_F(Buttons, StateImagesAndCellsFollowTheState)
{
    // A 4-cell sheet: normal red, over green, down blue, disabled grey, each 10 x 8 with a dot.
    auto sheet = MagickImage("-size 40x8 xc:none -fill '#FF0000' -draw 'rectangle 0,0 9,7' -fill '#00FF00' "
                             "-draw 'rectangle 10,0 19,7' -fill '#0000FF' -draw 'rectangle 20,0 29,7' "
                             "-fill '#808080' -draw 'rectangle 30,0 39,7'");
    ASSERT_NE(sheet, nullptr) << "ImageMagick could not make the sheet";
    ButtonWidget* button = MakeButton(1, 10, 10, 30, 20);
    button->mNormalImage = sheet.get();
    button->mNormalRect = Rect(0, 0, 10, 8);
    button->mOverRect = Rect(10, 0, 10, 8);
    button->mDownRect = Rect(20, 0, 10, 8);
    button->mDisabledRect = Rect(30, 0, 10, 8);
    button->mNormalOffset = Point(2, 3);
    button->mOverOffset = Point(4, 5);
    button->mDownOffset = Point(6, 7);
    button->mDisabledOffset = Point(8, 9);

    DrawAll();
    EXPECT_EQ(Pixel(12, 13), 0xFFFF0000u);
    EXPECT_EQ(Pixel(11, 13), 0xFF102030u);
    Move(35, 28);
    DrawAll();
    EXPECT_EQ(Pixel(14, 15), 0xFF00FF00u);
    EXPECT_EQ(Pixel(13, 15), 0xFF102030u);
    mManager.OnMouseDown(35, 28, CLICK_LEFT);
    DrawAll();
    EXPECT_EQ(Pixel(16, 17), 0xFF0000FFu);
    EXPECT_EQ(Pixel(15, 17), 0xFF102030u);
    mManager.OnMouseUp(35, 28, CLICK_LEFT);
    Move(190, 140);
    button->SetDisabled(true);
    DrawAll();
    EXPECT_EQ(Pixel(18, 19), 0xFF808080u);
    EXPECT_EQ(Pixel(17, 19), 0xFF102030u);
    button->SetDisabled(false);

    // Pressed without a down state: the over state one pixel down and right.
    button->mDownRect = Rect();
    Move(35, 28);
    mManager.OnMouseDown(35, 28, CLICK_LEFT);
    DrawAll();
    EXPECT_EQ(Pixel(15, 16), 0xFF00FF00u);
    EXPECT_EQ(Pixel(14, 16), 0xFF102030u);
    mManager.OnMouseUp(35, 28, CLICK_LEFT);
}

TEST_F(Buttons, APartlyFadedOverImageIsBlendedOverTheNormalOne)
{
    auto normal = SolidImage(12, 10, 0xFF0000FFu);
    auto over = SolidImage(12, 10, 0xFFFFFF00u);
    ButtonWidget* button = MakeButton(1, 10, 10, 12, 10);
    button->mNormalImage = normal.get();
    button->mOverImage = over.get();
    button->mOverAlpha = 0.5;
    DrawAll();

    MemoryImage reference;
    reference.CreateBlank(W, H);
    {
        Graphics g(&reference);
        g.mColor = Color(0xFF102030u);
        g.FillRectangle(0, 0, W, H);
        g.DrawImageAt(normal.get(), 10, 10);
        g.mColorizeImages = true;
        g.mColor = Color(255, 255, 255, 127);
        g.DrawImageAt(over.get(), 10, 10);
    }
    EXPECT_EQ(PixelsOf(mScreen), PixelsOf(reference));
    // A blend between yellow and blue, neither of them.
    EXPECT_NE(Pixel(11, 11), 0xFF0000FFu);
    EXPECT_NE(Pixel(11, 11), 0xFFFFFF00u);
}

namespace {

// A button that is also some other widget kind: both share the one Widget.
class OtherWidgetKind : public virtual Widget
{
public:
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        ++mFocusCount;
    }
    int mFocusCount = 0;
};

class ButtonAndMore : public ButtonWidget, public OtherWidgetKind
{
public:
    ButtonAndMore(int32_t id, ButtonListener* listener) : ButtonWidget(id, listener) {}
};

} // namespace

TEST_F(Buttons, AButtonThatIsAlsoAnotherWidgetKindHoldsOneWidget)
{
    auto* both = Own(new ButtonAndMore(8, &mListener));
    Widget* asWidget = both; // unambiguous: one shared base
    ButtonWidget* asButton = both;
    OtherWidgetKind* asOther = both;
    Widget* viaButton = asButton;
    Widget* viaOther = asOther;
    EXPECT_EQ(viaButton, asWidget);
    EXPECT_EQ(viaOther, asWidget);
    both->SetBounds(10, 10, 30, 20);
    // The manager reaches the button's overrides and the other kind's through the same node.
    Click(15, 15);
    mManager.FocusWidget(both);
    ExpectLog({"enter 8", "move 8 5 5", "pressed 8 0", "released 8 0"});
    EXPECT_EQ(both->mFocusCount, 1);
    EXPECT_TRUE(both->mInvalidatesBeneath);
}
