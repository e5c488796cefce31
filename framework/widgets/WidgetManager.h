// The root of the widget tree and the one door between the application and the widgets: it decides
// who receives each mouse and keyboard event (the widget under the mouse, the one holding the mouse
// capture, the one with the keyboard focus), keeps hover, runs modal layers that mute everything
// beneath a modal widget, updates the tree once per frame and redraws only dirty top-level widgets.
// It never owns the widgets it points to: ForgetWidget clears its pointers to a widget that leaves
// the tree.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ModalLayerRecord.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetHost.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace Pavo {

class Graphics;
class Image;

struct DeferredOverlay
{
    // Null once drawn.
    Widget* mWidget = nullptr;
    int32_t mPriority = 0;
};

class WidgetManager : public WidgetContainer
{
public:
    static constexpr int32_t NUM_KEYS = 255;

    // Receives the Tab character typed while Ctrl is held.
    Widget* mCtrlTabWidget = nullptr;
    // The screen's graphics while DrawScreen runs, else null.
    Graphics* mCurrentGraphics = nullptr;
    // The owning application; null means the installed host (GetWidgetHost).
    WidgetHost* mApp = nullptr;
    // The image drawn into; not owned.
    Image* mScreenImage = nullptr;
    // A top-level widget removed when the mouse is pressed outside it.
    Widget* mPopupWidget = nullptr;
    std::vector<DeferredOverlay> mDeferredOverlays;
    int32_t mLowestPendingOverlay = INT32_MAX;
    bool mAppActive = true;
    Widget* mFocusWidget = nullptr;
    Widget* mCaptureWidget = nullptr;
    Widget* mHoverWidget = nullptr;
    Widget* mModalWidget = nullptr;
    uint32_t mInactiveFlagsAdd = 0;
    uint32_t mInactiveFlagsRemove = 0;
    uint32_t mBelowModalFlagsAdd = 0;
    uint32_t mBelowModalFlagsRemove = 0;
    uint32_t mNewLayerFlagsAdd = 0;
    uint32_t mNewLayerFlagsRemove = WIDGETFLAG_MOUSE | WIDGETFLAG_FOCUS;
    std::vector<ModalLayerRecord> mModalLayers;
    // The logical screen shown in the window, and where it lies in the window's client area.
    Rect mLogicalRect;
    Rect mWindowRect;
    bool mMouseInside = false;
    // The last mouse position, logical coordinates.
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    // Buttons held since they went down on the capture widget: 1 left, 2 right, 4 middle.
    uint32_t mCaptureButtons = 0;
    // Buttons held, whatever they went down on; same bits.
    uint32_t mButtonsDown = 0;
    // The frame counter at the last input event.
    int32_t mLastInputFrame = 0;
    // Virtual keys 0..254 currently held.
    bool mKeysDown[NUM_KEYS] = {};
    uint32_t mDefaultFlags = WIDGETFLAGS_DEFAULT;
    // The character of the last key pressed; the application writes it before each OnKeyDown.
    char16_t mLastTypedChar = 0;
    // Outside the tree, updated and drawn after it (the cursor widget); not owned.
    Widget* mTopWidget = nullptr;

    explicit WidgetManager(WidgetHost* app);
    // Frees only the manager's own lists; the widgets still in the tree are cut loose from it.
    ~WidgetManager() override;

    // The application's host: the one given, else the installed one.
    WidgetHost* GetHost() const;

    // Input, in logical coordinates; each returns true.
    bool OnMouseMove(int32_t x, int32_t y);
    bool OnMouseDrag(int32_t x, int32_t y);
    bool OnMouseDown(int32_t x, int32_t y, int32_t clickCode);
    bool OnMouseUp(int32_t x, int32_t y, int32_t clickCode);
    bool OnMouseExit();
    bool OnMouseWheel(int32_t delta);
    // Keys outside 0..254 are delivered but not recorded.
    bool OnKeyDown(int32_t key);
    bool OnKeyUp(int32_t key);
    bool OnKeyChar(char16_t character);
    bool OnAppActivated();
    bool OnAppDeactivated();
    bool ReleaseMouseCapture();

