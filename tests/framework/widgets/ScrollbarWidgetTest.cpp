// The scroll bar in a real manager: range and page enabling, disabling and hiding, the thumb's
// geometry with its minimum length, paging with its repeat timing counted in updates, the arrow
// repeat, thumb dragging, and the drawn track and thumb pixel by pixel.
#include "ButtonTestSupport.h"

#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"

using namespace Pavo;
using namespace ButtonTest;

namespace {

// Writes each scroll report into the fixture's log as "scroll <id> <value>". The value is cut to
// an int by static_cast, so 37.9 would show as 37.
class ScrollLog : public ScrollListener
{
public:
    explicit ScrollLog(Log* log) : mLog(log) {}
    void OnScrollChanged(int32_t id, double value) override
    {
        mLog->push_back("scroll " + std::to_string(id) + " " + std::to_string(static_cast<int>(value)));
    }
    Log* mLog;
};

class Scrollbars : public WidgetsFixture
{
protected:
    // mLog belongs to the WidgetsFixture base, which is built before this member, so the pointer
    // given to mScrollLog is already valid.
    Scrollbars() : mScrollLog(&mLog) {}
    // Vertical, 16 wide at (10, 10): 16-pixel arrows at each end and a 100-pixel track between.
    ScrollbarWidget* MakeBar(double maximum, double page)
    {
        auto* bar = Own(new ScrollbarWidget(&mScrollLog));
        // The height of 132 is two 16-pixel arrows plus the 100-pixel track.
        bar->PlaceInside(10, 10, 16, 132);
        bar->ChangeRange(maximum);
        bar->ChangePage(page);
        // Setting the range and page can report, so the log is emptied to leave each test only its
        // own reports.
        mLog.clear();
        return bar;
    }
    ScrollLog mScrollLog;
};

} // namespace

TEST_F(Scrollbars, ScrollableOnlyWhenTheRangeExceedsThePage)
{
    // Without a range the bar starts disabled, and so do both arrows.
    auto* bar = Own(new ScrollbarWidget(&mScrollLog));
    EXPECT_TRUE(bar->mDisabled);
    EXPECT_TRUE(bar->mUpButton->mDisabled);
    EXPECT_TRUE(bar->mDownButton->mDisabled);
    EXPECT_EQ(bar->mUpButton->mParent, bar);
    // The down arrow carries id 1; the arrow tests below press id 0 to step up.
    EXPECT_EQ(bar->mDownButton->mId, 1);

    // A range equal to the page leaves nothing to scroll, so the bar stays disabled but stays
    // visible until asked to hide.
    bar->ChangeRange(100);
    bar->ChangePage(100);
    EXPECT_TRUE(bar->mDisabled);
    EXPECT_TRUE(bar->mVisible);
    // Hiding reaches both arrows as well.
    bar->HideWhenNotScrollable(true);
    EXPECT_FALSE(bar->mVisible);
    EXPECT_FALSE(bar->mUpButton->mVisible);
    EXPECT_FALSE(bar->mDownButton->mVisible);

    // One unit past the page enables the bar and shows it again, and becoming scrollable reports
    // nothing.
    bar->ChangeRange(101);
    EXPECT_FALSE(bar->mDisabled);
    EXPECT_FALSE(bar->mDownButton->mDisabled);
    EXPECT_TRUE(bar->mVisible);
    EXPECT_TRUE(bar->mUpButton->mVisible);
    EXPECT_EQ(mLog, Log{});

    // Shrinking the range pulls the value back and reports it; ChangePosition always reports.
    bar->ChangePosition(1);
    bar->ChangeRange(300);
    // The top position is range minus page. 300 - 100 = 200 caps 250, range 150 pulls 200 back to
    // 150 - 100 = 50, and -5 goes to 0. The clamped positions 200 and 0 each appear twice in the
    // log.
    bar->ChangePosition(250);
    bar->ChangeRange(150);
    bar->ChangePosition(-5);
    ExpectLog({"scroll 0 1", "scroll 0 200", "scroll 0 200", "scroll 0 50", "scroll 0 0", "scroll 0 0"});
    EXPECT_FALSE(bar->IsAtLimit());
    // JumpToLimit moves to range minus page, 50 here, and reports it like any other change.
    bar->JumpToLimit();
    EXPECT_EQ(bar->mValue, 50);
    EXPECT_TRUE(bar->IsAtLimit());
    ExpectLog({"scroll 0 50"});
}

