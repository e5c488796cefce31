/*
 * Implements the library's host lookup and the default host. GetWidgetHost returns the host
 * installed by SetWidgetHost, else a default that is never freed. The default's loop step runs one
 * scripted function, then the manager's frame update, then the sweep of deferred deletions. So a
 * widget queued during a step or an update is deleted only after that update has finished.
 */
#include "framework/widgets/WidgetHost.h"

#include "framework/base/ClipboardText.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <atomic>

namespace Pavo {

namespace {

// Null while no application host is installed; the release store pairs with the acquire load in
// GetWidgetHost.
std::atomic<WidgetHost*> gInstalledHost{nullptr};

DefaultWidgetHost& ProcessDefaultHost()
{
    // Never destroyed: widgets in static storage may still reach it at exit.
    static DefaultWidgetHost* host = new DefaultWidgetHost();
    return *host;
}

} // namespace

Image* WidgetHost::CreateBlankImage(int32_t width, int32_t height)
{
    auto* image = new MemoryImage();
    image->CreateBlank(width, height);
    return image;
}

DefaultWidgetHost::~DefaultWidgetHost()
{
    // Whatever is still queued dies with the host, held or not.
    for (WidgetContainer* widget : mDeferredDeletes)
        delete widget;
}

bool DefaultWidgetHost::RunLoopStep()
{
    if (mScript.empty())
        return false;
    // An empty function in the script still counts as a step and still updates and sweeps.
    ++mLoopSteps;
    std::function<void()> step = std::move(mScript.front());
    mScript.pop_front();
    if (step)
        step();
    if (mManager)
        mManager->UpdateFrame();
    SweepDeferredDeletes();
    return true;
}

void DefaultWidgetHost::PutClipboardText(const std::string& text)
{
    WriteClipboardText(mMainWindow, text);
}

std::string DefaultWidgetHost::GetClipboardText()
{
    return ReadClipboardText(mMainWindow);
}

bool DefaultWidgetHost::CloseDialog(int32_t dialogId)
{
    mClosedDialogs.push_back(dialogId);
    // Always false, because this host removes no dialog.
    return false;
}

void DefaultWidgetHost::DeleteWidgetLater(WidgetContainer* widget)
{
    // Null is ignored and a widget already queued is not queued again, so no sweep deletes it
    // twice.
    if (widget &&
        std::find(mDeferredDeletes.begin(), mDeferredDeletes.end(), widget) == mDeferredDeletes.end())
        mDeferredDeletes.push_back(widget);
}

void DefaultWidgetHost::SweepDeferredDeletes()
{
    // A destructor may queue more; sweep until only held widgets are left.
    for (;;) {
        std::vector<WidgetContainer*> doomed;
        // Widgets are collected before any is deleted, so a destructor that queues more never
        // changes the vector while erase_if runs; held widgets stay queued in order.
        std::erase_if(mDeferredDeletes, [&](WidgetContainer* widget) {
            if (widget->mDeleteHolds > 0)
                return false;
            doomed.push_back(widget);
            return true;
        });
        if (doomed.empty())
            return;
        for (WidgetContainer* widget : doomed)
            delete widget;
    }
}

void DefaultWidgetHost::ScriptLoopSteps(std::vector<std::function<void()>> steps)
{
    for (auto& step : steps)
        mScript.push_back(std::move(step));
}

WidgetHost* GetWidgetHost()
{
    WidgetHost* host = gInstalledHost.load(std::memory_order_acquire);
    return host ? host : &ProcessDefaultHost();
}

void SetWidgetHost(WidgetHost* host)
{
    gInstalledHost.store(host, std::memory_order_release);
}

void RemoveFromParentAndDelete(Widget* widget)
{
    if (!widget)
        return;
    // A widget without a parent is only queued.
    if (WidgetContainer* parent = widget->mParent)
        parent->RemoveChild(widget);
    GetWidgetHost()->DeleteWidgetLater(widget);
}

} // namespace Pavo
