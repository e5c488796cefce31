// The trash dialog: built from the shared close-up layout, its caption from a format text that
// never reaches printf, appearing and closing, the item's flight with its fade, the backdrop's
// click, and names that give no item.
#include "PoolTestSupport.h"

#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"
#include "src/game/quest/QstTrashDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/ScaleButton.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

// Opens dialogs and counts their reports: Closed is the delegate each dialog gets, and
// mClosedCalls is how every test checks that the report came exactly once.
class TrashDialogTest : public DialogFixture
{
protected:
    void Closed() { ++mClosedCalls; }
    QstTrashDialog* Open(const std::string& name)
    {
        // The dialog takes whatever mBackdrop holds at the call, so a test that replaces the
        // backdrop must do so before calling Open.
        auto* dialog = new QstTrashDialog(mBackdrop, name, Delegate<void()>(this, &TrashDialogTest::Closed));
        mBoard->AddChild(dialog);
        // The backdrop's close callback goes to the same ClosePressed as the close button, which
        // is what BackdropClickClosesLikeTheCloseButton compares.
        mBackdrop->mCloseCallback.Bind(dialog, &QstTrashDialog::ClosePressed);
        return dialog;
    }
    // Tests that open several dialogs in a loop set this back to 0 each round.
    int mClosedCalls = 0;
};

} // namespace

// The first %s or %ls takes the name and %% collapses to one %. Any other sequence is copied as
// written: %n, %x, a lone or trailing %, and a second %s. For example, "%s and %s" gives "an old
// key and %s".
TEST_F(TrashDialogTest, CaptionFormatIsNeverHandedToPrintf)
{
    const struct
    {
        const wchar_t* format;
        const wchar_t* caption;
    } cases[] = {
        {L"You found %s!", L"You found an old key!"},
        {L"none", L"none"},
        {L"%n%s", L"%nan old key"},
        {L"%x and %s", L"%x and an old key"},
        {L"%s and %s", L"an old key and %s"},
        {L"%ls, 100%%", L"an old key, 100%"},
        {L"%", L"%"},
        {L"%s%", L"an old key%"},
        {L"", L""},
    };
    // The format is streamed into the failure message so a failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(QstTrashDialog::FormatCaption(c.format, L"an old key"), c.caption) << c.format;
}

TEST_F(TrashDialogTest, BuildsFromTheSharedLayout)
{
    // The caption's format comes from [Interface] TrashDialog. The item's name comes from
    // [TrashDialog] under the item name plus "_pool".
    WriteLang(L"[Interface]\r\nTrashDialog=You found %s!\r\n[TrashDialog]\r\nqppool:key_pool=an old key\r\n");
    QstTrashDialog* dialog = Open("qppool:key");
    EXPECT_EQ(dialog->GetBounds(), Rect(200, 100, 400, 320)) << "back and bottom";
    EXPECT_EQ(dialog->mTextRect, Rect(20, 20, 360, 60));
    EXPECT_EQ(dialog->mText, L"You found an old key!");
    // Only the back layer stays shown. The dark layer, both placeholders and the close button's
    // images from the shared layout are hidden.
    for (const char* hidden :
         {"dark", "placeholders/text", "placeholders/item", "close/close_in", "close/close_ac"})
        EXPECT_FALSE(dialog->mLayout->FindLayer(hidden)->mVisible) << hidden;
    EXPECT_TRUE(dialog->mLayout->FindLayer("back")->mVisible);
    EXPECT_EQ(dialog->mLayout->FindLayer("back")->mX, 0) << "the layout is in dialog coordinates";

    // The item flies from y 240 to y 550, 310 pixels straight down. It is drawn in its "pool"
    // state.
    ASSERT_NE(dialog->mFlyItem, nullptr);
    EXPECT_EQ(dialog->mFlyItem->mStart.mX, 400.0f);
    EXPECT_EQ(dialog->mFlyItem->mStart.mY, 240.0f);
    EXPECT_EQ(dialog->mFlyItem->mEnd.mX, 400.0f);
    EXPECT_EQ(dialog->mFlyItem->mEnd.mY, 550.0f);
    EXPECT_EQ(dialog->mFlyItem->mStateDraw->mState->mName, "pool");
    EXPECT_TRUE(mWidget == nullptr) << "the dialog's item is not the pool's";

    // The button is a child of the dialog with id 0, the fixture's font and ShellTextColor in both
    // colour slots. It starts at scale 0 with PopInColor(0), so it is invisible until the dialog's
    // appearance drives it.
    ScaleButton* close = dialog->mCloseButton;
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->mId, 0);
    EXPECT_EQ(close->mParent, dialog);
    EXPECT_EQ(close->mLabelFont, mFont.get());
    EXPECT_EQ(close->GetColorAt(0), ShellTextColor);
    EXPECT_EQ(close->GetColorAt(1), ShellTextColor);
    EXPECT_EQ(close->mScale, 0.0f) << "starts invisible";
    EXPECT_EQ(close->mScaleColour, PopInColor(0.0f));
}

