// The message box in a real manager: its buttons per mode, as siblings kept just in front of it,
// their layout and colours, the preferred height, the listener calls, modality, dragging with the
// clamp at every edge, the wait for a result on the recording host's scripted loop, and its
// pixels: the rectangle box, the grid box and the texts drawn by the system font.
#include "ButtonTestSupport.h"
#include "WidgetTestSupport.h"

#include "framework/graphics/SysFont.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "platform/win32/WinGdiText.h"

#include <climits>

using namespace Pavo;
using namespace ButtonTest;

namespace {

constexpr uint32_t kDialogBackground = 0xFF204060u;

class Dialogs : public WidgetsFixture
{
protected:
    void SetUp() override { setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1); }
    void TearDown() override { unsetenv("PAVO_FONT_FILE"); }

    // Builds dialog 9 with the texts "Heading" and "Body", the given footer and button mode, and
    // passes add on to Own. The default true puts the dialog among the manager's children; false
    // is used where only its members are inspected.
    Dialog* MakeDialog(int32_t mode, const std::wstring& footer = L"Done", bool add = true)
    {
        return Own(new Dialog(9, true, L"Heading", L"Body", footer, mode), add);
    }
    // Copies the manager's children in order, so that a whole stacking order can be compared in
    // one expectation.
    std::vector<Widget*> Children() { return {mManager.mChildren.begin(), mManager.mChildren.end()}; }
};

} // namespace

