// A dialog waiting for its result inside a started application: window messages go through the
// real loop steps to the dialog's buttons, the application hears of them as its own button ids,
// and a dialog closed during the wait is kept alive until the wait has returned.
#include "AppTestSupport.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace Pavo;

namespace {

// Tells when it is deleted.
class WatchedDialog : public Dialog
{
public:
    WatchedDialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
                  const std::wstring& footer, int32_t mode, bool* deleted)
        : Dialog(id, modal, header, lines, footer, mode), mDeleted(deleted)
    {
    }
    ~WatchedDialog() override { *mDeleted = true; }
    bool* mDeleted;
};

class WaitApp : public PavoAppBase
{
public:
    Dialog* CreateDialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
                         const std::wstring& footer, int32_t mode) override
    {
        deleted = false;
        return new WatchedDialog(id, modal, header, lines, footer, mode, &deleted);
    }
    void OnButtonPressed(int32_t id) override { pressed.push_back(id); }
    void OnButtonReleased(int32_t id) override { released.push_back(id); }
    // A wait that goes wrong ends the loop instead of hanging the test.
    using PavoAppBase::RunLoopStep;
    bool RunLoopStep(bool* updated) override { return ++steps <= 500 && PavoAppBase::RunLoopStep(updated); }
    int steps = 0;
    bool deleted = false;
    std::vector<int32_t> pressed;
    std::vector<int32_t> released;
};

// Closes dialog 7 in its first update.
class Closer : public Widget
{
public:
    explicit Closer(PavoAppBase* app) : mApp(app) {}
    void Update() override
    {
        if (!mClosed)
            mClosed = mApp->CloseDialog(7);
    }
    PavoAppBase* mApp;
    bool mClosed = false;
};

class DialogWait : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
        app = new WaitApp();
        app->mRegKey = "Brightleaf\\DialogWaitTest";
        app->mCommandLineRead = true;
        app->Init();
        ASSERT_NE(app->mHWnd, nullptr);
        app->mInMainLoop = true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        app->mInputQueue.clear();
        app->mLoopState = 0;
        // The headless window never gets the focus; releases count only in an active application.
        app->mWidgetManager->OnAppActivated();
    }
    void TearDown() override
    {
        delete app;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // A press (and release) on the middle of a widget, as window messages in the queue.
    void QueueClick(const Rect& at, bool release)
    {
        const LPARAM point = MAKELPARAM(at.mX + at.mWidth / 2, at.mY + at.mHeight / 2);
        app->HandleWindowMessage(app->mHWnd, WM_MOUSEMOVE, 0, point);
        app->HandleWindowMessage(app->mHWnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
        if (release)
            app->HandleWindowMessage(app->mHWnd, WM_LBUTTONUP, 0, point);
    }

    AppScratch scratch;
    WaitApp* app = nullptr;
};

} // namespace

TEST_F(DialogWait, TheReleasedButtonEndsTheWaitAndReachesTheApplication)
{
    Dialog* dialog = app->ShowDialog(7, true, L"Leave?", L"Your progress is kept.", L"", 1);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->mSecondButton, nullptr);
    EXPECT_EQ(dialog->mWidth, app->mWidth / 2);
    QueueClick(dialog->mSecondButton->GetBounds(), true);
    EXPECT_EQ(dialog->WaitForResult(true), 1001);
    EXPECT_LT(app->steps, 10);
    EXPECT_EQ(app->pressed, (std::vector<int32_t>{7 + 3000}));
    EXPECT_EQ(app->released, (std::vector<int32_t>{7 + 3000}));
    EXPECT_EQ(app->FindDialog(7), nullptr);
    app->SweepDeferredDeletes();
}

TEST_F(DialogWait, ADialogClosedInsideTheWaitIsDeletedOnlyAfterIt)
{
    Dialog* dialog = app->ShowDialog(7, true, L"Leave?", L"", L"", 2);
    ASSERT_NE(dialog, nullptr);
    // A widget that closes the dialog from its update: the sweep after that update step would free
    // the dialog before the wait reads it again, without the hold (ASan).
    Closer closer(app);
    app->mWidgetManager->AddChild(&closer);
    EXPECT_EQ(dialog->WaitForResult(true), INT32_MAX);
    EXPECT_TRUE(closer.mClosed);
    ASSERT_FALSE(app->deleted);
    EXPECT_EQ(app->FindDialog(7), nullptr);
    EXPECT_EQ(dialog->mManager, nullptr);
    EXPECT_EQ(dialog->mDeleteHolds, 0);
    app->SweepDeferredDeletes();
    EXPECT_TRUE(app->deleted);
    app->mWidgetManager->RemoveChild(&closer);
}

TEST_F(DialogWait, TheSweepSkipsHeldWidgetsUntilTheyAreLetGo)
{
    auto* held = new Widget();
    held->mDeleteHolds = 1;
    auto* loose = new Widget();
    app->DeleteWidgetLater(held);
    app->DeleteWidgetLater(loose);
    app->SweepDeferredDeletes(); // frees only the free one
    held->mDeleteHolds = 0;
    app->SweepDeferredDeletes(); // ASan: a leak here, or a double free above, fails the test
}