// Each frame adds 0.03 to mAppear, capped at 1. Frame 33 gives 0.99, and frame 34 gives min(1,
// 1.02) = 1. The six extra frames check that it stays at 1, with the button's scale and colour
// following PopInScale and PopInColor on every frame.
TEST_F(TrashDialogTest, AppearsByThreeHundredthsAndTheButtonZoomsWithIt)
{
    QstTrashDialog* dialog = Open("qppool:key");
    // This is taken before any frame. At full size the button's left edge plus half its width must
    // land back on it, so the zoom is about the centre.
    const int centreX = dialog->mCloseButton->mCentreX;
    for (int i = 1; i <= 40; ++i) {
        Frame();
        const float expected = std::min(1.0f, 0.03f * i);
        ASSERT_NEAR(dialog->mAppear, expected, 1e-5f) << i;
        EXPECT_EQ(dialog->mCloseButton->mScale, PopInScale(dialog->mAppear));
        EXPECT_EQ(dialog->mCloseButton->mScaleColour, PopInColor(dialog->mAppear));
    }
    EXPECT_EQ(dialog->mAppear, 1.0f);
    EXPECT_EQ(dialog->mCloseButton->mX + dialog->mCloseButton->mWidth / 2, centreX)
        << "in place at full size";
    // The flight does not start before the close: it is still unfinished with nothing elapsed.
    EXPECT_FALSE(dialog->mFlyItem->mFlight.mFinished) << "the item waits for the close";
    EXPECT_EQ(dialog->mFlyItem->mFlight.mElapsed, 0.0f);
}

TEST_F(TrashDialogTest, WaitsInvisibleForALongFlightThenReportsOnceAndGoes)
{
    QstTrashDialog* dialog = Open("qppool:key");
    ASSERT_TRUE(FrameUntil([&] { return dialog->mAppear == 1.0f; }));
    // Pressing twice checks that a repeated close gives no second report; mClosedCalls must end at
    // 1.
    dialog->ClosePressed();
    dialog->ClosePressed();
    // One press sets the backdrop fading to 0 and marks it for removal once hidden.
    EXPECT_EQ(mBackdrop->mTargetFraction, 0.0f);
    EXPECT_TRUE(mBackdrop->mRemoveWhenHidden);
    // 310 pixels at 500 per second in steps of 0.005: far longer than the 34 updates of closing.
    // Closing takes 34 updates; the dialog is not touched before it is known to be there.
    for (int i = 0; i < 60 && mClosedCalls == 0; ++i)
        Frame();
    // The flight is 310 / 500 = 0.62 s, or 124 updates of 0.005. So after up to 60 frames the
    // dialog is still there with mAppear at 0, waiting for mFlyDone.
    ASSERT_EQ(mClosedCalls, 0) << "gone before its item arrived";
    ASSERT_TRUE(OnBoard(dialog));
    EXPECT_EQ(dialog->mAppear, 0.0f);
    EXPECT_EQ(mClosedCalls, 0);
    EXPECT_FALSE(dialog->mFlyDone);
    // A y past the start of 240 shows the item moving down.
    EXPECT_GT(dialog->mFlyItem->mFlight.mPoint.mY, 240.0f) << "on its way";
    EXPECT_TRUE(FrameUntil([&] { return mClosedCalls > 0; }));
    EXPECT_EQ(mClosedCalls, 1);
    // Twenty more frames must bring no second report. By then the dialog and its backdrop have
    // both left the board.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(mClosedCalls, 1);
    EXPECT_EQ(mBoard->mChildren.size(), 0u) << "dialog and backdrop have gone";
}

