/*
 * Gives a windowless hosted control the site interfaces it calls back on, on behalf of one
 * FlashWidget. Most methods accept the call with a fixed result and no work. The ones that do work
 * report the widget's bounds as the control's position and clip. They also turn the control's
 * invalidations into the widget's dirty rectangle, which merges requests until a redraw is
 * pending. The reference count owns the site, and the last Release deletes it.
 */
#include "framework/widgets/ControlSite.h"

#include "framework/widgets/FlashWidget.h"

namespace Pavo {

// The default destructor leaves the widget alone; with a null widget, bounds are empty and
// invalidations do nothing.
ControlSite::ControlSite(FlashWidget* widget) : mWidget(widget) {}

ControlSite::~ControlSite() = default;

RECT ControlSite::BoundsRect() const
{
    if (!mWidget)
        return RECT{0, 0, 0, 0};
    // x, y, width, height become left, top, right, bottom: a widget at (10,20) sized 100 x 50
    // gives {10,20,110,70}.
    return RECT{mWidget->mX, mWidget->mY, mWidget->mX + mWidget->mWidth, mWidget->mY + mWidget->mHeight};
}

HRESULT ControlSite::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Every in-place site interface and the control's event interface share the
    // IOleInPlaceSiteWindowless base pointer. IOleClientSite is a separate base, so it needs its
    // own cast. Unknown IIDs fail with *object left null.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite) ||
        IsEqualIID(riid, IID_IOleInPlaceSiteEx) || IsEqualIID(riid, IID_IOleInPlaceSiteWindowless) ||
        IsEqualIID(riid, DIID__IShockwaveFlashEvents))
        *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    else if (IsEqualIID(riid, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(this);
    else
        return E_NOTIMPL;
    // Each successful query adds a reference that the caller must release.
    AddRef();
    return S_OK;
}

ULONG ControlSite::AddRef()
{
    return ++mRefCount;
}

ULONG ControlSite::Release()
{
    // Releasing the last reference deletes the site and returns 0 without touching a member
    // afterwards.
    if (mRefCount == 1) {
        mRefCount = 0;
        delete this;
        return 0;
    }
    return --mRefCount;
}

// ---- IOleWindow ----

HRESULT ControlSite::GetWindow(HWND*)
{
    // The site hosts windowless, so it has no window handle to give.
    return E_FAIL;
}

HRESULT ControlSite::ContextSensitiveHelp(BOOL)
{
    return S_OK;
}

// ---- IOleInPlaceSite ----

HRESULT ControlSite::CanInPlaceActivate()
{
    return S_OK;
}

HRESULT ControlSite::OnInPlaceActivate()
{
    return S_OK;
}

HRESULT ControlSite::OnUIActivate()
{
    return S_OK;
}

HRESULT ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                      LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo)
{
    // There is no frame: the site is not one.
    if (frame)
        QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(frame));
    if (document)
        *document = nullptr;
    // Position and clip are both the whole widget bounds, in the same coordinates as the widget's
    // mX and mY.
    const RECT bounds = BoundsRect();
    if (position)
        *position = bounds;
    if (clip)
        *clip = bounds;
    // No frame window and no accelerator table are shared with the control.
    if (frameInfo) {
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = nullptr;
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

HRESULT ControlSite::Scroll(SIZE)
{
    return S_OK;
}

HRESULT ControlSite::OnUIDeactivate(BOOL)
{
    return S_OK;
}

HRESULT ControlSite::OnInPlaceDeactivate()
{
    return S_OK;
}

HRESULT ControlSite::DiscardUndoState()
{
    return S_OK;
}

HRESULT ControlSite::DeactivateAndUndo()
{
    return S_OK;
}

HRESULT ControlSite::OnPosRectChange(LPCRECT)
{
    return S_OK;
}

// ---- IOleInPlaceSiteEx ----

HRESULT ControlSite::OnInPlaceActivateEx(BOOL*, DWORD)
{
    return S_OK;
}

HRESULT ControlSite::OnInPlaceDeactivateEx(BOOL)
{
    return S_OK;
}

HRESULT ControlSite::RequestUIActivate()
{
    // S_FALSE declines UI activation.
    return S_FALSE;
}

// ---- IOleInPlaceSiteWindowless ----

HRESULT ControlSite::CanWindowlessActivate()
{
    // S_OK lets the control activate without a window, so its redraw requests arrive through
    // InvalidateRect and InvalidateRgn.
    return S_OK;
}

HRESULT ControlSite::GetCapture()
{
    // Mouse capture is neither reported nor granted.
    return S_FALSE;
}

HRESULT ControlSite::SetCapture(BOOL)
{
    return S_FALSE;
}

HRESULT ControlSite::GetFocus()
{
    return S_OK;
}

HRESULT ControlSite::SetFocus(BOOL)
{
    return S_OK;
}

HRESULT ControlSite::GetDC(LPCRECT, DWORD, HDC*)
{
    // GetDC and ReleaseDC both refuse, so the site never lends a device context.
    return E_INVALIDARG;
}

HRESULT ControlSite::ReleaseDC(HDC)
{
    return E_INVALIDARG;
}

HRESULT ControlSite::InvalidateRect(LPCRECT rect, BOOL)
{
    if (!mWidget)
        return S_OK;
    if (rect) {
        // RECT edges become width and height: {5,5,25,15} gives Rect(5,5,20,10).
        const Rect changed(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        // While a redraw is pending, the new area is merged into the old one with Rect::UnionWith;
        // otherwise it replaces the stale rectangle and marks a redraw.
        if (mWidget->mRedrawPending) {
            mWidget->mDirtyRect = Rect::UnionWith(mWidget->mDirtyRect, changed);
        } else {
            mWidget->mDirtyRect = changed;
            mWidget->mRedrawPending = true;
        }
    } else {
        // A null rect means the whole widget.
        mWidget->mDirtyRect = mWidget->GetBounds();
        mWidget->mRedrawPending = true;
    }
    return S_OK;
}

HRESULT ControlSite::InvalidateRgn(HRGN, BOOL)
{
    if (mWidget) {
        // The region is not examined: any region dirties the whole widget.
        mWidget->mDirtyRect = mWidget->GetBounds();
        mWidget->mRedrawPending = true;
    }
    return S_OK;
}

HRESULT ControlSite::ScrollRect(INT, INT, LPCRECT, LPCRECT)
{
    return S_OK;
}

HRESULT ControlSite::AdjustRect(LPRECT rect)
{
    // The rect is left unchanged; only a null pointer fails.
    return rect ? S_OK : E_INVALIDARG;
}

HRESULT ControlSite::OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*)
{
    // S_FALSE tells the control the message was not handled here.
    return S_FALSE;
}

// ---- IOleClientSite ----

HRESULT ControlSite::SaveObject()
{
    return S_OK;
}

HRESULT ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    // Out parameters are nulled before failing, so a caller that reads them sees null.
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSite::GetContainer(IOleContainer** container)
{
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT ControlSite::ShowObject()
{
    return E_NOTIMPL;
}

HRESULT ControlSite::OnShowWindow(BOOL)
{
    return E_NOTIMPL;
}

HRESULT ControlSite::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

} // namespace Pavo