TEST_F(Scrollbars, ButtonsAndGeometryFollowOrientationAndRange)
{
    ScrollbarWidget* bar = MakeBar(1000, 10);
    // The down arrow sits at 132 - 16 = 116 in the bar's own coordinates.
    EXPECT_EQ(bar->mDownButton->GetBounds(), Rect(0, 116, 16, 16));
    EXPECT_EQ(bar->TrackSpan(), 100);
    // The proportional length 100 * 10 / 1000 = 1 is raised to the minimum length of 8.
    EXPECT_EQ(bar->ThumbLength(), 8); // not 1
    bar->ChangePage(250);
    // 100 * 250 / 1000 = 25 is above the minimum, so it is kept as it is.
    EXPECT_EQ(bar->ThumbLength(), 25);
    bar->ChangePosition(375); // (100 - 25) * 375 / 750 = 37.5, rounded up
    // Offsets count from the bar's top, so the 16-pixel up arrow is added to the 38 pixels of
    // travel.
    EXPECT_EQ(bar->ThumbOffset(), 16 + 38);
    // LocateOnTrack answers -1 before the thumb, 0 on it and 1 after it. The thumb covers 54 ...
    // 78, that is 54 + 25 - 1.
    EXPECT_EQ(bar->LocateOnTrack(0, 53), -1);
    EXPECT_EQ(bar->LocateOnTrack(0, 54), 0);
    EXPECT_EQ(bar->LocateOnTrack(0, 78), 0);
    EXPECT_EQ(bar->LocateOnTrack(0, 79), 1);
    // Offset 75 is the full travel, 100 - 25, so the value goes to the top position 1000 - 250 =
    // 750.
    bar->PlaceThumb(16 + 75);
    EXPECT_EQ(bar->mValue, 750);
    bar->mFullLengthThumb = true;
    // The full-length option gives 16 here, the same as the bar's width, whatever the page.
    EXPECT_EQ(bar->ThumbLength(), 16);

    bar->ChooseOrientation(true);
    EXPECT_TRUE(bar->mUpButton->mHorizontal);
    EXPECT_TRUE(bar->mDownButton->mHorizontal);
    // The arrows become squares of the bar's height, 20, which leaves 140 - 40 = 100 for the
    // track.
    bar->PlaceInside(0, 0, 140, 20);
    EXPECT_EQ(bar->mUpButton->GetBounds(), Rect(0, 0, 20, 20));
    EXPECT_EQ(bar->mDownButton->GetBounds(), Rect(120, 0, 20, 20));
    EXPECT_EQ(bar->TrackSpan(), 100);
    // Horizontally the x coordinate decides: 19 lies inside the first arrow, before the thumb, and
    // y 500 plays no part.
    EXPECT_EQ(bar->LocateOnTrack(19, 500), -1);

    // Not scrollable: no thumb, the offset at the first arrow.
    bar->ChangePage(2000);
    EXPECT_EQ(bar->ThumbLength(), 0);
    // An empty thumb still has its offset at the end of the first arrow, 20.
    EXPECT_EQ(bar->ThumbOffset(), 20);

    // A thumb as long as the track cannot be placed.
    bar->mFullLengthThumb = false;
    // The minimum length of 8 on a track of 8 leaves the thumb no room to move.
    bar->ChangePage(990);
    bar->PlaceInside(0, 0, 48, 20); // track 8, thumb 8
    // The page and size changes can report, so the log is cleared to show that PlaceThumb adds
    // nothing.
    mLog.clear();
    bar->PlaceThumb(25);
    EXPECT_EQ(bar->mValue, 0);
    EXPECT_EQ(mLog, Log{});
}

