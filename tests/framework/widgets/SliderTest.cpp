// Sliders in a real manager: the track click reported only at release, drags reported at every
// change and clamped, the cursor over the thumb, the three-cell track drawn from an ImageMagick
// image, the guards against empty geometry, and the scaled, tinted variant.
#include "ButtonTestSupport.h"

#include "framework/widgets/ScaleSlider.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/SliderListener.h"

#include <cstdio>

using namespace Pavo;
using namespace ButtonTest;

namespace {

constexpr uint32_t kSliderBackground = 0xFF102030u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;

class SliderLog : public SliderListener
{
public:
    explicit SliderLog(Log* log) : mLog(log) {}
    void OnSliderChanged(int32_t id, double value) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "slider %d %.3f", id, value);
        mLog->push_back(text);
    }
    Log* mLog;
};

class Sliders : public WidgetsFixture
{
protected:
    Sliders() : mSliderLog(&mLog)
    {
        // Three 3 x 4 cells: red cap, green middle, blue cap.
        mTrack = MagickImage("-size 9x4 xc:'#FF0000' -fill '#00FF00' -draw 'rectangle 3,0 5,3' "
                             "-fill '#0000FF' -draw 'rectangle 6,0 8,3'");
        mThumb = SolidImage(4, 6, kYellow);
    }
    // A 30 x 8 horizontal slider at (10, 10).
    Slider* MakeSlider()
    {
        auto* slider = Own(new Slider(mTrack.get(), mThumb.get(), 7, &mSliderLog));
        slider->SetBounds(10, 10, 30, 8);
        return slider;
    }
    // One letter per pixel of a row: R G B Y, '.' background, '?' anything else.
    std::string Row(int32_t y, int32_t x0, int32_t x1)
    {
        std::string row;
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t p = Pixel(x, y);
            row += p == kRed ? 'R' : p == kGreen ? 'G' : p == kBlue ? 'B' : p == kYellow ? 'Y' : p == kSliderBackground ? '.' : '?';
        }
        return row;
    }
    std::string Column(int32_t x, int32_t y0, int32_t y1)
    {
        std::string column;
        for (int32_t y = y0; y < y1; ++y) {
            const uint32_t p = Pixel(x, y);
            column += p == kRed ? 'R' : p == kGreen ? 'G' : p == kBlue ? 'B' : p == kYellow ? 'Y' : p == kSliderBackground ? '.' : '?';
        }
        return column;
    }

    SliderLog mSliderLog;
    std::unique_ptr<MemoryImage> mTrack;
    std::unique_ptr<MemoryImage> mThumb;
};

} // namespace

TEST_F(Sliders, TrackClickJumpsAndReportsOnlyAtRelease)
{
    ASSERT_NE(mTrack, nullptr);
    Slider* slider = MakeSlider();
    EXPECT_TRUE(slider->AnswersTrue());
    // Thumb 4 wide at 0; a press at x 15 (local 15) jumps to 15 / 30.
    mManager.OnMouseDown(25, 12, CLICK_LEFT);
    EXPECT_DOUBLE_EQ(slider->mValue, 0.5);
    EXPECT_EQ(mLog, Log{});
    mManager.OnMouseUp(25, 12, CLICK_LEFT);
    ExpectLog({"slider 7 0.500"});
    EXPECT_FALSE(slider->mDragging);

    // ChangeValue clamps and tells nobody.
    slider->ChangeValue(1.5);
    EXPECT_DOUBLE_EQ(slider->mValue, 1.0);
    slider->ChangeValue(-2);
    EXPECT_DOUBLE_EQ(slider->mValue, 0.0);
    EXPECT_EQ(mLog, Log{});
}