// The constructor's buttons per mode: 1 gives YES and NO, 2 gives OK and CANCEL, 3 gives one
// button captioned with the footer, and 0 or an out-of-range 7 gives none. The first button is
// always id 1000 and the second 1001.
TEST_F(Dialogs, ButtonModesMakeTheirButtons)
{
    struct Case
    {
        int32_t mode;
        const wchar_t* first;
        const wchar_t* second;
    } cases[] = {
        {1, L"YES", L"NO"},    {2, L"OK", L"CANCEL"}, {3, L"Done", nullptr},
        {0, nullptr, nullptr}, {7, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A dialog on the stack, never handed to the manager, is enough to inspect the buttons its
        // constructor makes.
        Dialog dialog(9, false, L"", L"", L"Done", c.mode);
        // ASSERT rather than EXPECT, because the lines below dereference the buttons whenever a
        // caption is expected.
        ASSERT_EQ(dialog.mFirstButton != nullptr, c.first != nullptr);
        ASSERT_EQ(dialog.mSecondButton != nullptr, c.second != nullptr);
        if (c.first) {
            EXPECT_EQ(dialog.mFirstButton->mLabel, c.first);
            EXPECT_EQ(dialog.mFirstButton->mId, 1000);
            EXPECT_EQ(dialog.mFirstButton->mListener, &dialog);
        }
        if (c.second) {
            EXPECT_EQ(dialog.mSecondButton->mLabel, c.second);
            EXPECT_EQ(dialog.mSecondButton->mId, 1001);
        }
    }
}

TEST_F(Dialogs, DefaultsAndColoursReachTheButtons)
{
    Dialog* dialog = MakeDialog(1, L"Done", false);
    EXPECT_EQ(dialog->mDialogListener, &mListener); // the host's default listener
    // INT32_MAX means no answer yet. WaitForResult returns the same value when its loop runs out
    // without a release.
    EXPECT_EQ(dialog->mResult, INT32_MAX);
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_TRUE(dialog->mShowsThrough);
    EXPECT_TRUE(dialog->mInvalidatesBeneath);
    EXPECT_EQ(dialog->mOverlayLevel, 1);
    // Seven entries. TheRectangleBoxAndItsShadowStrips shows that entries 5 and 6 paint the box
    // (grey 80) and its outline (white).
    const std::vector<Color> table = {Color(255, 255, 255), Color(255, 255, 0), Color(255, 255, 255),
                                      Color(0, 0, 0),       Color(0, 0, 0),     Color(80, 80, 80),
                                      Color(255, 255, 255)};
    EXPECT_EQ(dialog->mColorTable, table);
    // The button captions start black, and colours 3 and 4 stay theirs.
    for (DialogButton* button : {dialog->mFirstButton, dialog->mSecondButton}) {
        EXPECT_EQ(button->GetColorAt(0), Color(0, 0, 0));
        EXPECT_EQ(button->GetColorAt(1), Color(0, 0, 0));
    }
    // Dialog colours 3 and 4 are forwarded to every button as its colours 0 and 1. Colour 2 is not
    // forwarded, so the buttons' colour 2 stays black.
    dialog->SetColorAt(3, Color(200, 10, 10));
    dialog->SetColorAt(4, Color(10, 200, 10));
    dialog->SetColorAt(2, Color(1, 2, 3));
    for (DialogButton* button : {dialog->mFirstButton, dialog->mSecondButton}) {
        EXPECT_EQ(button->GetColorAt(0), Color(200, 10, 10));
        EXPECT_EQ(button->GetColorAt(1), Color(10, 200, 10));
        EXPECT_EQ(button->GetColorAt(2), Color(0, 0, 0));
    }
    dialog->OnScreenModeChanged(true); // nothing happens in the framework's own dialog
}

// Added after `below`, the dialog is followed at once by its two buttons. RaiseChild and
// LowerChild move the dialog and its buttons as one block, and RemoveChild takes all three out and
// clears the buttons' parent.
TEST_F(Dialogs, ButtonsAreSiblingsJustInFrontOfTheDialog)
{
    auto* below = Own(new Widget());
    Dialog* dialog = MakeDialog(2);
    auto* above = Own(new Widget());
    EXPECT_EQ(Children(),
              (std::vector<Widget*>{below, dialog, dialog->mFirstButton, dialog->mSecondButton, above}));
    EXPECT_EQ(dialog->mFirstButton->mManager, &mManager);

    mManager.RaiseChild(dialog);
    EXPECT_EQ(Children(),
              (std::vector<Widget*>{below, above, dialog, dialog->mFirstButton, dialog->mSecondButton}));
    mManager.LowerChild(dialog);
    EXPECT_EQ(Children(),
              (std::vector<Widget*>{dialog, dialog->mFirstButton, dialog->mSecondButton, below, above}));

    mManager.RemoveChild(dialog);
    EXPECT_EQ(Children(), (std::vector<Widget*>{below, above}));
    EXPECT_EQ(dialog->mFirstButton->mParent, nullptr);
    // A button that somebody put back into the manager leaves it when the dialog is deleted.
    Disown(dialog);
    mManager.AddChild(dialog->mFirstButton);
    // The destructor must take the re-added first button out of the manager. Only `below` and
    // `above` may remain.
    delete dialog;
    EXPECT_EQ(Children(), (std::vector<Widget*>{below, above}));
}

TEST_F(Dialogs, SetBoundsLaysTheButtonsOutAlongTheBottom)
{
    Dialog* two = MakeDialog(1);
    two->SetBounds(10, 20, 180, 100);
    // y = 20 + 100 - 24 - 24; inner width 180 - 48 = 132; each (132 - 8) / 2 = 62.
    EXPECT_EQ(two->mFirstButton->GetBounds(), Rect(34, 72, 62, 24));
    // Second x = 34 + 62 + 8: the first button's right edge plus the default gap of 8.
    EXPECT_EQ(two->mSecondButton->GetBounds(), Rect(104, 72, 62, 24));

    two->mFrameLeft = 3;
    two->mFrameRight = 4;
    two->mFrameBottom = 5;
    two->mButtonSideMargin = 6;
    two->mButtonGap = 11;
    two->mButtonHeight = 20;
    two->SetBounds(11, 20, 181, 100);
    // inner 181 - 48 - 7 = 126; (126 - 12 - 11) / 2 = 51 (truncated); x = 11 + 3 + 24 + 6.
    EXPECT_EQ(two->mFirstButton->GetBounds(), Rect(44, 71, 51, 20));
    // y = 20 + 100 - 5 - 24 - 20 = 71 with frame bottom 5 and button height 20. The second x = 44
    // + 51 + 11 adds the gap of 11.
    EXPECT_EQ(two->mSecondButton->GetBounds(), Rect(106, 71, 51, 20));

    Dialog* one = Own(new Dialog(3, false, L"", L"", L"Close", 3));
    one->SetBounds(0, 0, 100, 80);
    // One button spans the whole inner width 100 - 48 = 52, from x 24, at y = 80 - 24 - 24 = 32.
    EXPECT_EQ(one->mFirstButton->GetBounds(), Rect(24, 32, 52, 24));
    // Moving moves the buttons along.
    one->MoveTo(5, 6);
    // Moved by (5, 6) from (0, 0), the button shifts by the same amount, from (24, 32) to (29,
    // 38).
    EXPECT_EQ(one->mFirstButton->GetBounds(), Rect(29, 38, 52, 24));
}

// The expected height is rebuilt from the parts. 48 is the top and bottom padding. A heading adds
// its height less extra spacing. The body adds its height wrapped to width minus 52, with a 10 gap
// after a heading. A footer line adds the heading font's line advance after an 8 gap. Buttons add
// 8 + 24 + 8. For example, all empty in mode 2 gives 48 + 24 + 8 = 80.
TEST_F(Dialogs, ThePreferredHeightAddsThePartsThatAreThere)
{
    struct Case
    {
        const wchar_t* header;
        const wchar_t* lines;
        const wchar_t* footer;
        int32_t mode;
    } cases[] = {
        {L"", L"", L"", 0},
        {L"Heading", L"", L"", 0},
        {L"", L"Some words that wrap over more than one line of the box", L"", 0},
        {L"Heading", L"Body", L"Foot", 0},
        {L"Heading", L"Body", L"Foot", 3}, // the footer is the button's caption, not a line
        {L"", L"", L"", 2},
        {L"Heading", L"Body", L"Foot", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Dialog dialog(1, false, c.header, c.lines, c.footer, c.mode);
        dialog.mLineSpacingOffset = 3;
        const int32_t height = dialog.GetPreferredHeight(200);
        Font* head = dialog.mHeaderFont;
        Font* body = dialog.mBodyFont;
        ASSERT_NE(head, nullptr);
        ASSERT_NE(body, nullptr);
        // The heading font matches a size 14 system font of the named face.
        EXPECT_EQ(head->Height(), SysFont("Arial Unicode MS", 14, ANSI_CHARSET).Height());

        int32_t expected = 48; // content top and bottom
        bool before = false;
        if (*c.header) {
            expected += head->Height() - head->ExtraLineSpacing();
            before = true;
        }
        if (*c.lines) {
            Graphics g;
            g.mFont = body;
            expected += (before ? 10 : 0) +
                        g.MeasureWrappedTextHeight(200 - 52, c.lines, body->LineAdvance() + 3, nullptr);
            before = true;
        }
        // In mode 3 the footer is the button's caption, so it adds no line of its own.
        if (*c.footer && c.mode != 3) {
            expected += (before ? 8 : 0) + head->LineAdvance();
            before = true;
        }
        // Only modes 1 to 3 have buttons; 0 and the other cases add no button row.
        if (c.mode >= 1 && c.mode <= 3)
            expected += (before ? 8 : 0) + 24 + 8;
        EXPECT_EQ(height, expected);
    }
    // A long body takes more lines at a narrow width.
    Dialog narrow(1, false, L"", L"Some words that wrap over more than one line", L"", 0);
    // At 90 wide the wrapped body takes more lines than at 400, so the height grows.
    EXPECT_GT(narrow.GetPreferredHeight(90), narrow.GetPreferredHeight(400));
}

// Clicking NO logs pressed and released with dialog id 9 and button id 1001, and the release
// stores 1001 as the result.
TEST_F(Dialogs, ButtonsReportToTheDialogListenerAndSetTheResult)
{
    Dialog* dialog = MakeDialog(1);
    dialog->SetBounds(10, 10, 180, 120);
    const Rect no = dialog->mSecondButton->GetBounds();
    Click(no.mX + 5, no.mY + 5);
    ExpectLog({"dialog-pressed 9 1001", "dialog-released 9 1001"});
    EXPECT_EQ(dialog->mResult, 1001);
    // Other ids are ignored.
    dialog->OnButtonPressed(5);
    dialog->OnButtonReleased(5);
    dialog->OnButtonReleased(5, 0);
    EXPECT_EQ(mLog, Log{});
    EXPECT_EQ(dialog->mResult, 1001);
    // Without a listener the result still comes.
    dialog->mDialogListener = nullptr;
    const Rect yes = dialog->mFirstButton->GetBounds();
    Click(yes.mX + 5, yes.mY + 5);
    EXPECT_EQ(dialog->mResult, 1000);
    EXPECT_EQ(mLog, Log{});
}

TEST_F(Dialogs, AModalDialogBlocksTheMouseBelowIt)
{
    // A separate log, so that events reaching the widget below never mix with the dialog
    // listener's log.
    WidgetTest::EventLog& belowLog = mOtherLog;
    auto* below = Own(new WidgetTest::RecordingWidget("below", &belowLog));
    below->SetBounds(0, 0, W, H);
    Dialog* dialog = MakeDialog(2);
    dialog->SetBounds(40, 30, 120, 90);
    mManager.BeginModal(dialog);
    // (5, 5) lies outside the modal dialog, and the widget below must not see the click.
    Click(5, 5);
    EXPECT_EQ(belowLog, WidgetTest::EventLog{});
    const Rect ok = dialog->mFirstButton->GetBounds();
    Click(ok.mX + 3, ok.mY + 3);
    ExpectLog({"dialog-pressed 9 1000", "dialog-released 9 1000"});
    // Reordered under a new sibling, the buttons still come in front of it and keep working.
    auto* cover = Own(new Widget());
    cover->SetBounds(0, 0, 1, 1);
    // `cover` was added last and lies in front. Raising the dialog must bring its buttons back in
    // front of `cover` too, or the next click would miss OK.
    mManager.RaiseChild(dialog);
    Click(ok.mX + 3, ok.mY + 3);
    ExpectLog({"dialog-pressed 9 1000", "dialog-released 9 1000"});
    mManager.EndModal(dialog);
    Click(5, 5);
    // Once modality ends, the same click reaches the widget below again.
    EXPECT_FALSE(belowLog.empty());
}

// The dialog may be dragged at most 8 pixels past each screen edge. For example, grabbing at 60
// with x = 50 and dragging to -100 would place x at -110, which is clamped to -8.
TEST_F(Dialogs, DraggingIsClampedEightPixelsPastEveryEdge)
{
    Dialog* dialog = MakeDialog(0);
    dialog->SetBounds(50, 40, 100, 60);
    auto drag = [&](int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
        mManager.OnMouseMove(fromX, fromY);
        mManager.OnMouseDown(fromX, fromY, CLICK_LEFT);
        mManager.OnMouseMove(toX, toY);
    };
    struct Case
    {
        int32_t toX, toY;
        Rect bounds;
    } cases[] = {
        {-100, 50, Rect(-8, 40, 100, 60)},         // left
        {400, 50, Rect(W - 100 + 8, 40, 100, 60)}, // right
        {60, -100, Rect(50, -8, 100, 60)},         // top
        {60, 400, Rect(50, H - 60 + 8, 100, 60)},  // bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toX << "," << c.toY);
        dialog->SetBounds(50, 40, 100, 60);
        drag(60, 50, c.toX, c.toY);
        EXPECT_EQ(dialog->GetBounds(), c.bounds);
        // Releasing ends each drag, so every case starts from a fresh grab.
        mManager.OnMouseUp(c.toX, c.toY, CLICK_LEFT);
    }

    // The grab point is corrected: coming back, the dialog follows the mouse at once.
    dialog->SetBounds(50, 40, 100, 60);
    drag(60, 50, 0, 50);
    EXPECT_EQ(dialog->mX, -8);
    // The grab offset becomes mouse minus clamped x = 0 - (-8) = 8, not the original 60 - 50 = 10.
    // Moving to 30 therefore puts x at 30 - 8 = 22.
    EXPECT_EQ(dialog->mDragX, 8);
    mManager.OnMouseMove(30, 50);
    EXPECT_EQ(dialog->mX, 22);
    mManager.OnMouseUp(30, 50, CLICK_LEFT);
    EXPECT_FALSE(dialog->mDragging);
}

// Only a single left or middle press drags. A drag sets the dragging cursor and its release sets
// the default one, while a press that does not drag applies no cursor at all.
TEST_F(Dialogs, OnlyASingleLeftOrMiddleClickDragsAndTheCursorShowsIt)
{
    Dialog* dialog = MakeDialog(0);
    dialog->SetBounds(50, 40, 100, 60);
    struct Case
    {
        int32_t code;
        bool drags;
    } cases[] = {{CLICK_LEFT, true},
                 {CLICK_MIDDLE, true},
                 {CLICK_LEFT_DOUBLE, false},
                 {CLICK_RIGHT, false},
                 {CLICK_RIGHT_DOUBLE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dialog->SetBounds(50, 40, 100, 60);
        mHost.ClearAppliedKinds();
        mManager.OnMouseMove(60, 50);
        mManager.OnMouseDown(60, 50, c.code);
        mManager.OnMouseMove(70, 55);
        // A move of (10, 5) from the grab point shifts the bounds from (50, 40) to (60, 45).
        EXPECT_EQ(dialog->GetBounds(), c.drags ? Rect(60, 45, 100, 60) : Rect(50, 40, 100, 60));
        // The release matches the press: middle stays middle, codes below zero are sent up as a
        // right release, and the rest as a left one.
        mManager.OnMouseUp(70, 55,
                           c.code == CLICK_MIDDLE ? CLICK_MIDDLE
                           : c.code < 0           ? CLICK_RIGHT
                                                  : CLICK_LEFT);
        EXPECT_EQ(mHost.GetAppliedKinds(),
                  c.drags ? (std::vector<int32_t>{CURSOR_DRAGGING, CURSOR_DEFAULT}) : std::vector<int32_t>{});
    }
}

// The host runs the scripted steps in order, and step 2 clicks YES. The wait therefore returns
// 1000 after two steps, and with close true it closes dialog 9 on the host.
TEST_F(Dialogs, WaitForResultRunsTheLoopUntilAButtonIsReleased)
{
    Dialog* dialog = MakeDialog(1);
    dialog->SetBounds(10, 10, 180, 120);
    const Rect yes = dialog->mFirstButton->GetBounds();
    mHost.ScriptLoopSteps({[] {}, [&] { Click(yes.mX + 2, yes.mY + 2); }, [] {}, [] {}});
    EXPECT_EQ(dialog->WaitForResult(true), 1000);
    EXPECT_EQ(mHost.GetLoopSteps(), 2);
    EXPECT_EQ(mHost.GetClosedDialogs(), (std::vector<int32_t>{9}));
    ExpectLog({"dialog-pressed 9 1000", "dialog-released 9 1000"});
    // Without close it stays open; an exhausted loop ends the wait.
    dialog->mResult = INT32_MAX;
    EXPECT_EQ(dialog->WaitForResult(false), INT32_MAX);
    // The step count is cumulative: the remaining two steps run, then the exhausted script ends
    // the wait.
    EXPECT_EQ(mHost.GetLoopSteps(), 4);
    // With close false no second dialog is closed on the host.
    EXPECT_EQ(mHost.GetClosedDialogs().size(), 1u);
}

// The dialog is removed and queued for deferred deletion inside a loop step. The wait must hold it
// until it returns, so that its own reads touch live memory.
TEST_F(Dialogs, ADialogClosedDuringTheWaitStaysAliveUntilTheWaitReturns)
{
    Dialog* dialog = MakeDialog(2);
    Disown(dialog); // the application's close hands it to the deferred deletion
    mHost.ScriptLoopSteps({[&] {
                               mManager.RemoveChild(dialog);
                               mHost.DeleteWidgetLater(dialog);
                           },
                           [] {}});
    // The step's own sweep must not free it: the wait reads it afterwards (ASan would report it).
    EXPECT_EQ(dialog->WaitForResult(true), INT32_MAX);
    EXPECT_EQ(mHost.GetLoopSteps(), 1);
    EXPECT_EQ(mHost.GetDeferredDeletes(), (std::vector<WidgetContainer*>{dialog}));
    // Once the wait returns, the hold is released to zero, so nothing stops the next sweep from
    // deleting the dialog.
    EXPECT_EQ(dialog->mDeleteHolds, 0);
    // The first sweep after the wait deletes it.
    mHost.SweepDeferredDeletes();
    EXPECT_TRUE(mHost.GetDeferredDeletes().empty());
    EXPECT_EQ(Children(), std::vector<Widget*>{});
}

// Without a box image the dialog draws an outline 12 pixels in, a grey 80 box inside it, and
// half-dark shadow strips. The right strip starts at y offset 24 and the bottom one at x offset
// 24.
TEST_F(Dialogs, TheRectangleBoxAndItsShadowStrips)
{
    Dialog* dialog = Own(new Dialog(1, false, L"", L"", L"", 0));
    dialog->SetBounds(20, 10, 150, 100);
    DrawAll(kDialogBackground);
    // Sampled once inside the right strip. Over the uniform background every strip pixel should
    // come out equal to it.
    const uint32_t shadow = Pixel(20 + 150 - 12, 10 + 24);
    EXPECT_EQ(Pixel(20 + 12, 10 + 12), 0xFFFFFFFFu);            // outline corner
    // Outline right and bottom edges lie at offsets 12 + 125 and 12 + 75, that is, width - 25 and
    // height - 25 inclusive.
    EXPECT_EQ(Pixel(20 + 12 + 125, 10 + 12 + 75), 0xFFFFFFFFu); // outline covers width - 25 inclusive
    EXPECT_EQ(Pixel(20 + 13, 10 + 13), 0xFF505050u);            // box
    EXPECT_EQ(Pixel(20 + 11, 10 + 11), kDialogBackground);            // the widget shows through outside the box
    EXPECT_NE(shadow, kDialogBackground);                             // half-dark strips right and below
    EXPECT_EQ(shadow, Pixel(20 + 149, 10 + 24));
    EXPECT_EQ(shadow, Pixel(20 + 24, 10 + 99));
    // One pixel above where the right strip starts, the background is still untouched.
    EXPECT_EQ(Pixel(20 + 150 - 12, 10 + 23), kDialogBackground);
    EXPECT_EQ(Pixel(20 + 23, 10 + 99), kDialogBackground);
    // Colours 5 and 6 recolour the box and its outline.
    dialog->SetColorAt(5, Color(0, 0, 200));
    dialog->SetColorAt(6, Color(200, 0, 0));
    DrawAll(kDialogBackground);
    EXPECT_EQ(Pixel(20 + 12, 10 + 12), 0xFFC80000u);
    EXPECT_EQ(Pixel(20 + 13, 10 + 13), 0xFF0000C8u);
}

TEST_F(Dialogs, TheGridBoxIsDrawnWithItsBordersInsideTheFrame)
{
    auto box =
        MagickImage("-size 12x12 xc:'#00FF00' -fill '#FF0000' -draw 'rectangle 0,0 3,3' -draw 'rectangle "
                    "8,8 11,11' -fill '#0000FF' -draw 'rectangle 4,4 7,7'");
    ASSERT_NE(box, nullptr);
    Dialog* dialog = Own(new Dialog(1, false, L"", L"", L"", 0));
    dialog->SetBounds(20, 10, 150, 100);
    dialog->mBoxImage = box.get();
    dialog->mBoxBorders = Rect(4, 4, 4, 4);
    dialog->mFrameLeft = 5;
    dialog->mFrameTop = 6;
    dialog->mFrameRight = 7;
    dialog->mFrameBottom = 8;
    DrawAll(kDialogBackground);
    MemoryImage reference;
    reference.CreateBlank(W, H);
    {
        Graphics g(&reference);
        g.mColor = Color(kDialogBackground);
        g.FillRectangle(0, 0, W, H);
        g.mTransX = 20;
        g.mTransY = 10;
        // The destination is the bounds less the frame: x 5 and y 6, width 150 - 5 - 7 = 138 and
        // height 100 - 6 - 8 = 86.
        g.DrawImageGridWithBorders(Rect(0, 0, 12, 12), Rect(5, 6, 138, 86), box.get(), Rect(4, 4, 4, 4));
    }
    EXPECT_EQ(PixelsOf(mScreen), PixelsOf(reference));
    // Corners keep their colour, edges and middle theirs, the frame stays clear.
    EXPECT_EQ(Pixel(25, 16), 0xFFFF0000u);
    // The last pixel inside the frame: 20 + 5 + 138 - 1 and 10 + 6 + 86 - 1.
    EXPECT_EQ(Pixel(20 + 142, 10 + 91), 0xFFFF0000u);
    EXPECT_EQ(Pixel(20 + 60, 16), 0xFF00FF00u);
    EXPECT_EQ(Pixel(25, 10 + 50), 0xFF00FF00u);
    EXPECT_EQ(Pixel(20 + 60, 10 + 50), 0xFF0000FFu);
    // Just outside the frame's top-left, the background must show.
    EXPECT_EQ(Pixel(24, 15), kDialogBackground);
    EXPECT_EQ(Pixel(20 + 143, 10 + 92), kDialogBackground);
}

// The reference lays the texts out from y 24. The heading is centred at its ascent less extra
// spacing and followed by a 10 gap. The body is yellow and wrapped between 26-pixel margins. The
// footer is centred a heading line advance plus 8 further down, except in mode 3.
TEST_F(Dialogs, HeadingBodyAndBottomLineAreTheSystemFontTexts)
{
    struct Case
    {
        const wchar_t* header;
        int32_t mode;
    } cases[] = {{L"Careful", 0}, {L"", 0}, {L"Careful", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " header " << (*c.header != 0));
        auto* dialog = Own(new Dialog(1, false, c.header, L"Save the game before you go?", L"Sure", c.mode));
        // Released from its owner so the dialog can keep the raw pointer. It is deleted at the end
        // of each case.
        dialog->mBoxImage = SolidImage(3, 3, 0xFF000000u).release(); // a plain black box
        dialog->SetBounds(0, 0, 190, 140);
        DrawAll(kDialogBackground);
        // Only the dialog: its buttons are drawn apart, so take them away before comparing.
        if (dialog->mFirstButton)
            dialog->mFirstButton->mDrawsNothing = true;
        DrawAll(kDialogBackground);

        SysFont head("Arial Unicode MS", 14, ANSI_CHARSET);
        SysFont body("Arial Unicode MS", 12, ANSI_CHARSET);
        MemoryImage reference;
        reference.CreateBlank(W, H);
        {
            Graphics g(&reference);
            g.mColor = Color(kDialogBackground);
            g.FillRectangle(0, 0, W, H);
            // The reference is clipped to the dialog's bounds, as the widget's own drawing is.
            g.mClipRect = Rect(0, 0, 190, 140);
            g.DrawImageGridWithBorders(Rect(0, 0, 3, 3), Rect(0, 0, 190, 140), dialog->mBoxImage,
                                       Rect(0, 0, 0, 0));
            int32_t y = 24;
            if (*c.header) {
                y += head.Ascent() - head.ExtraLineSpacing();
                g.mFont = &head;
                g.mColor = Color(255, 255, 255);
                g.DrawText(c.header, (190 - head.WideTextWidth(c.header, 1, 1, 0)) / 2, y);
                y += head.Height() - head.Ascent() + 10;
            }
            g.mFont = &body;
            g.mColor = Color(255, 255, 0);
            y += g.WriteWrappedText(L"Save the game before you go?", Rect(26, y, 190 - 52, 140 - y),
                                    body.LineAdvance(), 0, nullptr);
            if (c.mode != 3) {
                y += head.LineAdvance() + 8;
                g.mFont = &head;
                g.mColor = Color(255, 255, 255);
                g.DrawText(L"Sure", (190 - head.WideTextWidth(L"Sure", 1, 1, 0)) / 2, y);
            }
        }
        EXPECT_EQ(PixelsOf(mScreen), PixelsOf(reference));
        delete dialog->mBoxImage;
        // Removed, so that the next case's dialog is drawn alone.
        mManager.RemoveChild(dialog);
    }
}

// The header and body fonts are copied, so the dialog's pointers differ from the given font while
// the heights match. The button font is shared as given.
TEST_F(Dialogs, FontsGivenToTheDialogAreCopied)
{
    Dialog dialog(1, false, L"H", L"B", L"", 1);
    auto* given = new SysFont("Arial Unicode MS", 20, ANSI_CHARSET);
    dialog.SetHeaderFont(given);
    dialog.SetBodyFont(given);
    EXPECT_NE(dialog.mHeaderFont, given);
    EXPECT_NE(dialog.mBodyFont, given);
    EXPECT_EQ(dialog.mHeaderFont->Height(), given->Height());
    dialog.SetButtonFont(given); // shared by the buttons, never freed by them
    EXPECT_EQ(dialog.mFirstButton->mLabelFont, given);
    dialog.SetHeaderFont(nullptr);
    // After the header font is cleared, EnsureFonts gives the dialog a header font again.
    dialog.EnsureFonts();
    EXPECT_NE(dialog.mHeaderFont, nullptr);
    // Cleared before the given font is deleted, so the buttons no longer point at it.
    dialog.SetButtonFont(nullptr);
    delete given;
}
