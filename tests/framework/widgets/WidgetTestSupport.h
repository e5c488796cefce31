// Small widgets that fill their bounds with one colour and record every event they receive into a
// shared log, and a fixture with a real manager drawing into a memory image.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace WidgetTest {

using Pavo::Color;
using Pavo::Graphics;
using Pavo::Widget;

using EventLog = std::vector<std::string>;

// Each logging handler writes "kind name [details]" into one log that several widgets share, so a
// test can compare the exact interleaving of events across widgets. The optional hooks run after
// the entry is written, which lets a test change the tree or the manager from inside a handler.
class RecordingWidget : public Widget
{
public:
    RecordingWidget(std::string name, EventLog* log, uint32_t fill = 0xFF000000u)
        : mName(std::move(name)), mLog(log)
    {
        mFill = Color(fill);
    }

    std::string mName;
    // The log is not owned. It must outlive the widget because every logged event pushes onto it.
    EventLog* mLog;
    Color mFill;
    // Events of these kinds are not logged (e.g. "move" while a test looks at presses).
    std::vector<std::string> mMuted;
    // A hook is called only when it is set. In every handler with a hook, the hook runs last,
    // after the log entry and after any base call.
    std::function<void()> mOnUpdate;
    std::function<void()> mOnDraw;
    std::function<void()> mOnFocusLost;
    std::function<void()> mOnFocusGained;
    std::function<void()> mOnEnter;
    std::function<void()> mOnLeave;
    std::function<void()> mOnMouseUp;
    std::function<void()> mOnDetached;
    std::function<void(int32_t, int32_t, int32_t)> mOnMouseDown;
    // The counters are incremented before Log is called, so muting a kind hides its log entries
    // but never its counts.
    int mUpdates = 0;
    int mDraws = 0;
    int mSmoothUpdates = 0;
    // Counted on entry to UpdateTree, before the base walk, so it can differ from mUpdates: a
    // nested walk test expects three visits but only two updates for one sibling.
    int mTreeVisits = 0;
    // The drawing state Draw last saw.
    bool mLastIs3D = false;
    Pavo::Rect mLastClip;
    // Snapshots mManager during Update, so a test can see which manager drove the update of a
    // widget that is not attached.
    Pavo::WidgetManager* mManagerSeenInUpdate = nullptr;

