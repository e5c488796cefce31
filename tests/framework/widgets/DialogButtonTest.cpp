// The dialog button in a real manager: its box stretched as a 3 x 3 grid (whole, or a cell of a
// sheet per state), the press offset, the over fade between cells and the caption place, each
// compared with the same drawing done straight through the graphics.
#include "ButtonTestSupport.h"

#include "framework/graphics/SysFont.h"
#include "framework/widgets/DialogButton.h"
#include "platform/win32/WinGdiText.h"

using namespace Pavo;
using namespace ButtonTest;

namespace {

constexpr uint32_t kDialogButtonBackground = 0xFF102030u;

// A 9 x 9 box per cell: corners, edges and middle in their own colours, so a wrong cut shows.
std::string BoxDraw(int32_t left, const char* corner, const char* edge, const char* middle)
{
    auto rect = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* colour) {
        return std::string(" -fill '") + colour + "' -draw 'rectangle " + std::to_string(left + x0) + "," +
               std::to_string(y0) + " " + std::to_string(left + x1) + "," + std::to_string(y1) + "'";
    };
    return rect(0, 0, 8, 8, edge) + rect(3, 3, 5, 5, middle) + rect(0, 0, 2, 2, corner) +
           rect(6, 0, 8, 2, corner) + rect(0, 6, 2, 8, corner) + rect(6, 6, 8, 8, corner);
}

class DialogButtons : public WidgetsFixture
{
protected:
    void SetUp() override
    {
        setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1);
        mSheet = MagickImage("-size 36x9 xc:none" + BoxDraw(0, "#FF0000", "#00FF00", "#0000FF") +
                             BoxDraw(9, "#FFFF00", "#00FFFF", "#FF00FF") +
                             BoxDraw(18, "#800000", "#008000", "#000080") +
                             BoxDraw(27, "#404040", "#808080", "#C0C0C0"));
        ASSERT_NE(mSheet, nullptr) << "ImageMagick could not make the box sheet";
        mBox = MagickImage("-size 9x9 xc:none" + BoxDraw(0, "#FF0000", "#00FF00", "#0000FF"));
        ASSERT_NE(mBox, nullptr);
    }
    void TearDown() override { unsetenv("PAVO_FONT_FILE"); }

    // The reference screen with whatever the callback draws over the background.
    template <class Paint> std::vector<uint32_t> Reference(Paint paint)
    {
        MemoryImage reference;
        reference.CreateBlank(W, H);
        Graphics g(&reference);
        g.mColor = Color(kDialogButtonBackground);
        g.FillRectangle(0, 0, W, H);
        paint(g);
        return PixelsOf(reference);
    }

    std::unique_ptr<MemoryImage> mSheet;
    std::unique_ptr<MemoryImage> mBox;
};

} // namespace

TEST_F(DialogButtons, AWholeBoxShiftsWithItsCaptionWhenPressed)
{
    auto* button = Own(new DialogButton(1000, &mListener));
    button->SetBounds(20, 30, 60, 24);
    button->mBoxImage = mBox.get();
    button->mLabel = L"OK";
    button->mLabelOffsetX = 2;
    button->mLabelOffsetY = -1;
    SysFont font("Arial Unicode MS", 12, DEFAULT_CHARSET);
    const int32_t ascent = font.Ascent();
    const int32_t textX = (60 - font.WideTextWidth(L"OK", 1, 1, 0)) / 2 + 2;
    const int32_t textY = -1 + (ascent + 24 - ascent / 6 - font.ExtraLineSpacing() - 1) / 2;

    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(PixelsOf(mScreen), Reference([&](Graphics& g) {
                  g.mTransX = 20;
                  g.mTransY = 30;
                  g.DrawImageGrid(Rect(0, 0, 60, 24), mBox.get());
                  g.mFont = &font;
                  g.mColor = Color(255, 255, 255);
                  g.DrawText(L"OK", textX, textY);
              }));

    Move(30, 35);
    mManager.OnMouseDown(30, 35, CLICK_LEFT);
    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(PixelsOf(mScreen), Reference([&](Graphics& g) {
                  // Still clipped to the button's own bounds.
                  g.mClipRect = Rect(20, 30, 60, 24);
                  g.mTransX = 21;
                  g.mTransY = 31;
                  g.DrawImageGrid(Rect(0, 0, 60, 24), mBox.get());
                  g.mFont = &font;
                  g.mColor = Color(255, 255, 255);
                  g.DrawText(L"OK", textX, textY);
              }));
    // The red corner moved one pixel down and right.
    EXPECT_EQ(Pixel(20, 30), kDialogButtonBackground);
    EXPECT_EQ(Pixel(21, 31), 0xFFFF0000u);
    mManager.OnMouseUp(30, 35, CLICK_LEFT);
    ExpectLog({"enter 1000", "move 1000 10 5", "pressed 1000 0", "released 1000 0"});
    // The hover showed the link cursor, and its end the default one.
    Move(150, 140);
    EXPECT_EQ(mHost.GetAppliedKinds(), (std::vector<int32_t>{CURSOR_LINK, CURSOR_DEFAULT}));
}

