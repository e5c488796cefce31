/*
 * Tests the application's dialog bookkeeping and deferred deletion. ShowDialog builds a dialog
 * through the overridable CreateDialog, sizes and places it, and adds it to the widget tree and
 * the dialog list. CloseDialog takes a dialog out and, when asked, queues it for
 * SweepDeferredDeletes. Modal dialogs call the opened and closed hooks and hand the focus back.
 * Destructors append to gDeleted, so each test sees which objects were freed and when.
 */
#include "AppTestSupport.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// The list is shared by every test in the process, so each test clears it first.
std::vector<std::string> gDeleted;

class TestDialog : public Dialog
{
public:
    using Dialog::Dialog;
    ~TestDialog() override { gDeleted.push_back("dialog " + std::to_string(mDialogId)); }
    // A fixed rule lets the test compute the expected height: a width of 512 gives 512/4+3 = 131.
    int32_t GetPreferredHeight(int32_t width) override
    {
        askedWidth = width;
        return width / 4 + 3;
    }
    int32_t askedWidth = -1;
};

class Doomed : public Widget
{
public:
    explicit Doomed(std::string name) : mName(std::move(name)) {}
    ~Doomed() override { gDeleted.push_back(mName); }
    std::string mName;
};

class DialogApp : public PavoAppBase
{
public:
    DialogApp()
    {
        mWidth = 1024;
        mHeight = 768;
    }
    Dialog* CreateDialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
                         const std::wstring& footer, int32_t buttonMode) override
    {
        return new TestDialog(id, modal, header, lines, footer, buttonMode);
    }
    void ModalDialogOpened() override { hooks.push_back("opened"); }
    void ModalDialogClosed() override { hooks.push_back("closed"); }
    std::vector<std::string> hooks;
};

bool InTree(WidgetManager* manager, Widget* widget)
{
    return std::find(manager->mChildren.begin(), manager->mChildren.end(), widget) != manager->mChildren.end();
}

} // namespace

TEST(AppDialogs, ShowDialogRegistersSizesAndReplacesById)
{
    AppScratch scratch;
    gDeleted.clear();
    DialogApp app;
    auto* first = static_cast<TestDialog*>(app.ShowDialog(5, false, L"Head", L"Lines", L"Foot", 2));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.FindDialog(5), first);
    EXPECT_EQ(app.CountDialogs(), 1);
    EXPECT_TRUE(InTree(app.mWidgetManager, first));
    EXPECT_EQ(first->mHeader, L"Head");
    EXPECT_EQ(first->mButtonMode, 2);
    // Half the width, the preferred height at it, centred, a fifth of the way down.
    EXPECT_EQ(first->askedWidth, 512);
    // x = (1024-512)/2 = 256, and y = 768/5 = 153 by integer division.
    EXPECT_EQ(first->GetBounds(), (Rect{256, 153, 512, 131}));
    // A non-modal dialog calls neither hook.
    EXPECT_TRUE(app.hooks.empty());

    // A dialog with bounds keeps them.
    auto* placed = new TestDialog(6, false, L"", L"", L"", 0);
    placed->SetBounds(10, 20, 300, 40);
    app.OpenDialog(placed);
    EXPECT_EQ(placed->GetBounds(), (Rect{10, 20, 300, 40}));
    // The untouched -1 shows that no preferred height was asked for a dialog whose bounds were
    // already set.
    EXPECT_EQ(placed->askedWidth, -1);
    EXPECT_EQ(app.CountDialogs(), 2);

    // The same id closes and deletes the older dialog (deleted by the sweep, not at once).
    auto* second = static_cast<TestDialog*>(app.ShowDialog(5, false, L"Again", L"", L"", 1));
    EXPECT_NE(second, first);
    EXPECT_EQ(app.FindDialog(5), second);
    EXPECT_EQ(app.CountDialogs(), 2);
    EXPECT_FALSE(InTree(app.mWidgetManager, first));
    EXPECT_TRUE(gDeleted.empty());
    app.SweepDeferredDeletes();
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"dialog 5"}));
    // The replacement for id 5 goes to the end of the list, after the placed dialog.
    EXPECT_EQ(app.mDialogList, (std::list<Dialog*>{placed, second}));
}

