// The scroll arrow button drawn in a real manager, read back as a picture of its pixels: the bevel,
// the pressed outline and the four arrow lines for every direction, id 0 always up or left.
#include "ButtonTestSupport.h"

#include "framework/widgets/ScrollbuttonWidget.h"

using namespace Pavo;
using namespace ButtonTest;

namespace {

// Draws buttons through the real manager and reads them back as text, so a failure prints the
// whole picture side by side.
class Scrollbuttons : public WidgetsFixture
{
protected:
    // The 12 x 12 button at (10, 10) as characters: K black, W white, g grey 132, . face 212.
    std::vector<std::string> Picture()
    {
        // The whole screen is redrawn first, so the picture shows the button's current state.
        DrawAll();
        std::vector<std::string> rows;
        for (int32_t y = 10; y < 22; ++y) {
            std::string row;
            for (int32_t x = 10; x < 22; ++x) {
                // clang-format off
                switch (Pixel(x, y)) {
                // Anything outside the four expected colours becomes '?', so a blended or stray
                // pixel fails the comparison.
                case 0xFF000000u: row += 'K'; break;
                case 0xFFFFFFFFu: row += 'W'; break;
                case 0xFF848484u: row += 'g'; break;
                case 0xFFD4D4D4u: row += '.'; break;
                default: row += '?'; break;
                }
                // clang-format on
            }
            rows.push_back(row);
        }
        return rows;
    }
};

} // namespace

// In each normal picture the outer top and left edge match the face, with a white inner highlight,
// a grey inner shadow and a black outer right and bottom edge. Only the arrow changes between
// directions.
TEST_F(Scrollbuttons, ArrowsPointByTypeAndIdZeroAlwaysUpOrLeft)
{
    // clang-format off
    const std::vector<std::string> up = {
        "...........K",
        ".WWWWWWWWWgK",
        ".W........gK",
        ".W........gK",
        ".W...K....gK",
        ".W..KKK...gK",
        ".W.KKKKK..gK",
        ".WKKKKKKK.gK",
        ".W........gK",
        ".W........gK",
        ".ggggggggggK",
        "KKKKKKKKKKKK",
    };
    // Down is up mirrored top to bottom within rows 4 ... 7.
    const std::vector<std::string> down = {
        "...........K",
        ".WWWWWWWWWgK",
        ".W........gK",
        ".W........gK",
        ".WKKKKKKK.gK",
        ".W.KKKKK..gK",
        ".W..KKK...gK",
        ".W...K....gK",
        ".W........gK",
        ".W........gK",
        ".ggggggggggK",
        "KKKKKKKKKKKK",
    };
    // The left and right arrows span rows 2 ... 8 and grow by one pixel per row to four at the
    // centre.
    const std::vector<std::string> left = {
        "...........K",
        ".WWWWWWWWWgK",
        ".W.....K..gK",
        ".W....KK..gK",
        ".W...KKK..gK",
        ".W..KKKK..gK",
        ".W...KKK..gK",
        ".W....KK..gK",
        ".W.....K..gK",
        ".W........gK",
        ".ggggggggggK",
        "KKKKKKKKKKKK",
    };
    const std::vector<std::string> right = {
        "...........K",
        ".WWWWWWWWWgK",
        ".W..K.....gK",
        ".W..KK....gK",
        ".W..KKK...gK",
        ".W..KKKK..gK",
        ".W..KKK...gK",
        ".W..KK....gK",
        ".W..K.....gK",
        ".W........gK",
        ".ggggggggggK",
        "KKKKKKKKKKKK",
    };
    // clang-format on
    struct Case
    {
        int32_t id;
        // Either an explicit direction or SCROLL_ARROW_BY_ID.
        int32_t arrowType;
        bool horizontal;
        const std::vector<std::string>* picture;
    } cases[] = {
        {0, SCROLL_ARROW_BY_ID, false, &up},    {1, SCROLL_ARROW_BY_ID, false, &down},
        {0, SCROLL_ARROW_DOWN, false, &up},     {5, SCROLL_ARROW_UP, false, &up},
        {0, SCROLL_ARROW_BY_ID, true, &left},   {1, SCROLL_ARROW_BY_ID, true, &right},
        {0, SCROLL_ARROW_RIGHT, false, &left},  {1, SCROLL_ARROW_LEFT, false, &left},
        {1, SCROLL_ARROW_RIGHT, false, &right},
    };
    // With SCROLL_ARROW_BY_ID the id picks the direction (0 up or left, 1 down or right) and
    // mHorizontal picks the axis. An explicit type sets the axis by itself, as RIGHT without
    // mHorizontal gives a left arrow. For id 0 it is turned to up or left, as the DOWN and RIGHT
    // cases with id 0 show.
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " type " + std::to_string(c.arrowType) + " horizontal " +
                     std::to_string(c.horizontal));
        auto* button = Own(new ScrollbuttonWidget(c.id, &mListener));
        button->SetBounds(10, 10, 12, 12);
        button->mArrowType = c.arrowType;
        button->mHorizontal = c.horizontal;
        EXPECT_EQ(Picture(), *c.picture);
        // Removing the button leaves the next case's button alone on the screen.
        mManager.RemoveChild(button);
    }
}

TEST_F(Scrollbuttons, PressedIsOutlinedWithTheArrowShiftedAndDisabledIsGrey)
{
    auto* button = Own(new ScrollbuttonWidget(0, &mListener));
    button->SetBounds(10, 10, 12, 12);
    // The pointer is placed over the button first, so the press lands on it.
    Move(15, 15);
    // Pressed, the bevel gives way to a grey outline, and the arrow sits one pixel right of and
    // below its place in the up picture.
    mManager.OnMouseDown(15, 15, CLICK_LEFT);
    // clang-format off
    const std::vector<std::string> pressed = {
        "gggggggggggg",
        "g..........g",
        "g..........g",
        "g..........g",
        "g..........g",
        "g.....K....g",
        "g....KKK...g",
        "g...KKKKK..g",
        "g..KKKKKKK.g",
        "g..........g",
        "g..........g",
        "gggggggggggg",
    };
    // clang-format on
    EXPECT_EQ(Picture(), pressed);
    mManager.OnMouseUp(15, 15, CLICK_LEFT);
    // The move is logged in button coordinates, 15 - 10 = 5.
    ExpectLog({"enter 0", "move 0 5 5", "pressed 0 0", "released 0 0"});

    // The pointer is moved off first, so the disabled button is drawn with nothing over it.
    Move(100, 100);
    // Disabled keeps the normal bevel and only turns the arrow grey.
    button->SetDisabled(true);
    // clang-format off
    const std::vector<std::string> disabled = {
        "...........K",
        ".WWWWWWWWWgK",
        ".W........gK",
        ".W........gK",
        ".W...g....gK",
        ".W..ggg...gK",
        ".W.ggggg..gK",
        ".Wggggggg.gK",
        ".W........gK",
        ".W........gK",
        ".ggggggggggK",
        "KKKKKKKKKKKK",
    };
    // clang-format on
    EXPECT_EQ(Picture(), disabled);
}
