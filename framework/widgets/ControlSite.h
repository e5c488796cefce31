// The Flash widget's side of the control: its client site and windowless in-place site.  The
// control reports picture changes here; they become the widget's dirty rectangle.
#pragma once

#include "platform/flash/Ole.h"

namespace Pavo {

// Only a pointer is held, so a forward declaration is enough here.
class FlashWidget;

// One object serves two COM bases; QueryInterface picks the cast so the returned pointer matches
// the interface asked for.
class ControlSite : public IOleInPlaceSiteWindowless, public IOleClientSite
{
public:
    // A plain counter with no interlocked operations, so AddRef and Release expect calls from one
    // thread.
    ULONG mRefCount = 0;
    // The widget whose bounds and dirty rectangle the site reads and writes; the site never frees
    // it.
    FlashWidget* mWidget = nullptr;

    // Starts with no references: the first AddRef or successful QueryInterface gives the holder
    // ownership.
    explicit ControlSite(FlashWidget* widget);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IOleWindow
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;

    // IOleInPlaceSite
    HRESULT CanInPlaceActivate() override;
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    // Fills position and clip with the widget bounds and reports no frame window.
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                             LPOLEINPLACEFRAMEINFO frameInfo) override;
    HRESULT Scroll(SIZE extent) override;
    HRESULT OnUIDeactivate(BOOL undoable) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT DiscardUndoState() override;
    HRESULT DeactivateAndUndo() override;
    HRESULT OnPosRectChange(LPCRECT position) override;

    // IOleInPlaceSiteEx
    HRESULT OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    HRESULT OnInPlaceDeactivateEx(BOOL noRedraw) override;
    HRESULT RequestUIActivate() override;

    // IOleInPlaceSiteWindowless
    HRESULT CanWindowlessActivate() override;
    HRESULT GetCapture() override;
    HRESULT SetCapture(BOOL capture) override;
    HRESULT GetFocus() override;
    HRESULT SetFocus(BOOL focus) override;
    HRESULT GetDC(LPCRECT rect, DWORD flags, HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    // Where the control's redraw requests become the widget's dirty rectangle.
    HRESULT InvalidateRect(LPCRECT rect, BOOL erase) override;
    HRESULT InvalidateRgn(HRGN region, BOOL erase) override;
    HRESULT ScrollRect(INT dx, INT dy, LPCRECT scroll, LPCRECT clip) override;
    HRESULT AdjustRect(LPRECT rect) override;
    HRESULT OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // IOleClientSite
    HRESULT SaveObject() override;
    HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) override;
    HRESULT GetContainer(IOleContainer** container) override;
    HRESULT ShowObject() override;
    HRESULT OnShowWindow(BOOL show) override;
    HRESULT RequestNewObjectLayout() override;

    // Virtual, so that delete this in Release runs the full destructor.
    virtual ~ControlSite();

private:
    // The widget's bounds as left, top, right, bottom.
    RECT BoundsRect() const;
};

} // namespace Pavo