TEST_F(Sliders, DragReportsEveryChangeClampsAndReportsAgainAtRelease)
{
    Slider* slider = MakeSlider();
    slider->ChangeValue(0.5); // thumb at trunc(26 * 0.5) = 13
    Move(10 + 14, 12);
    mHost.ClearAppliedKinds();
    // Grabbed one pixel into the thumb.
    mManager.OnMouseDown(10 + 14, 12, CLICK_LEFT);
    EXPECT_TRUE(slider->mDragging);
    EXPECT_EQ(slider->mGrabOffsetX, 1);
    EXPECT_EQ(mHost.GetAppliedKinds(), std::vector<int32_t>{CURSOR_DRAGGING});
    // (x - 1) / 26 for each position; an unchanged value is not reported.
    mManager.OnMouseMove(10 + 14, 30);
    mManager.OnMouseMove(10 + 1 + 26, 12);
    mManager.OnMouseMove(10 + 200, 12);
    mManager.OnMouseMove(10 + 100, 12);
    mManager.OnMouseMove(-50, 12);
    EXPECT_EQ(mLog, (Log{"slider 7 1.000", "slider 7 0.000"}));
    mLog.clear();
    mManager.OnMouseMove(10 + 1 + 13, 12);
    mManager.OnMouseUp(10 + 1 + 13, 12, CLICK_LEFT);
    ExpectLog({"slider 7 0.500", "slider 7 0.500"});
    EXPECT_FALSE(slider->mDragging);
    EXPECT_EQ(mHost.GetCursorKind(), CURSOR_DEFAULT);
}

TEST_F(Sliders, CursorShowsTheDragKindOverTheThumbOnly)
{
    Slider* slider = MakeSlider();
    slider->ChangeValue(1.0); // thumb at 26 ... 29
    mHost.ClearAppliedKinds();
    Move(10 + 5, 12);
    Move(10 + 26, 12);
    Move(10 + 29, 12);
    Move(10 + 25, 12);
    EXPECT_EQ(mHost.GetAppliedKinds(), (std::vector<int32_t>{CURSOR_DEFAULT, CURSOR_DRAGGING, CURSOR_DRAGGING,
                                                             CURSOR_DEFAULT}));
    // Leaving applies the default unless a drag goes on.
    Move(10 + 27, 12);
    mHost.ClearAppliedKinds();
    Move(150, 100);
    EXPECT_EQ(mHost.GetAppliedKinds(), std::vector<int32_t>{CURSOR_DEFAULT});
    Move(10 + 27, 12);
    mManager.OnMouseDown(10 + 27, 12, CLICK_LEFT);
    mHost.ClearAppliedKinds();
    slider->OnMouseLeave();
    EXPECT_EQ(mHost.GetAppliedKinds(), std::vector<int32_t>{});
    mManager.OnMouseUp(10 + 27, 12, CLICK_LEFT);
}

TEST_F(Sliders, TrackIsTwoCapsAroundAClippedRunOfMiddleCellsUnderTheThumb)
{
    ASSERT_NE(mTrack, nullptr);
    Slider* slider = MakeSlider();
    slider->ChangeValue(0.5);
    DrawAll(kSliderBackground);
    // Track rows 12 ... 15 (y = (8 - 4) / 2); the thumb at x 13 ... 16, rows 11 ... 16.
    EXPECT_EQ(Row(12, 10, 40), "RRRGGGGGGGGGGYYYYGGGGGGGGGGBBB");
    EXPECT_EQ(Row(11, 10, 40), ".............YYYY.............");
    EXPECT_EQ(Row(16, 10, 40), ".............YYYY.............");
    EXPECT_EQ(Row(17, 8, 42), "..................................");

    // A width that is not a whole number of cells: the last middle cell is cut by the clip.
    slider->SetBounds(10, 10, 31, 8);
    slider->mThumbImage = nullptr;
    DrawAll(kSliderBackground);
    EXPECT_EQ(Row(13, 10, 42), "RRRGGGGGGGGGGGGGGGGGGGGGGGGGBBB.");

    // Vertical: caps at the top and bottom, the thumb centred across.
    slider->mHorizontal = false;
    slider->mThumbImage = mThumb.get();
    mTrack = MagickImage("-size 4x9 xc:'#FF0000' -fill '#00FF00' -draw 'rectangle 0,3 3,5' "
                         "-fill '#0000FF' -draw 'rectangle 0,6 3,8'");
    slider->mTrackImage = mTrack.get();
    slider->SetBounds(10, 10, 6, 20);
    slider->ChangeValue(1.0); // thumb rows trunc(14 * 1) = 14 ... 19, x (6 - 4) / 2 = 1
    DrawAll(kSliderBackground);
    EXPECT_EQ(Column(10, 10, 31), "RRRGGGGGGGGGGGGGGBBB.");
    EXPECT_EQ(Column(12, 10, 31), "RRRGGGGGGGGGGGYYYYYY.");
}