    // Updates the tree and then the top widget; returns the root's dirty flag.
    bool UpdateFrame();
    void UpdateFrameSmooth(float fraction);
    // Draws the dirty top-level widgets, the top widget and the deferred overlays into the screen
    // image; true when a top-level widget was drawn.
    bool DrawScreen();
    // Whether the lowest visible top-level widget is a board, dirty, and covers the logical screen.
    bool BottomWidgetCoversScreen() const;
    // Draws waiting overlays, lowest priority first, while the lowest is below the limit.
    void DrawDeferredOverlays(int32_t limit);
    // Queues a widget's overlay for the current DrawScreen.
    void AddDeferredOverlay(Widget* widget, int32_t priority);

    // A window client point in logical coordinates; unchanged while the window rectangle is empty.
    Point MapWindowPoint(int32_t x, int32_t y) const;

    // Makes the widget under (x, y) the hover widget.
    void UpdateMousePosition(int32_t x, int32_t y);
    // Re-runs the hover decision at the last mouse position after the tree changed.
    void RecheckMouseOver();

    void BeginModal(Widget* widget);
    // Closes the top layer when it was opened for the widget, and the stale layers beneath it.
    void EndModal(Widget* widget);
    void SetModalState(Widget* widget, uint32_t flagsAdd, uint32_t flagsRemove);

    void ClosePopup();
    bool IsLeftButtonDown() const { return (mButtonsDown & 1) != 0; }

    // The topmost enabled widget under (x, y) (container coordinates) and the point in its own
    // coordinates; null when none.
    Widget* FindWidgetAt(WidgetContainer* container, int32_t x, int32_t y, uint32_t flags, int32_t* widgetX,
                         int32_t* widgetY);

    void ForgetWidget(Widget* widget) override;
    void FocusWidget(Widget* widget) override;

    WidgetWalkFlags InitWalkFlags() const;
    // The walk flags at the root: the default flags, changed while the application is inactive.
    uint32_t GetEffectiveFlags() const;

    // Sends a release for each of the buttons (bits 1, 2, 4, in that order) at the last mouse position.
    void SendMouseUps(Widget* widget, uint32_t buttons);

    void SetPopupWidget(Widget* widget) { mPopupWidget = widget; }
    void SetCtrlTabWidget(Widget* widget) { mCtrlTabWidget = widget; }
    void SetInactiveFlags(uint32_t add, uint32_t remove)
    {
        mInactiveFlagsAdd = add;
        mInactiveFlagsRemove = remove;
    }
    void SetNewLayerFlags(uint32_t add, uint32_t remove)
    {
        mNewLayerFlagsAdd = add;
        mNewLayerFlagsRemove = remove;
    }

    // Called for every widget that leaves the tree: saved layers forget it as previous modal widget
    // and previous focus, and the Ctrl+Tab receiver and waiting overlays let go of it. Called again
    // once its handlers have run, it lets go of anything they pointed at it, without more calls.
    void OnWidgetDetached(Widget* widget);
    // The widget hangs under the root with this manager, and neither it nor an ancestor is leaving.
    bool IsInTree(const Widget* widget) const;

    static uint32_t ButtonBit(int32_t clickCode);

private:
    void LeaveHover(Widget* widget);
    void EnterHover(Widget* widget);
    void RecordInput() { mLastInputFrame = mUpdateCount; }
    // The widget under (x, y) from the root with the effective flags.
    Widget* FindEnabledWidgetAt(int32_t x, int32_t y, int32_t* widgetX, int32_t* widgetY);
    void PopLayer();

    // A widget pointer the manager holds across a handler call: cleared when the widget leaves the
    // tree meanwhile, so the manager never reads a widget a handler removed and deleted.
    class Watch
    {
    public:
        Watch(WidgetManager& manager, Widget* widget);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        Widget* Get() const { return mWidget; }
        void Clear() { mWidget = nullptr; }

    private:
        WidgetManager& mManager;
        Widget* mWidget;
    };
    std::vector<Watch*> mWatches;
};

} // namespace Pavo
