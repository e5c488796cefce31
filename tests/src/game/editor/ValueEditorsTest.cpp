// The rows that show and edit values: check boxes bound to bools, number fields with their
// character filters and text forms, sliders, and the colour block with its sliders, hex field and
// swatch. Input goes through the real manager.
#include "EditorTestSupport.h"

#include "framework/widgets/Checkbox.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "src/game/editor/BoolProp.h"
#include "src/game/editor/ColorProp.h"
#include "src/game/editor/LabeledBoolProp.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/NumProp.h"
#include "src/game/editor/SliderProp.h"
#include "src/game/editor/TextProp.h"

#include <cmath>
#include <limits>

using namespace Pavo;
using namespace EditorTest;

namespace {

// Key code sent through Press to commit a field's text; each test uses it as Enter.
constexpr int32_t kReturn = 13;

class ValueEditors : public PanelFixture
{
protected:
    // Wraps the rows in a root that reports to mListener, shows it in the manager and places it at
    // the origin 360 wide. The widths and positions the tests expect, such as 340 - 20 for a check
    // box, are measured against this placement.
    PropertyBase* Panel(std::initializer_list<PropertyBase*> rows)
    {
        auto* root = Show(new PropertyBase(&mListener));
        for (PropertyBase* row : rows)
            root->AddProperty(row);
        root->Place(0, 0, 360);
        return root;
    }
    // A screen point inset from the widget's top-left corner, by (2, 2) unless given, so that a
    // click lands inside the widget rather than on its edge.
    Point At(Widget* widget, int32_t dx = 2, int32_t dy = 2)
    {
        Point p = widget->GetScreenPosition();
        return Point(p.mX + dx, p.mY + dy);
    }
    void ClickOn(Widget* widget, int32_t dx = 2, int32_t dy = 2)
    {
        const Point p = At(widget, dx, dy);
        Click(p.mX, p.mY);
    }
    // Focuses the field, empties it and types the text.
    void Retype(EditWidget* edit, const std::wstring& text)
    {
        ClickOn(edit);
        // The caret goes to the end first so that one backspace per character of the current text
        // deletes all of it.
        Press(35); // End
        const size_t length = edit->mText.size();
        for (size_t i = 0; i < length; ++i)
            Press(8, 8);
        // The field must be empty before typing, so the text that follows shows only what the
        // filter let through.
        EXPECT_EQ(edit->mText, L"");
        Type(text);
    }
    // Copies each wchar_t into a char as it is; the texts here are plain ASCII used only as trace
    // labels.
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    RecordingListener mListener;
};

// Records what a delegate receives.
struct Received
{
    void Take(uint32_t value) { mValues.push_back(value); }
    void TakeFloat(float value) { mFloats.push_back(value); }
    std::vector<uint32_t> mValues;
    std::vector<float> mFloats;
};

} // namespace

TEST_F(ValueEditors, ACheckBoxEditsItsBoolAndFollowsIt)
{
    // The check box is bound to this bool by address, so a click writes to it and a later change
    // to the bool is read back.
    bool flag = false;
    auto* row = new BoolProp(&flag);
    Panel({row});
    EXPECT_EQ(row->mHeight, 20);
    // The box is right-aligned in the row: 340 - 20 = 320.
    EXPECT_EQ(row->mCheckbox->mX, 340 - 20);

    ClickOn(row->mCheckbox);
    EXPECT_TRUE(flag);
    // The bool changes outside the widget; one UpdateFrame is enough for the box to match it
    // again.
    flag = false;
    mManager.UpdateFrame();
    EXPECT_FALSE(row->mCheckbox->mChecked);
}

TEST_F(ValueEditors, AClickAnywhereOnALabelledCheckBoxTogglesIt)
{
    bool flag = true;
    auto* row = new LabeledBoolProp(L"Disabled", &flag);
    Panel({row});
    EXPECT_TRUE(row->mLinkCursorOnHover);
    // The label column is the row's width less the box and the gap.
    EXPECT_EQ(row->mLabelWidth, 340 - 20 - 6);
    // A click at (5, 5) inside the label, away from the box, flips true to false; the box itself
    // then flips it back.
    ClickOn(row->mLabel, 5, 5);
    EXPECT_FALSE(flag);
    ClickOn(row->mBoolRow->mCheckbox);
    EXPECT_TRUE(flag);
}

