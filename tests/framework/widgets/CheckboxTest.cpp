// The check box in a real manager: any button toggles it and tells the listener, SetChecked tells
// only when asked, and its three looks: two images, two cells of one image, or the framed square.
#include "ButtonTestSupport.h"

#include "framework/widgets/Checkbox.h"

using namespace Pavo;
using namespace ButtonTest;

namespace {

constexpr uint32_t kBackground = 0xFF102030u;

class Checkboxes : public WidgetsFixture
{
protected:
    Checkbox* MakeBox(CheckboxListener* listener)
    {
        auto* box = Own(new Checkbox(listener));
        box->SetBounds(10, 10, 9, 7);
        return box;
    }
    // The 9 x 7 box at (10, 10): W white, g grey 80, Y yellow, . background, ? anything else.
    std::vector<std::string> Picture()
    {
        DrawAll(kBackground);
        std::vector<std::string> rows;
        for (int32_t y = 10; y < 17; ++y) {
            std::string row;
            for (int32_t x = 10; x < 19; ++x) {
                switch (Pixel(x, y)) {
                case 0xFFFFFFFFu:
                    row += 'W';
                    break;
                case 0xFF505050u:
                    row += 'g';
                    break;
                case 0xFFFFFF00u:
                case 0xFFFEFE00u: // the line blender's opaque yellow
                    row += 'Y';
                    break;
                case kBackground:
                    row += '.';
                    break;
                default:
                    row += '?';
                    break;
                }
            }
            rows.push_back(row);
        }
        return rows;
    }
};

} // namespace

TEST_F(Checkboxes, AnyButtonTogglesAndTellsTheListener)
{
    Checkbox* box = MakeBox(&mListener);
    box->mId = 4;
    EXPECT_TRUE(box->mLinkCursorOnHover);
    Click(12, 12);
    Click(12, 12, CLICK_RIGHT);
    Click(12, 12, CLICK_MIDDLE);
    mManager.OnMouseDown(12, 12, CLICK_LEFT_DOUBLE);
    mManager.OnMouseUp(12, 12, CLICK_LEFT);
    ExpectLog({"checkbox 4 1", "checkbox 4 0", "checkbox 4 1", "checkbox 4 0"});
    EXPECT_FALSE(box->IsChecked());

    box->SetChecked(true, false);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(mLog, Log{});
    box->SetChecked(true, true);
    ExpectLog({"checkbox 4 1"});

    // Without a listener it still toggles.
    Checkbox* quiet = MakeBox(nullptr);
    quiet->SetBounds(50, 50, 9, 7);
    Click(52, 52);
    quiet->SetChecked(false, true);
    Click(52, 52);
    EXPECT_TRUE(quiet->IsChecked());
    EXPECT_EQ(mLog, Log{});
}

TEST_F(Checkboxes, WithoutImagesAWhiteFrameAroundAGreySquareAndAYellowCross)
{
    Checkbox* box = MakeBox(&mListener);
    const std::vector<std::string> unchecked = {
        "WWWWWWWWW", "WgggggggW", "WgggggggW", "WgggggggW", "WgggggggW", "WgggggggW", "WWWWWWWWW",
    };
    EXPECT_EQ(Picture(), unchecked);
    box->SetChecked(true, false);
    // Lines (1, 1)-(7, 5) and (8, 1)-(1, 5).
    const std::vector<std::string> picture = Picture();
    EXPECT_EQ(picture[0], "WWWWWWWWW");
    EXPECT_EQ(picture[6], "WWWWWWWWW");
    EXPECT_EQ(picture[1][1], 'Y');
    EXPECT_EQ(picture[5][7], 'Y');
    EXPECT_EQ(picture[1][8], 'Y'); // the second line starts on the frame
    EXPECT_EQ(picture[5][1], 'Y');
    EXPECT_EQ(picture[3][4], 'Y'); // they cross in the middle
    EXPECT_EQ(picture[1][4], 'g');
}

TEST_F(Checkboxes, ImagesOrCellsShowTheState)
{
    auto sheet = MagickImage("-size 18x7 xc:'#FF0000' -fill '#0000FF' -draw 'rectangle 9,0 17,6'");
    auto checkedImage = SolidImage(9, 7, 0xFF00FF00u);
    ASSERT_NE(sheet, nullptr);
    Checkbox* box = MakeBox(&mListener);

    // Two cells of the unchecked image.
    box->mUncheckedImage = sheet.get();
    box->mUncheckedRect = Rect(0, 0, 9, 7);
    box->mCheckedRect = Rect(9, 0, 9, 7);
    DrawAll(kBackground);
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(Pixel(18, 16), 0xFFFF0000u);
    box->SetChecked(true, false);
    DrawAll(kBackground);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000FFu);

    // Two whole images.
    box->mCheckedRect = Rect(0, 0, 0, 0);
    box->mCheckedImage = checkedImage.get();
    DrawAll(kBackground);
    EXPECT_EQ(Pixel(18, 16), 0xFF00FF00u);
    box->SetChecked(false, false);
    DrawAll(kBackground);
    EXPECT_EQ(Pixel(18, 16), 0xFFFF0000u); // the sheet, whole: its red left half
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);

    // One image without cells draws nothing.
    box->mUncheckedImage = nullptr;
    DrawAll(kBackground);
    EXPECT_EQ(Pixel(10, 10), kBackground);
}
