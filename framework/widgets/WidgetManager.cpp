#include "framework/widgets/WidgetManager.h"

#include "framework/base/Profiler.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageHost.h"
#include "framework/widgets/BoardIdentity.h"

#include <algorithm>

namespace Pavo {

namespace {

void CutLoose(WidgetContainer* node)
{
    for (Widget* child : node->mChildren) {
        child->mManager = nullptr;
        CutLoose(child);
    }
}

} // namespace

WidgetManager::WidgetManager(WidgetHost* app) : mApp(app)
{
    mManager = this;
}

WidgetManager::~WidgetManager()
{
    // Widgets outlive the manager in their owners' hands; they must not point back at it.
    CutLoose(this);
    for (Widget* child : mChildren)
        child->mParent = nullptr;
    mChildren.clear();
    mManager = nullptr;
}

WidgetHost* WidgetManager::GetHost() const
{
    return mApp ? mApp : GetWidgetHost();
}

uint32_t WidgetManager::GetEffectiveFlags() const
{
    if (mAppActive)
        return mDefaultFlags;
    return (mDefaultFlags | mInactiveFlagsAdd) & ~mInactiveFlagsRemove;
}

WidgetWalkFlags WidgetManager::InitWalkFlags() const
{
    WidgetWalkFlags flags;
    flags.mFlags = GetEffectiveFlags();
    flags.mBelowModalFlags = (flags.mFlags | mBelowModalFlagsAdd) & ~mBelowModalFlagsRemove;
    flags.mAboveModal = mModalWidget == nullptr;
    return flags;
}

WidgetManager::Watch::Watch(WidgetManager& manager, Widget* widget) : mManager(manager), mWidget(widget)
{
    mManager.mWatches.push_back(this);
}

WidgetManager::Watch::~Watch()
{
    std::erase(mManager.mWatches, this);
}

bool WidgetManager::IsInTree(const Widget* widget) const
{
    if (!widget || widget->mManager != this)
        return false;
    const WidgetContainer* node = widget;
    for (; node->mParent; node = node->mParent) {
        if (node->mLeaving)
            return false;
    }
    return node == this;
}

void WidgetManager::FocusWidget(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    Watch target(*this, IsInTree(widget) ? widget : nullptr);
    if (Widget* old = mFocusWidget) {
        mFocusWidget = nullptr;
        old->OnFocusLost();
        // The handler chose the focus itself: its choice stands.
        if (mFocusWidget)
            return;
    }
    // The handler may have removed (even deleted) the widget that was to get the focus.
    widget = target.Get();
    if (!IsInTree(widget))
        return;
    mFocusWidget = widget;
    if (mAppActive)
        widget->OnFocusGained();
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    if (!widget)
        return;
    // Each step re-reads the manager's pointers: the handler of an earlier step may have moved them.
    if (widget == mHoverWidget) {
        mHoverWidget = nullptr;
        LeaveHover(widget);
    }
    if (widget == mCaptureWidget) {
        const uint32_t buttons = mCaptureButtons;
        mCaptureWidget = nullptr;
        mCaptureButtons = 0;
        SendMouseUps(widget, buttons);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->OnFocusLost();
    }
    if (widget == mModalWidget)
        mModalWidget = nullptr;
}

void WidgetManager::OnWidgetDetached(Widget* widget)
{
    for (ModalLayerRecord& layer : mModalLayers) {
        if (layer.mPreviousModal == widget)
            layer.mPreviousModal = nullptr;
        if (layer.mPreviousFocus == widget)
            layer.mPreviousFocus = nullptr;
    }
    if (mCtrlTabWidget == widget)
        mCtrlTabWidget = nullptr;
    for (DeferredOverlay& overlay : mDeferredOverlays) {
        if (overlay.mWidget == widget)
            overlay.mWidget = nullptr;
    }
    for (Watch* watch : mWatches) {
        if (watch->Get() == widget)
            watch->Clear();
    }
    // Nothing can point these at a leaving widget; a widget made modal by its own removal handler
    // is the one case left, and a layer without its widget is a stale one.
    if (mHoverWidget == widget)
        mHoverWidget = nullptr;
    if (mCaptureWidget == widget) {
        mCaptureWidget = nullptr;
        mCaptureButtons = 0;
    }
    if (mFocusWidget == widget)
        mFocusWidget = nullptr;
    if (mModalWidget == widget)
        mModalWidget = nullptr;
    if (mPopupWidget == widget)
        mPopupWidget = nullptr;
}

void WidgetManager::SendMouseUps(Widget* widget, uint32_t buttons)
{
    static const struct
    {
        uint32_t bit;
        int32_t clickCode;
    } kButtons[] = {{1, CLICK_LEFT}, {2, CLICK_RIGHT}, {4, CLICK_MIDDLE}};
    for (const auto& button : kButtons) {
        if (!(buttons & button.bit))
            continue;
        // Releases arrive in the widget's own coordinates, like presses and drags.
        const Point origin = widget->GetScreenPosition();
        widget->mIsDown = false;
        widget->OnMouseUp(mMouseX - origin.mX, mMouseY - origin.mY, button.clickCode);
    }
}

void WidgetManager::BeginModal(Widget* widget)
{
    ModalLayerRecord layer;
    layer.mModalWidget = widget;
    layer.mPreviousModal = mModalWidget;
    layer.mPreviousFocus = mFocusWidget;
    layer.mPreviousBelowModalFlagsAdd = mBelowModalFlagsAdd;
    layer.mPreviousBelowModalFlagsRemove = mBelowModalFlagsRemove;
    mModalLayers.push_back(layer);
    SetModalState(widget, mNewLayerFlagsAdd, mNewLayerFlagsRemove);
}

void WidgetManager::SetModalState(Widget* widget, uint32_t flagsAdd, uint32_t flagsRemove)
{
    mModalWidget = widget;
    mBelowModalFlagsAdd = flagsAdd;
    mBelowModalFlagsRemove = flagsRemove;
    // Without a modal widget nothing lies behind one.
    if (!widget)
        return;
    if (flagsRemove & WIDGETFLAG_MOUSE) {
        if (mHoverWidget && IsBehind(mHoverWidget, widget)) {
            Widget* hover = mHoverWidget;
            mHoverWidget = nullptr;
            LeaveHover(hover);
        }
        if (mCaptureWidget && IsBehind(mCaptureWidget, widget)) {
            Widget* capture = mCaptureWidget;
            const uint32_t buttons = mCaptureButtons;
            mCaptureWidget = nullptr;
            mCaptureButtons = 0;
            SendMouseUps(capture, buttons);
        }
    }
    if ((flagsRemove & WIDGETFLAG_FOCUS) && mFocusWidget && IsBehind(mFocusWidget, widget)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->OnFocusLost();
    }
}

void WidgetManager::PopLayer()
{
    const ModalLayerRecord layer = mModalLayers.back();
    mModalLayers.pop_back();
    // The popped record is out of reach of OnWidgetDetached: watch its focus across the handlers.
    Watch previousFocus(*this, layer.mPreviousFocus);
    SetModalState(layer.mPreviousModal, layer.mPreviousBelowModalFlagsAdd,
                  layer.mPreviousBelowModalFlagsRemove);
    if (!mFocusWidget && previousFocus.Get())
        FocusWidget(previousFocus.Get());
}

void WidgetManager::EndModal(Widget* widget)
{
    if (mModalLayers.empty() || mModalLayers.back().mModalWidget != widget)
        return;
    PopLayer();
    // A layer that restores no modal widget over other layers means those lost their widget
    // meanwhile: they close with it.
    while (!mModalWidget && !mModalLayers.empty())
        PopLayer();
}

void WidgetManager::ClosePopup()
{
    if (!mPopupWidget)
        return;
    Widget* popup = mPopupWidget;
    mPopupWidget = nullptr;
    RemoveChild(popup);
}

Point WidgetManager::MapWindowPoint(int32_t x, int32_t y) const
{
    // Before the window size is known (or while minimised) there is nothing to scale by.
    if (mWindowRect.mWidth == 0 || mWindowRect.mHeight == 0)
        return Point(x, y);
    const int64_t mx =
        (int64_t(x) - mWindowRect.mX) * mLogicalRect.mWidth / mWindowRect.mWidth + mLogicalRect.mX;
    const int64_t my =
        (int64_t(y) - mWindowRect.mY) * mLogicalRect.mHeight / mWindowRect.mHeight + mLogicalRect.mY;
    return Point(static_cast<int32_t>(mx), static_cast<int32_t>(my));
}

bool WidgetManager::UpdateFrame()
{
    PerfSection section("WidgetManager::UpdateFrame");
    WidgetWalkFlags flags = InitWalkFlags();
    ++mUpdateCount;
    mLastUpdateFrame = mUpdateCount;
    UpdateTree(flags);
    if (Widget* top = mTopWidget) {
        top->mManager = this;
        top->UpdateTree(flags);
        top->mManager = nullptr;
    }
    return mDirty;
}

void WidgetManager::UpdateFrameSmooth(float fraction)
{
    PerfSection section("WidgetManager::UpdateFrame");
    WidgetWalkFlags flags = InitWalkFlags();
    UpdateTreeSmooth(flags, fraction);
    if (Widget* top = mTopWidget) {
        top->mManager = this;
        top->UpdateTreeSmooth(flags, fraction);
        top->mManager = nullptr;
    }
}

void WidgetManager::AddDeferredOverlay(Widget* widget, int32_t priority)
{
    if (!widget)
        return;
    mDeferredOverlays.push_back(DeferredOverlay{widget, priority});
    mLowestPendingOverlay = std::min(mLowestPendingOverlay, priority);
}

void WidgetManager::DrawDeferredOverlays(int32_t limit)
{
    for (;;) {
        const int32_t priority = mLowestPendingOverlay;
        // Drawing may queue more overlays; index, never hold an iterator.
        for (size_t i = 0; i < mDeferredOverlays.size(); ++i) {
            Widget* widget = mDeferredOverlays[i].mWidget;
            if (!widget || mDeferredOverlays[i].mPriority != priority)
                continue;
            mDeferredOverlays[i].mWidget = nullptr;
            if (!mCurrentGraphics)
                continue;
            Graphics graphics(*mCurrentGraphics);
            graphics.mTransX += static_cast<float>(widget->mX - mLogicalRect.mX);
            graphics.mTransY += static_cast<float>(widget->mY - mLogicalRect.mY);
            widget->DrawDeferred(graphics, priority);
        }
        int32_t lowest = INT32_MAX;
        bool any = false;
        for (const DeferredOverlay& overlay : mDeferredOverlays) {
            if (overlay.mWidget) {
                lowest = any ? std::min(lowest, overlay.mPriority) : overlay.mPriority;
                any = true;
            }
        }
        mLowestPendingOverlay = lowest;
        if (!any) {
            mDeferredOverlays.clear();
            return;
        }
        if (lowest >= limit)
            return;
    }
}

namespace {

// Holds the screen image's draw surface locked for a whole DrawScreen. Memory images need no lock;
// display-surface images take their draw-surface lock here.
class ScreenSurfaceLock
{
public:
    explicit ScreenSurfaceLock(Image* image) : mImage(dynamic_cast<DDImage*>(image))
    {
        if (mImage && !mImage->LockDrawSurface())
            mImage = nullptr;
    }
    ~ScreenSurfaceLock()
    {
        if (mImage)
            mImage->UnlockDrawSurface();
    }
    ScreenSurfaceLock(const ScreenSurfaceLock&) = delete;
    ScreenSurfaceLock& operator=(const ScreenSurfaceLock&) = delete;

private:
    DDImage* mImage;
};

} // namespace

bool WidgetManager::BottomWidgetCoversScreen() const
{
    for (Widget* child : mChildren) {
        if (!child->mVisible)
            continue;
        const Rect& r = mLogicalRect;
        return child->mDirty && dynamic_cast<BoardIdentity*>(child) && child->mX <= r.mX && child->mY <= r.mY && child->mX + child->mWidth >= r.mX + r.mWidth &&
               child->mY + child->mHeight >= r.mY + r.mHeight;
    }
    return false;
}

bool WidgetManager::DrawScreen()
{
    PerfSection section("WidgetManager::DrawScreen");
    WidgetWalkFlags flags = InitWalkFlags();

    int32_t dirtyCount = 0;
    for (Widget* child : mChildren) {
        if (child->mDirty && child->mVisible)
            ++dirtyCount;
    }
    if (mTopWidget && mTopWidget->mDirty)
        ++dirtyCount;

    mDeferredOverlays.clear();
    mLowestPendingOverlay = INT32_MAX;

    Graphics screen(mScreenImage);
    mCurrentGraphics = &screen;
    ScreenSurfaceLock surfaceLock(mScreenImage);

    bool drawn = false;
    if (dirtyCount > 0) {
        // A board drawn whole starts from opaque black, as on the first frame: art that is not
        // quite opaque must not blend with whatever the frame before left, or a frame would depend
        // on which frames were drawn before it. Other widgets (a backdrop, a transition that draws
        // nothing for a frame) show what lies beneath.
        Graphics logical(screen);
        logical.mTransX -= static_cast<float>(mLogicalRect.mX);
        logical.mTransY -= static_cast<float>(mLogicalRect.mY);
        logical.mIs3D = GetImageHost()->DisplayDrawsIn3D();
        if (mScreenImage && BottomWidgetCoversScreen()) {
            Graphics base(logical);
            base.mColor = Color(0, 0, 0, 255);
            base.FillRectangle(mLogicalRect);
        }
        auto drawWidget = [&](Widget* widget) {
            Graphics graphics(logical);
            graphics.mTransX += static_cast<float>(widget->mX);
            graphics.mTransY += static_cast<float>(widget->mY);
            widget->DrawTree(flags, graphics);
        };
        WalkChildren([&](Widget* child) {
            PerfSection widgetSection("WidgetManager::DrawScreen::DrawWidget");
            if (child == mModalWidget)
                flags.mAboveModal = true;
            if (!child->mDirty || !child->mVisible)
                return;
            drawWidget(child);
            child->mDirty = false;
            drawn = true;
        });
        // The top widget stays dirty and never counts as drawn: it is drawn every frame it asks to be.
        if (mTopWidget && mTopWidget->mDirty)
            drawWidget(mTopWidget);
    }

    DrawDeferredOverlays(INT32_MAX);
    mCurrentGraphics = nullptr;
    return drawn;
}

} // namespace Pavo