TEST_F(ValueEditors, AFloatFieldFiltersWhatIsTypedAndAppliesOnEnter)
{
    // The cases go through the real key filter, so "shown" is what survives typing and "value" is
    // what Enter writes.
    struct Case
    {
        const wchar_t* typed;
        const wchar_t* shown;
        float value; // after Enter; NaN: unchanged
    } cases[] = {
        {L"12.5", L"12.5", 12.5f},
        {L"-3", L"-3", -3.0f},
        {L"1.2.3", L"1.23", 1.23f},       // a second "." is refused
        {L"5-", L"5", 5.0f},              // "-" only first
        {L"7a", L"7", 7.0f},              // letters are refused
        {L"-", L"-", std::nanf("")},      // no number: the old value stays
        {L".", L".", std::nanf("")},
        // A value that is not finite as a float is refused.
        {L"9999999999999999999999999999999999999999", L"9999999999999999999999999999999999999999", std::nanf("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        // Each case starts from a fresh 4 and a new panel, which is removed at the end so the next
        // case's clicks reach only its own field.
        float x = 4.0f;
        auto* field = new NumProp<float, 0>(&x);
        PropertyBase* panel = Panel({new LabeledProp(L"X", field, false)});
        EXPECT_EQ(field->mEdit->mText, L"4");
        Retype(field->mEdit, c.typed);
        EXPECT_EQ(field->mEdit->mText, c.shown);
        Press(kReturn, kReturn);
        // A NaN never compares equal, so for those cases the check is that x is still 4.
        EXPECT_EQ(x, std::isnan(c.value) ? 4.0f : c.value);
        mManager.RemoveChild(panel);
    }
}

TEST_F(ValueEditors, ABoundFloatChangedElsewhereShowsWithinOneFrame)
{
    float x = 1.0f;
    auto* field = new NumProp<float, 0>(&x);
    Panel({field});
    x = 42.25f;
    mManager.UpdateFrame();
    EXPECT_EQ(field->mEdit->mText, L"42.25");
    // A "%g" text with a negative exponent is refused by the field's own filter: the text stays.
    x = 0.00001f;
    mManager.UpdateFrame();
    EXPECT_EQ(field->mEdit->mText, L"42.25");
    // The cached value follows the bound float even when the new text is refused and the old text
    // stays.
    EXPECT_EQ(field->mCached, 0.00001f);
}

TEST_F(ValueEditors, HexTextsScanAsEightDigitsAtMost)
{
    struct Case
    {
        const wchar_t* text;
        bool scans;
        uint32_t value;
    } cases[] = {
        {L"FF336699", true, 0xFF336699u}, {L"ff336699", true, 0xFF336699u}, {L"0", true, 0},
        {L"123456789", false, 0},         {L"", false, 0},                  {L"12G4", false, 0},
        {L"FFFFFFFF", true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Scan accepts one to eight hex digits in either case. Nine digits, an empty text or a
        // non-hex letter yields no value.
        const auto value = NumProp<uint32_t, 1>::Scan(c.text);
        ASSERT_EQ(value.has_value(), c.scans);
        if (c.scans)
            EXPECT_EQ(*value, c.value);
    }
    // 1e39 is beyond the largest finite float, about 3.4e38, so the scan fails.
    EXPECT_FALSE((NumProp<float, 0>::Scan(L"1e39").has_value()));
    EXPECT_EQ((NumProp<float, 0>::Scan(L"3.5").value_or(0)), 3.5f);
}

TEST_F(ValueEditors, AHexFieldRefusesSignsAndDotsAndReportsToItsDelegate)
{
    Received received;
    // The field reports to a delegate instead of writing through a pointer, and it starts as eight
    // zero digits.
    auto* hex = new NumProp<uint32_t, 1>(Delegate<void(uint32_t)>(&received, &Received::Take));
    Panel({hex});
    EXPECT_EQ(hex->mEdit->mText, L"00000000");
    // The sign, the dot and the "Z" are refused. The lowercase "a" is kept as typed, and on Enter
    // it scans as 0x1A.
    Retype(hex->mEdit, L"-1.aZ");
    EXPECT_EQ(hex->mEdit->mText, L"1a");
    Press(kReturn, kReturn);
    EXPECT_EQ(received.mValues, std::vector<uint32_t>{0x1Au});
}

TEST_F(ValueEditors, ASliderRunsFromItsMinimumWithATenthAsPage)
{
    Received received;
    // The value is 30 on a range of 10 to 110. The bar holds 30 - 10 = 20, and its page is (110 -
    // 10) / 10 = 10.
    auto* slider = new SliderProp(30, Delegate<void(float)>(&received, &Received::TakeFloat), 10, 110);
    Panel({slider});
    EXPECT_EQ(slider->mHeight, 10);
    EXPECT_EQ(slider->mScrollBar->mPageSize, 10.0);
    EXPECT_EQ(slider->mScrollBar->mMaximum, 110.0);
    EXPECT_EQ(slider->mScrollBar->mValue, 20.0);
    EXPECT_TRUE(received.mFloats.empty());
    // Moving far past the end reports the top of the range, 110.
    slider->mScrollBar->ChangePosition(1000);
    ASSERT_FALSE(received.mFloats.empty());
    EXPECT_EQ(received.mFloats.back(), 110.0f);
    // Display shows without telling anyone.
    const size_t told = received.mFloats.size();
    slider->Display(50);
    // 50 - 10 = 40 on the bar, and the delegate is not called.
    EXPECT_EQ(slider->mScrollBar->mValue, 40.0);
    EXPECT_EQ(received.mFloats.size(), told);
}

TEST_F(ValueEditors, ChannelsAreTruncatedAndClamped)
{
    struct Case
    {
        float in;
        int32_t out;
    } cases[] = {{0.7f, 0}, {254.99f, 254}, {255.0f, 255}, {300.0f, 255}, {-4.5f, 0},
                 {std::numeric_limits<float>::infinity(), 255}, {std::nanf(""), 0}};
    // Values are truncated toward zero and then clamped to 0..255: 254.99 gives 254, -4.5 gives 0,
    // infinity gives 255 and NaN gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(ColorProp::ClampChannel(c.in), c.out) << c.in;

    Color colour(10, 20, 30, 40);
    auto* block = new ColorProp(L"Color", &colour);
    Panel({block});
    // A slider event with 0.7 writes the truncated 0 into the bound channel.
    block->mRed->OnScrollChanged(0, 0.7);
    EXPECT_EQ(colour.mRed, 0);
}

TEST_F(ValueEditors, ANewColourBlockIsCollapsedToItsHeader)
{
    Color colour(10, 20, 30, 40);
    auto* block = new ColorProp(L"Color", &colour);
    Panel({block});
    EXPECT_TRUE(block->mCollapsed);
    ASSERT_EQ(block->mRows.size(), 5u);
    for (PropertyBase* row : block->mRows)
        EXPECT_FALSE(row->mVisible);
    EXPECT_EQ(block->mHeight, block->mHeaderHeight);
    EXPECT_EQ(block->mHeaderHeight, mFonts.Wrapped(L"Color", 1000) + 24);
    // The hex text is alpha, red, green, blue: 40, 10, 20, 30 give 28 0A 14 1E.
    EXPECT_EQ(block->mHex->mEdit->mText, L"280A141E");
}

TEST_F(ValueEditors, TheRSliderAtItsEndSetsRedAndTheHexTextAndTheSwatch)
{
    Color colour(0x10, 0x20, 0x30, 0xFF);
    auto* block = new ColorProp(L"Color", &colour);
    Panel({block});
    // A click in the header at (100, 3) expands the block, which the slider drag needs.
    ClickOn(block, 100, 3);
    ASSERT_FALSE(block->mCollapsed);
    ScrollbarWidget* bar = block->mRed->mScrollBar;
    // Drag the thumb to the far right of the bar.
    const Point thumb = At(bar, bar->ThumbOffset() + 2, 5);
    // Move, press, drag 2000 pixels right and release. The thumb stops at the end of the bar, and
    // red becomes 255.
    mManager.OnMouseMove(thumb.mX, thumb.mY);
    mManager.OnMouseDown(thumb.mX, thumb.mY, CLICK_LEFT);
    mManager.OnMouseDrag(thumb.mX + 2000, thumb.mY);
    mManager.OnMouseUp(thumb.mX + 2000, thumb.mY, CLICK_LEFT);
    EXPECT_EQ(colour.mRed, 255);
    // Alpha FF, the new red FF, and the unchanged green 20 and blue 30.
    EXPECT_EQ(block->mHex->mEdit->mText, L"FFFF2030");

    DrawAll();
    const Point swatch = At(block, block->mSwatch.mX, block->mSwatch.mY);
    // Both ends of the fill, 3 pixels in, show the new colour; the corner pixel is expected to
    // differ.
    EXPECT_EQ(Pixel(swatch.mX + 3, swatch.mY + 3), 0xFFFF2030u);
    EXPECT_EQ(Pixel(swatch.mX + block->mSwatch.mWidth - 3, swatch.mY + 3), 0xFFFF2030u);
    EXPECT_EQ(Pixel(swatch.mX, swatch.mY), 0xFF999999u);
}

TEST_F(ValueEditors, TypingAHexColourAndEnterMovesAllFourSliders)
{
    Color colour(0, 0, 0, 0);
    auto* block = new ColorProp(L"Color", &colour);
    Panel({block});
    // The block is expanded first so that the hex field can be clicked.
    block->SetCollapsed(false);
    Retype(block->mHex->mEdit, L"FF336699");
    Press(kReturn, kReturn);
    // FF336699 splits into alpha FF, red 33, green 66 and blue 99, and every slider follows.
    EXPECT_EQ(colour, Color(0x33, 0x66, 0x99, 0xFF));
    EXPECT_EQ(block->mRed->mScrollBar->mValue, 0x33);
    EXPECT_EQ(block->mGreen->mScrollBar->mValue, 0x66);
    EXPECT_EQ(block->mBlue->mScrollBar->mValue, 0x99);
    EXPECT_EQ(block->mAlpha->mScrollBar->mValue, 0xFF);
}

TEST_F(ValueEditors, TheSwatchShowsTheColourOpaqueAndOverWhiteAndBlack)
{
    Color colour(0xFF, 0, 0, 0x80);
    auto* block = new ColorProp(L"Color", &colour);
    Panel({block});
    DrawAll();
    const Rect s = block->mSwatch;
    const Point origin = At(block, s.mX, s.mY);
    // The split point of the swatch's two parts (two thirds across) and of the right part's halves
    // (half the height).
    const int32_t w3 = s.mWidth * 2 / 3;
    const int32_t h2 = s.mHeight / 2;
    // Left two thirds: the colour at full alpha.
    EXPECT_EQ(Pixel(origin.mX + 2, origin.mY + 2), 0xFFFF0000u);
    // Right third: half red over white above, over black below.
    const uint32_t overWhite = Pixel(origin.mX + w3 + 2, origin.mY + 2);
    const uint32_t overBlack = Pixel(origin.mX + w3 + 2, origin.mY + h2 + 2);
    // Red at alpha 0x80 over white keeps red at FF, and green and blue come to about 255 * (1 -
    // 128/255) = 127 = 0x7F. Over black, red is about 0x80 and green and blue stay 0.
    EXPECT_EQ(overWhite >> 16 & 0xFF, 0xFFu);
    EXPECT_NEAR(static_cast<int>(overWhite >> 8 & 0xFF), 0x7F, 2);
    EXPECT_NEAR(static_cast<int>(overBlack >> 16 & 0xFF), 0x80, 2);
    EXPECT_EQ(overBlack & 0xFFFF, 0u);
}

TEST_F(ValueEditors, AColourChangedElsewhereShowsAfterTheNextEditInItsBlock)
{
    Color colour(1, 2, 3, 4);
    auto* block = new ColorProp(L"Color", &colour);
    Panel({block});
    colour.mRed = 200;
    mManager.UpdateFrame();
    // UpdateFrame alone does not bring the outside change to red into the slider.
    EXPECT_EQ(block->mRed->mScrollBar->mValue, 1.0);
    // Editing green refreshes the block from the bound colour: red becomes 200 = C8, and the hex
    // text reads 04 C8 32 03.
    block->mGreen->OnScrollChanged(0, 50);
    EXPECT_EQ(block->mRed->mScrollBar->mValue, 200.0);
    EXPECT_EQ(block->mHex->mEdit->mText, L"04C83203");
}