    // Muted kinds return before anything is written. For example, Log("down", "1,2 b0 n1") on
    // widget "w" gives "down w 1,2 b0 n1", and an empty rest gives "update w" with no trailing
    // space.
    void Log(const std::string& kind, const std::string& rest = "")
    {
        for (const auto& muted : mMuted) {
            if (muted == kind)
                return;
        }
        mLog->push_back(kind + " " + mName + (rest.empty() ? "" : " " + rest));
    }
    static std::string At(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

    void Update() override
    {
        Widget::Update();
        ++mUpdates;
        mManagerSeenInUpdate = mManager;
        Log("update");
        if (mOnUpdate)
            mOnUpdate();
    }
    void UpdateSmooth(float) override { ++mSmoothUpdates; }
    void UpdateTree(Pavo::WidgetWalkFlags& flags) override
    {
        ++mTreeVisits;
        Widget::UpdateTree(flags);
    }
    // The graphics state is recorded before the fill, which is in the widget's own coordinates.
    // The fill leaves the graphics colour set to mFill for whatever draws next.
    void Draw(Graphics& g) override
    {
        ++mDraws;
        mLastIs3D = g.mIs3D;
        mLastClip = g.mClipRect;
        Log("draw");
        g.mColor = mFill;
        g.FillRectangle(0, 0, mWidth, mHeight);
        if (mOnDraw)
            mOnDraw();
    }
    void OnMouseEnter() override
    {
        Log("enter");
        if (mOnEnter)
            mOnEnter();
    }
    void OnMouseLeave() override
    {
        Log("leave");
        if (mOnLeave)
            mOnLeave();
    }
    void OnMouseMove(int32_t x, int32_t y) override { Log("move", At(x, y)); }
    void OnMouseDrag(int32_t x, int32_t y) override { Log("drag", At(x, y)); }
    // Logs nothing itself. The click-code test expects the "down" entry to arrive through
    // OnMouseButtonDown after the base call.
    void OnMouseDown(int32_t x, int32_t y, int32_t code) override
    {
        Widget::OnMouseDown(x, y, code);
        if (mOnMouseDown)
            mOnMouseDown(x, y, code);
    }
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override
    {
        Log("down", At(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override
    {
        Log("up", At(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
        if (mOnMouseUp)
            mOnMouseUp();
    }
    void OnMouseWheel(int32_t delta) override { Log("wheel", std::to_string(delta)); }
    // The key is logged before the base call, so its entry comes before any event the base
    // handling causes.
    void OnKeyDown(int32_t key) override
    {
        Log("keydown", std::to_string(key));
        Widget::OnKeyDown(key);
    }
    void OnKeyUp(int32_t key) override { Log("keyup", std::to_string(key)); }
    // Logged as the character's integer code, so the log holds only digits.
    void OnChar(char16_t c) override { Log("char", std::to_string(int(c))); }
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        Log("focus");
        if (mOnFocusGained)
            mOnFocusGained();
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        Log("blur");
        if (mOnFocusLost)
            mOnFocusLost();
    }
    void OnOrderChanged() override { Log("reorder"); }
    // Not logged here. NotifiedWidget adds its "detach" entry before calling this.
    void OnDetachedFromManager(Pavo::WidgetManager* manager) override
    {
        Widget::OnDetachedFromManager(manager);
        if (mOnDetached)
            mOnDetached();
    }
};

// A real manager over a 100 x 80 memory screen; the installed host records cursor changes.
class ManagerFixture : public ::testing::Test
{
protected:
    static constexpr int32_t W = 100;
    static constexpr int32_t H = 80;

    // mHost and mScreen are declared before mManager, so both exist when the manager is built with
    // the host's address.
    ManagerFixture() : mManager(&mHost)
    {
        mScreen.CreateBlank(W, H);
        mManager.mScreenImage = &mScreen;
        mManager.mWidth = W;
        mManager.mHeight = H;
        mManager.mLogicalRect = Pavo::Rect(0, 0, W, H);
        mManager.mWindowRect = Pavo::Rect(0, 0, W, H);
        mHost.SetWidgetManager(&mManager);
        // Installs the host globally. The destructor uninstalls it before any widget is touched.
        Pavo::SetWidgetHost(&mHost);
    }
    // All widgets are detached in a first pass and deleted in a second. Doing both in one pass
    // could call RemoveChild on a parent that was already deleted.
    ~ManagerFixture() override
    {
        Pavo::SetWidgetHost(nullptr);
        for (auto* w : mOwned) {
            if (w->mParent)
                w->mParent->RemoveChild(w);
        }
        for (auto* w : mOwned)
            delete w;
    }

    // A widget owned by the fixture (deleted at the end), added to parent when one is given.
    RecordingWidget* Make(const std::string& name, Pavo::WidgetContainer* parent, int32_t x, int32_t y,
                          int32_t w, int32_t h, uint32_t fill = 0xFF000000u, int32_t priority = 0)
    {
        // The priority is set before AddChild, so the widget is inserted straight into its band.
        auto* widget = new RecordingWidget(name, &mLog, fill);
        widget->mPriority = priority;
        widget->SetBounds(x, y, w, h);
        mOwned.push_back(widget);
        if (parent)
            parent->AddChild(widget);
        return widget;
    }
    // Deletes a fixture widget early (after the test removed it).
    void Destroy(RecordingWidget* widget)
    {
        // A failed ASSERT returns early and leaves the widget in mOwned, so the destructor still
        // frees it once.
        ASSERT_EQ(nullptr, widget->mParent);
        std::erase(mOwned, widget);
        delete widget;
    }

    uint32_t Pixel(int32_t x, int32_t y) { return mScreen.GetPixelAt(x, y); }
    void FillScreen(uint32_t argb)
    {
        uint32_t* pixels = mScreen.GetPixels();
        for (int32_t i = 0; i < W * H; ++i)
            pixels[i] = argb;
    }
    // Every dirty flag cleared by a draw of the whole screen, and the log emptied.
    void Settle()
    {
        // Marks everything dirty and draws once, so every dirty flag ends up cleared. The draw
        // entries of this frame are then discarded with the log.
        mManager.InvalidateAll();
        mManager.DrawScreen();
        mLog.clear();
    }

    // The declaration order sets both construction and destruction order: the host first, then the
    // screen, then the manager; teardown runs in reverse.
    Pavo::DefaultWidgetHost mHost;
    Pavo::MemoryImage mScreen;
    Pavo::WidgetManager mManager;
    EventLog mLog;
    std::vector<RecordingWidget*> mOwned;
};

} // namespace WidgetTest
