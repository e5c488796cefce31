// Dialogs registered by id, and the deferred deletion that closing them (and every widget or
// board leaving from inside its own event) goes through.
#include "framework/app/PavoAppBase.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <vector>

namespace Pavo {

// Only allocates the dialog. Nothing here places it, adds it to the widgets or records its id;
// ShowDialog passes it to OpenDialog for that.
Dialog* PavoAppBase::CreateDialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
                                  const std::wstring& footer, int32_t buttonMode)
{
    return new Dialog(id, modal, header, lines, footer, buttonMode);
}

Dialog* PavoAppBase::ShowDialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
                                const std::wstring& footer, int32_t buttonMode)
{
    // Any open dialog with the same id is closed and queued for deletion first, so one id never
    // maps to two dialogs.
    CloseDialog(id);
    Dialog* dialog = CreateDialog(id, modal, header, lines, footer, buttonMode);
    if (dialog)
        OpenDialog(id, dialog);
    return dialog;
}

Dialog* PavoAppBase::FindDialog(int32_t id)
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

int32_t PavoAppBase::CountDialogs()
{
    return static_cast<int32_t>(mDialogMap.size());
}

void PavoAppBase::OpenDialog(Dialog* dialog)
{
    OpenDialog(dialog->mDialogId, dialog);
}

void PavoAppBase::OpenDialog(int32_t id, Dialog* dialog)
{
    CloseDialog(id);
    // A width of 0 marks a dialog that was never placed. It gets half the application's width,
    // centred, with its top a fifth of the way down. At 800 x 600 that is 400 wide at (200, 120),
    // with the height asked from the dialog for that width.
    if (dialog->mWidth == 0) {
        int32_t width = mWidth / 2;
        int32_t height = dialog->GetPreferredHeight(width);
        dialog->SetBounds((mWidth - width) / 2, mHeight / 5, width, height);
    }
    // The map finds a dialog by id, and the list keeps dialogs in the order they opened.
    // CloseDialog empties both entries together.
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddChild(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->BeginModal(dialog);
        ModalDialogOpened();
    }
}

bool PavoAppBase::CloseDialog(Dialog* dialog)
{
    return CloseDialog(dialog->mDialogId);
}

bool PavoAppBase::CloseDialog(int32_t id)
{
    return CloseDialog(id, true, true);
}

bool PavoAppBase::CloseDialog(int32_t id, bool removeFromWidgets, bool deleteDialog)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    // A result still at -1 becomes 0, so a dialog closed without an answer reads as 0.
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    // Deleting implies removal from the widgets, so a dialog is never deleted while it is still a
    // child.
    if (removeFromWidgets || deleteDialog)
        mWidgetManager->RemoveChild(dialog);
    // This reverses OpenDialog's order: the hook runs before modal mode ends.
    if (dialog->IsModal()) {
        ModalDialogClosed();
        mWidgetManager->EndModal(dialog);
    }
    if (deleteDialog)
        DeleteWidgetLater(dialog);
    return true;
}

void PavoAppBase::ModalDialogOpened() {}
void PavoAppBase::ModalDialogClosed() {}

// A null widget is ignored. If a widget is queued at depth 2 and then queued again at depth 1, its
// entry becomes (1, widget) and the depth-1 sweep deletes it. Queued again at depth 2 or deeper,
// it keeps its first entry.
void PavoAppBase::DeleteWidgetLater(WidgetContainer* widget)
{
    if (!widget)
        return;
    auto known = mDeferredDepth.find(widget);
    if (known != mDeferredDepth.end()) {
        // Queued once only: a second entry would delete it twice. The outer loop's sweep is the
        // one that may delete it.
        if (mLoopDepth >= known->second)
            return;
        mDeferredDeletes.erase({known->second, widget});
        known->second = mLoopDepth;
    } else {
        mDeferredDepth[widget] = mLoopDepth;
    }
    mDeferredDeletes.insert({mLoopDepth, widget});
}

void PavoAppBase::SweepDeferredDeletes()
{
    // A destructor may queue more widgets; sweep until nothing deletable at this depth is left.
    for (;;) {
        std::vector<WidgetContainer*> doomed;
        // The scan starts at the current depth and runs to the end, so entries left by deeper
        // loops that have ended are swept too. Widgets with delete holds stay queued.
        for (auto it = mDeferredDeletes.lower_bound({mLoopDepth, nullptr}); it != mDeferredDeletes.end();) {
            WidgetContainer* widget = it->second;
            if (widget->mDeleteHolds > 0) {
                ++it;
                continue;
            }
            // Bookkeeping is erased before any delete, so a destructor that queues more widgets
            // finds consistent containers. The next pass catches those widgets.
            doomed.push_back(widget);
            mDeferredDepth.erase(widget);
            it = mDeferredDeletes.erase(it);
        }
        if (doomed.empty())
            return;
        for (WidgetContainer* widget : doomed)
            delete widget;
    }
}

} // namespace Pavo

namespace Pavo {

// Open dialogs are deleted at once, not deferred. Depth 0 then lets one sweep reach every queued
// entry, and the held widgets that remain are deleted regardless. The widget manager is deleted
// last.
void PavoAppBase::ReleaseDialogsAndWidgets()
{
    for (Dialog* dialog : mDialogList) {
        if (mWidgetManager)
            mWidgetManager->RemoveChild(dialog);
        delete dialog;
    }
    mDialogList.clear();
    mDialogMap.clear();
    // Queued widgets die with the application once no loop sweeps them any more, held or not.
    mLoopDepth = 0;
    SweepDeferredDeletes();
    for (const auto& [depth, widget] : mDeferredDeletes)
        delete widget;
    mDeferredDeletes.clear();
    mDeferredDepth.clear();
    delete mWidgetManager;
    mWidgetManager = nullptr;
}

} // namespace Pavo