// The dialog is drawn over black and the red channel is read where the item currently is. Up to
// progress 0.7 it is drawn in full, and from there its alpha falls linearly to 0 at 1.
TEST_F(TrashDialogTest, TheFlyingItemFadesOverTheLastThirtyPercent)
{
    QstTrashDialog* dialog = Open("qppool:key");
    ASSERT_TRUE(FrameUntil([&] { return dialog->mAppear == 1.0f; }));
    auto redAtItem = [&] {
        MemoryImage screen;
        Fill(screen, 800, 600, 0xFF000000u);
        Graphics g(&screen);
        dialog->Draw(g);
        const Vector2F at = dialog->mFlyItem->mFlight.mPoint;
        return (screen.GetPixelAt(static_cast<int>(at.mX), static_cast<int>(at.mY)) >> 16) & 0xFF;
    };
    EXPECT_GE(redAtItem(), 250u) << "shown in the dialog's middle, unaffected by its zoom";
    dialog->ClosePressed();
    // Progress 0.6 is still short of 0.7, so there is no fade yet.
    ASSERT_TRUE(FrameUntil([&] { return dialog->mFlyItem->GetProgress() >= 0.6f; }));
    EXPECT_GE(redAtItem(), 250u);
    ASSERT_TRUE(FrameUntil([&] { return dialog->mFlyItem->GetProgress() >= 0.85f; }));
    // The alpha comes from the progress actually reached, since FrameUntil may stop past 0.85. At
    // exactly 0.85, alpha is 1 - 0.15 / 0.3 = 0.5, so the expected red is 127.5 ± 8.
    const float alpha = 1.0f - (dialog->mFlyItem->GetProgress() - 0.7f) / 0.3f;
    EXPECT_NEAR(static_cast<float>(redAtItem()), 255.0f * alpha, 8.0f);
}

TEST_F(TrashDialogTest, NamesOfNoPoolItemShowTheTextAndCloseOnAppearAlone)
{
    WriteLang(L"[Interface]\r\nTrashDialog=Found: %s\r\n");
    for (const std::string name : {"", "nocolon", "qppool:nothing", "qppool:ghost", "noscene:key"}) {
        SCOPED_TRACE(name);
        // The count is taken before opening, so each name must add exactly one line whatever
        // earlier rounds logged.
        const int logged = LogCount("QstTrashDialog: \"" + name + "\" is no item");
        mClosedCalls = 0;
        // A new backdrop each round, because closing the previous dialog removes its backdrop too.
        mBackdrop = new DarkBack();
        mBoard->AddChild(mBackdrop);
        QstTrashDialog* dialog = Open(name);
        EXPECT_EQ(LogCount("QstTrashDialog: \"" + name + "\" is no item"), logged + 1) << mLog;
        EXPECT_EQ(dialog->mFlyItem, nullptr);
        EXPECT_EQ(dialog->mText, L"Found: ???");
        Frame();
        dialog->ClosePressed();
        ASSERT_TRUE(FrameUntil([&] { return !OnBoard(dialog); }));
        EXPECT_EQ(mClosedCalls, 1);
    }
}

// A click on the backdrop and one on the button must act alike. Both set the target to 0, start
// the flight, fade the backdrop, and end with one report and an empty board.
TEST_F(TrashDialogTest, BackdropClickClosesLikeTheCloseButton)
{
    for (const bool onButton : {false, true}) {
        SCOPED_TRACE(onButton ? "close button" : "backdrop");
        mClosedCalls = 0;
        // The previous round's close leaves no backdrop on the board, so one is made again.
        EnsureBackdrop();
        QstTrashDialog* dialog = Open("qppool:key");
        ClickClose(dialog, onButton);
        EXPECT_EQ(dialog->mAppearTarget, 0.0f);
        EXPECT_TRUE(dialog->mFlying);
        EXPECT_EQ(mBackdrop->mTargetFraction, 0.0f);
        ASSERT_TRUE(FrameUntil([&] { return !OnBoard(dialog); }));
        EXPECT_EQ(mClosedCalls, 1);
        EXPECT_TRUE(mBoard->mChildren.empty());
    }
}