TEST_F(Scrollbars, PagingRepeatsAfter25UpdatesThenEvery5UntilTheThumbReachesThePointer)
{
    // A page of 100 in 1000 gives a 10-pixel thumb, 100 * 100 / 1000, with 90 pixels of travel.
    ScrollbarWidget* bar = MakeBar(1000, 100);
    bar->ChangePosition(500); // thumb 10 long at 16 + 50
    mLog.clear();
    // Local y 30 is above the thumb at 66, so the press pages back at once, 500 - 100 = 400, and
    // mode 1 marks backward paging.
    mManager.OnMouseDown(18, 10 + 30, CLICK_LEFT);
    EXPECT_EQ(bar->mPageRepeatMode, 1);
    ExpectLog({"scroll 0 400"});
    std::vector<int> pagedAt;
    // Records which updates change the value, so the delays are pinned in updates rather than in
    // time.
    for (int update = 1; update <= 60; ++update) {
        const double before = bar->mValue;
        bar->Update();
        if (bar->mValue != before)
            pagedAt.push_back(update);
    }
    // 300 at 25, 200 at 30, 100 at 35: the thumb (26 ... 35) now holds the pointer.
    EXPECT_EQ(pagedAt, (std::vector<int>{25, 30, 35}));
    // Once the thumb covers the pointer, the mode drops to 0 and paging stops at 100. The offset
    // is 16 + 90 * 100 / 900 = 26, so the thumb spans 26 ... 35 and the pointer is at 30.
    EXPECT_EQ(bar->mPageRepeatMode, 0);
    EXPECT_EQ(bar->mValue, 100);
    mManager.OnMouseUp(18, 10 + 30, CLICK_LEFT);

    // Forward, released early: no repeat after the release.
    mLog.clear();
    // Local y 110 is below the thumb at 26 ... 35, so the press pages forward, 100 + 100 = 200,
    // and mode 2 marks forward paging.
    mManager.OnMouseDown(18, 10 + 110, CLICK_LEFT);
    ExpectLog({"scroll 0 200"});
    EXPECT_EQ(bar->mPageRepeatMode, 2);
    // Ten updates stay inside the 25-update delay, so no repeat has come yet.
    for (int update = 0; update < 10; ++update)
        bar->Update();
    mManager.OnMouseUp(18, 10 + 110, CLICK_LEFT);
    // After the release no update pages, however many pass.
    for (int update = 0; update < 40; ++update)
        bar->Update();
    EXPECT_EQ(bar->mValue, 200);

    // A disabled bar ignores the track.
    bar->ChangePage(1000);
    mLog.clear();
    // This is called on the bar directly, in its own coordinates, without going through the
    // manager.
    bar->OnMouseButtonDown(8, 110, 0, 1);
    EXPECT_EQ(bar->mPageRepeatMode, 0);
    EXPECT_EQ(mLog, Log{});
}

TEST_F(Scrollbars, ArrowsStepByOneAndRepeatAfter25HeldReports)
{
    ScrollbarWidget* bar = MakeBar(1000, 100);
    // Id 1 is the down arrow, so the press is one step forward from 0.
    bar->OnButtonPressed(1, 0);
    EXPECT_EQ(bar->mValue, 1);
    std::vector<int> steppedAt;
    // The first 24 held reports do nothing, and from the 25th on each one steps once, so 28
    // reports give 4 steps.
    for (int held = 1; held <= 28; ++held) {
        const double before = bar->mValue;
        bar->OnButtonHeld(1);
        if (bar->mValue != before)
            steppedAt.push_back(held);
    }
    EXPECT_EQ(steppedAt, (std::vector<int>{25, 26, 27, 28}));
    EXPECT_EQ(bar->mValue, 5);
    // A press on the up arrow, id 0, clears the hold count and steps back one, from 5 to 4.
    bar->OnButtonPressed(0, 0);
    EXPECT_EQ(bar->mArrowHoldCounter, 0);
    EXPECT_EQ(bar->mValue, 4);
}