TEST(AppDialogs, ClosingUnknownIdsAndResults)
{
    AppScratch scratch;
    gDeleted.clear();
    DialogApp app;
    EXPECT_FALSE(app.CloseDialog(99));
    EXPECT_FALSE(app.CloseDialog(99, true, false));
    EXPECT_EQ(app.FindDialog(99), nullptr);
    EXPECT_EQ(app.CountDialogs(), 0);

    Dialog* dialog = app.ShowDialog(3, false, L"", L"", L"", 0);
    // Starting from -1 lets the check below show that this close writes 0.
    dialog->mResult = -1;
    // Closing without deleting leaves the dialog to the caller, out of the tree.
    EXPECT_TRUE(app.CloseDialog(3, true, false));
    EXPECT_EQ(dialog->mResult, 0);
    EXPECT_FALSE(InTree(app.mWidgetManager, dialog));
    EXPECT_EQ(app.CountDialogs(), 0);
    // A dialog closed without deletion was never queued, so the sweep frees nothing.
    app.SweepDeferredDeletes();
    EXPECT_TRUE(gDeleted.empty());

    // Unregistered but left in the tree when neither removal nor deletion is asked.
    app.OpenDialog(dialog);
    dialog->mResult = 1001;
    EXPECT_TRUE(app.CloseDialog(3, false, false));
    // A result already set to 1001 survives this close.
    EXPECT_EQ(dialog->mResult, 1001);
    EXPECT_TRUE(InTree(app.mWidgetManager, dialog));
    // Once unregistered, the dialog belongs to the test, which must take it out of the tree and
    // delete it.
    app.mWidgetManager->RemoveChild(dialog);
    delete dialog;
}

TEST(AppDialogs, ModalDialogRestoresTheFocus)
{
    AppScratch scratch;
    gDeleted.clear();
    DialogApp app;
    auto* board = new Doomed("board");
    board->SetBounds(0, 0, 1024, 768);
    app.mWidgetManager->AddChild(board);
    // The board holds the focus first, so that closing the modal dialog can be seen to give it
    // back.
    app.mWidgetManager->FocusWidget(board);
    ASSERT_EQ(app.mWidgetManager->mFocusWidget, board);

    Dialog* dialog = app.ShowDialog(8, true, L"Sure?", L"", L"", 1);
    EXPECT_EQ(app.mWidgetManager->mModalWidget, dialog);
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"opened"}));

    EXPECT_TRUE(app.CloseDialog(dialog));
    EXPECT_EQ(app.mWidgetManager->mModalWidget, nullptr);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, board);
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"opened", "closed"}));
    app.SweepDeferredDeletes();
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"dialog 8"}));
    app.mWidgetManager->RemoveChild(board);
    delete board;
}

TEST(AppDialogs, OpenDialogsDieWithTheApplication)
{
    AppScratch scratch;
    gDeleted.clear();
    {
        DialogApp app;
        app.ShowDialog(1, false, L"", L"", L"", 0);
        app.ShowDialog(2, true, L"", L"", L"", 0);
        auto* queued = new Doomed("queued");
        // A widget queued but never swept is still freed when the application is destroyed, as are
        // the dialogs still open.
        app.DeleteWidgetLater(queued);
    }
    // Sorting makes the check independent of the order in which the objects are destroyed.
    std::sort(gDeleted.begin(), gDeleted.end());
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"dialog 1", "dialog 2", "queued"}));
}

TEST(AppDeferredDeletes, SweptByDepthAndQueuedOnce)
{
    AppScratch scratch;
    gDeleted.clear();
    DialogApp app;
    auto* outer = new Doomed("outer");
    auto* inner = new Doomed("inner");
    auto* twice = new Doomed("twice");
    auto* twiceReverse = new Doomed("twice reverse");

    // Each entry remembers the loop depth at which it was queued, and a sweep frees only entries
    // queued no shallower than the current depth. A widget queued twice is kept once, at the
    // shallower depth, so "twice reverse" waits for the depth-1 sweep. A null entry is ignored.
    app.mLoopDepth = 1;
    app.DeleteWidgetLater(outer);
    app.DeleteWidgetLater(twice);
    app.mLoopDepth = 2; // a modal loop inside the step
    app.DeleteWidgetLater(inner);
    app.DeleteWidgetLater(twice);
    app.DeleteWidgetLater(twiceReverse);
    app.mLoopDepth = 1;
    app.DeleteWidgetLater(twiceReverse);
    app.DeleteWidgetLater(nullptr);

    app.mLoopDepth = 2;
    app.SweepDeferredDeletes();
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"inner"}));
    // A second sweep at the same depth frees nothing more, so inner is freed only once.
    app.SweepDeferredDeletes();
    EXPECT_EQ(gDeleted.size(), 1u);

    app.mLoopDepth = 1;
    app.SweepDeferredDeletes();
    std::sort(gDeleted.begin(), gDeleted.end());
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"inner", "outer", "twice", "twice reverse"}));
}