TEST_F(Sliders, EmptyGeometryLeavesTheValueAndDrawsWhatItCan)
{
    Slider* slider = MakeSlider();
    // No track: nothing at all, not even the thumb.
    slider->mTrackImage = nullptr;
    DrawAll(kSliderBackground);
    EXPECT_EQ(Row(13, 10, 40), std::string(30, '.'));

    // A track narrower than three pixels: no middle cell, no hang.
    auto narrow = SolidImage(2, 4, kRed);
    slider->mTrackImage = narrow.get();
    DrawAll(kSliderBackground);

    // A thumb as long as the slider cannot be dragged.
    auto wide = SolidImage(30, 6, kYellow);
    slider->mThumbImage = wide.get();
    slider->ChangeValue(0.25);
    mManager.OnMouseDown(20, 12, CLICK_LEFT);
    ASSERT_TRUE(slider->mDragging);
    mManager.OnMouseMove(35, 12);
    mManager.OnMouseUp(35, 12, CLICK_LEFT);
    EXPECT_DOUBLE_EQ(slider->mValue, 0.25);
    ExpectLog({"slider 7 0.250"});

    // A slider of no length: a click leaves the value.
    slider->mThumbImage = nullptr;
    slider->mHorizontal = false;
    slider->SetBounds(10, 10, 30, 0);
    slider->OnMouseDown(3, 0, CLICK_LEFT);
    EXPECT_DOUBLE_EQ(slider->mValue, 0.25);
}

TEST_F(Sliders, ScaleSliderKeepsItsCentreAndDrawsScaledAndTintedAboutIt)
{
    auto white = MagickImage("-size 9x4 xc:white");
    ASSERT_NE(white, nullptr);
    auto* slider = Own(new ScaleSlider(white.get(), nullptr, 2, &mSliderLog));
    slider->SetBoundsRect(Rect(50, 50, 31, 9));
    EXPECT_EQ(slider->mCentreX, 65);
    EXPECT_EQ(slider->mCentreY, 54);
    EXPECT_EQ(slider->mScale, 1.0f);

    slider->mColour = Color(0, 255, 0, 255);
    DrawAll(kSliderBackground);
    // White tinted green (the blender rounds 255 a little down).
    auto tinted = [&](int32_t x, int32_t y) {
        const uint32_t p = Pixel(x, y);
        return (p & 0xFFFF00FFu) == 0xFF000000u && ((p >> 8) & 0xFFu) >= 0xF0u;
    };
    EXPECT_TRUE(tinted(50, 52));
    EXPECT_TRUE(tinted(80, 55));
    EXPECT_EQ(Pixel(81, 55), kSliderBackground);

    // Half the size about the centre: 31 columns become 16 around x 65, 4 rows become 2.
    slider->mScale = 0.5f;
    DrawAll(kSliderBackground);
    std::string row;
    for (int32_t x = 50; x < 82; ++x)
        row += Pixel(x, 53) == kSliderBackground ? '.' : '#';
    EXPECT_EQ(row, ".......################.........");
    EXPECT_EQ(Pixel(50, 52), kSliderBackground);
    EXPECT_EQ(Pixel(65, 55), kSliderBackground);
}