TEST_F(Scrollbars, DraggingTheThumbMovesTheValueByThePointerTravel)
{
    ScrollbarWidget* bar = MakeBar(1000, 100);
    // Thumb at 16 ... 25; grab it at 20 and move 45 pixels: offset 61, value 450.
    mManager.OnMouseDown(18, 10 + 20, CLICK_LEFT);
    // A press on the thumb starts a drag without moving the value or reporting.
    EXPECT_TRUE(bar->mThumbDragging);
    EXPECT_EQ(mLog, Log{});
    // A travel of 45 puts the thumb at 16 + 45 = 61, and (61 - 16) / 90 * 900 = 450.
    mManager.OnMouseMove(18, 10 + 65);
    EXPECT_EQ(bar->mValue, 450);
    // The drag follows the pointer even off the bar, and the value clamps at the top position 1000
    // - 100 = 900.
    mManager.OnMouseMove(50, 10 + 500);
    EXPECT_EQ(bar->mValue, 900);
    mManager.OnMouseUp(50, 10 + 500, CLICK_LEFT);
    EXPECT_FALSE(bar->mThumbDragging);
}

TEST_F(Scrollbars, TrackAndThumbArePaintedExactly)
{
    ScrollbarWidget* bar = MakeBar(1000, 100);
    bar->ChangePosition(500); // thumb rows 66 ... 75 of the bar
    // Maps each of the bar's 16 columns in local rows top ... bottom - 1 to a letter. Any other
    // colour shows as '?', so a stray shade fails the match.
    auto picture = [&](int32_t top, int32_t bottom) {
        std::vector<std::string> rows;
        for (int32_t y = top; y < bottom; ++y) {
            std::string row;
            for (int32_t x = 10; x < 26; ++x) {
                switch (Pixel(x, 10 + y)) {
                case 0xFFE8E8E8u: row += 't'; break;
                case 0xFF303030u: row += 'p'; break;
                case 0xFFD4D4D4u: row += 'L'; break;
                case 0xFFFFFFFFu: row += 'W'; break;
                case 0xFF000000u: row += 'K'; break;
                case 0xFF848484u: row += 'g'; break;
                default: row += '?'; break;
                }
            }
            rows.push_back(row);
        }
        return rows;
    };
    DrawAll();
    // Two plain track rows lie on each side of the thumb. The thumb has a light top and left edge,
    // a white inner highlight, a grey inner shadow, and a black right and bottom edge.
    EXPECT_EQ(picture(64, 78), (std::vector<std::string>{
                                   "tttttttttttttttt",
                                   "tttttttttttttttt",
                                   "LLLLLLLLLLLLLLLK",
                                   "LWWWWWWWWWWWWWgK",
                                   "LWLLLLLLLLLLLLgK",
                                   "LWLLLLLLLLLLLLgK",
                                   "LWLLLLLLLLLLLLgK",
                                   "LWLLLLLLLLLLLLgK",
                                   "LWLLLLLLLLLLLLgK",
                                   "LWLLLLLLLLLLLLgK",
                                   "LggggggggggggggK",
                                   "KKKKKKKKKKKKKKKK",
                                   "tttttttttttttttt",
                                   "tttttttttttttttt",
                               }));
    // Paging back darkens the track before the thumb only.
    mManager.OnMouseDown(18, 10 + 30, CLICK_LEFT);
    // The press above the thumb pages back to 400, which moves the thumb from 66 to 16 + 40 = 56.
    DrawAll();
    EXPECT_EQ(picture(20, 21), std::vector<std::string>{"pppppppppppppppp"});
    EXPECT_EQ(picture(55, 56), std::vector<std::string>{"pppppppppppppppp"}); // the thumb moved to 56
    // Row 100, after the thumb, keeps the normal track colour.
    EXPECT_EQ(picture(100, 101), std::vector<std::string>{"tttttttttttttttt"});
    mManager.OnMouseUp(18, 10 + 30, CLICK_LEFT);
    DrawAll();
    // The release takes the darkening off the track before the thumb.
    EXPECT_EQ(picture(20, 21), std::vector<std::string>{"tttttttttttttttt"});
}