TEST_F(DialogButtons, CellsOfASheetFollowTheStateAndStayPutWhenPressed)
{
    auto* button = Own(new DialogButton(1001, &mListener));
    button->SetBounds(20, 30, 45, 27);
    button->mBoxImage = mSheet.get();
    button->mNormalRect = Rect(0, 0, 9, 9);
    button->mOverRect = Rect(9, 0, 9, 9);
    button->mDownRect = Rect(18, 0, 9, 9);
    button->mDisabledRect = Rect(27, 0, 9, 9);
    auto grid = [&](Rect cell) {
        return Reference([&](Graphics& g) {
            g.mTransX = 20;
            g.mTransY = 30;
            g.DrawImageGrid(Rect(0, 0, 45, 27), cell, mSheet.get());
        });
    };

    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(PixelsOf(mScreen), grid(button->mNormalRect));
    Move(30, 40);
    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(PixelsOf(mScreen), grid(button->mOverRect));
    mManager.OnMouseDown(30, 40, CLICK_LEFT);
    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(PixelsOf(mScreen), grid(button->mDownRect));
    EXPECT_EQ(Pixel(20, 30), 0xFF800000u);
    mManager.OnMouseUp(30, 40, CLICK_LEFT);
    Move(150, 140);
    button->SetDisabled(true);
    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(PixelsOf(mScreen), grid(button->mDisabledRect));
    button->SetDisabled(false);

    // Half faded: the normal cell, then the over cell blended over it.
    button->mOverAlpha = 0.5;
    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(PixelsOf(mScreen), Reference([&](Graphics& g) {
                  g.mTransX = 20;
                  g.mTransY = 30;
                  g.DrawImageGrid(Rect(0, 0, 45, 27), button->mNormalRect, mSheet.get());
                  g.mColorizeImages = true;
                  g.mColor = Color(255, 255, 255, 127);
                  g.DrawImageGrid(Rect(0, 0, 45, 27), button->mOverRect, mSheet.get());
              }));
}

TEST_F(DialogButtons, WithoutABoxItIsAPlainButtonWithWhiteCaptions)
{
    auto* button = Own(new DialogButton(1000, nullptr));
    button->SetBounds(20, 30, 40, 20);
    EXPECT_EQ(button->GetColorAt(0), Color(255, 255, 255));
    EXPECT_EQ(button->GetColorAt(1), Color(255, 255, 255));
    EXPECT_EQ(button->GetColorAt(5), Color(212, 212, 212));
    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(Pixel(20, 30), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(30, 40), 0xFFD4D4D4u);
    // No listener: clicks go nowhere, safely.
    Click(30, 40);
    button->mDrawsNothing = true;
    DrawAll(kDialogButtonBackground);
    EXPECT_EQ(Pixel(30, 40), kDialogButtonBackground);
}
