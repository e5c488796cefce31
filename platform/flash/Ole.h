// The OLE and automation shapes a windowless ActiveX control and its container speak: the
// container's site interfaces, the control's object, in-place, view and connection-point
// interfaces, IDispatch with VARIANT, DISPPARAMS and BSTR.  Methods are declared in their
// documented order; only those the program calls or implements are declared.
#pragma once

#include "platform/win32/WinCom.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUnknown.h"

#include <cstdint>

// ---- automation types ----
using OLECHAR = wchar_t; // one UTF-16 code unit per element
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using DISPID = LONG;
using LCID = DWORD;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
// True is all bits set (-1), not 1. Test a VARIANT_BOOL against VARIANT_FALSE; a test for 1 misses
// every true value.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// These tags pick the live member of the VARIANT union: VT_I4 uses lVal, VT_BSTR uses bstrVal,
// VT_BOOL uses boolVal, and VT_EMPTY uses none.
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;

// The tag and three reserved words take 8 bytes, which puts the union at byte offset 8. Hosts pass
// these across the interface, so the layout must match theirs.
struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// With cArgs = 2 for a call written (name, value), rgvarg[1] holds name and rgvarg[0] holds value.
// Any named arguments take the first cNamedArgs entries.
struct DISPPARAMS
{
    VARIANTARG* rgvarg; // the arguments in reverse order
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO;
struct ITypeInfo;

// This is the Invoke flag for a method call, as opposed to a property get or put.
constexpr WORD DISPATCH_METHOD = 0x1;
// The casts keep the exact bit pattern. With the top bit set, each value is a negative HRESULT, so
// FAILED is true for it.
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004u);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = static_cast<HRESULT>(0x80040010u);

// A counted UTF-16 string whose length lives just before the characters; null is the empty string.
BSTR SysAllocString(const OLECHAR* text);
// Copies exactly length units, embedded nulls included. The result must go back through
// SysFreeString.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
UINT SysStringLen(BSTR text);
void SysFreeString(BSTR text);
// Sets the tag to VT_EMPTY, so a later VariantClear has nothing to free.
void VariantInit(VARIANTARG* variant);
// Frees what the variant owns (a BSTR) and empties it.
HRESULT VariantClear(VARIANTARG* variant);

// ---- interface identifiers ----
// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000112-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000118-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000114-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleWindow = {0x00000114, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000119-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleInPlaceSite = {0x00000119, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {9C2CAD80-3424-11CF-B670-00AA004CD6D8}
inline constexpr IID IID_IOleInPlaceSiteEx = {0x9C2CAD80, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
// {922EADA0-3424-11CF-B670-00AA004CD6D8}
inline constexpr IID IID_IOleInPlaceSiteWindowless = {0x922EADA0, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
// {00000116-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleInPlaceFrame = {0x00000116, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000113-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleInPlaceObject = {0x00000113, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {1C2056CC-5EF4-101B-8BC8-00AA003E3B29}
inline constexpr IID IID_IOleInPlaceObjectWindowless = {0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
// {0000010D-0000-0000-C000-000000000046}
inline constexpr IID IID_IViewObject = {0x0000010D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {B196B284-BAB4-101A-B69C-00AA00341D07}
inline constexpr IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// {B196B286-BAB4-101A-B69C-00AA00341D07}
inline constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// The movie control's class, its main interface and its event interface.
// {D27CDB6E-AE6D-11CF-96B8-444553540000}
inline constexpr CLSID CLSID_ShockwaveFlash = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6C-AE6D-11CF-96B8-444553540000}
inline constexpr IID IID_IShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6D-AE6D-11CF-96B8-444553540000}
inline constexpr IID DIID__IShockwaveFlashEvents = {0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// A null IID, passed where an interface argument is reserved.
inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The control's events (dispatch ids).
constexpr DISPID DISPID_FSCOMMAND = 150;
// These are further event ids on the event interface, beside DISPID_FSCOMMAND. A sink's Invoke
// tells events apart by these numbers.
constexpr DISPID DISPID_ONPROGRESS = 1958;
constexpr DISPID DISPID_READYSTATECHANGE = -609;

// ---- OLE constants and structures ----
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
// OLECLOSE_NOSAVE is the Close option that discards state without saving it. DVASPECT_CONTENT is
// the normal picture that Draw is asked for.
constexpr DWORD OLECLOSE_NOSAVE = 1;
constexpr DWORD DVASPECT_CONTENT = 1;

using HACCEL = void*;
using HOLEMENU = void*;

// The caller fills in cb with the structure's size before it calls GetWindowContext.
struct OLEINPLACEFRAMEINFO
{
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
};
using LPOLEINPLACEFRAMEINFO = OLEINPLACEFRAMEINFO*;

using LPCRECT = const RECT*;
using LPRECT = RECT*;
// Only pointers to these types are passed, so they can stay incomplete.
struct MSG;
struct DVTARGETDEVICE;
struct IMoniker;
struct IOleContainer;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IOleInPlaceActiveObject;
struct IEnumConnections;
using LPMSG = MSG*;

// ---- the container side ----
struct IOleClientSite : IUnknown
{
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

// The in-place interfaces below derive from IOleWindow, so their vtables begin with GetWindow and
// ContextSensitiveHelp.
struct IOleWindow : IUnknown
{
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

struct IOleInPlaceSite : IOleWindow
{
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                     LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(LPCRECT position) = 0;
};

struct IOleInPlaceSiteEx : IOleInPlaceSite
{
    virtual HRESULT OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) = 0;
    virtual HRESULT OnInPlaceDeactivateEx(BOOL noRedraw) = 0;
    virtual HRESULT RequestUIActivate() = 0;
};

// Each level derives from the one before: Windowless from Ex, Ex from Site, Site from IOleWindow.
// One pointer obtained for IID_IOleInPlaceSiteWindowless therefore serves calls of every base
// interface, with the base slots first.
struct IOleInPlaceSiteWindowless : IOleInPlaceSiteEx
{
    virtual HRESULT CanWindowlessActivate() = 0;
    virtual HRESULT GetCapture() = 0;
    virtual HRESULT SetCapture(BOOL capture) = 0;
    virtual HRESULT GetFocus() = 0;
    virtual HRESULT SetFocus(BOOL focus) = 0;
    virtual HRESULT GetDC(LPCRECT rect, DWORD flags, HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    // The control cannot paint through a window of its own, so it asks its site to repaint a
    // rectangle this way.
    virtual HRESULT InvalidateRect(LPCRECT rect, BOOL erase) = 0;
    virtual HRESULT InvalidateRgn(HRGN region, BOOL erase) = 0;
    virtual HRESULT ScrollRect(INT dx, INT dy, LPCRECT scroll, LPCRECT clip) = 0;
    virtual HRESULT AdjustRect(LPRECT rect) = 0;
    virtual HRESULT OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
};

// A sink is reached only through Invoke with a dispatch id, so events need no vtable of their own
// beyond these four slots.
struct IDispatch : IUnknown
{
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError) = 0;
};

// ---- the control side ----
struct IOleObject : IUnknown
{
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                           LPCRECT position) = 0;
};

struct IOleInPlaceObject : IOleWindow
{
    virtual HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) = 0;
};

// A windowless control has no window to receive messages, so the container forwards mouse and
// keyboard messages here. The answer goes back in result.
struct IOleInPlaceObjectWindowless : IOleInPlaceObject
{
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
};

// Draw may call this with continueArg during long drawing; a return of FALSE asks it to stop.
struct IContinueCallback;
using ContinueProc = BOOL (*)(ULONG_PTR);

struct IViewObject : IUnknown
{
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* targetDevice, HDC targetDC,
                         HDC drawDC, LPCRECT bounds, LPCRECT metafileBounds, ContinueProc cont,
                         ULONG_PTR continueArg) = 0;
};

// This forward declaration is needed because IConnectionPoint names the container type before it
// is defined.
struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown
{
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // The cookie written here is the only handle the sink's owner has for Unadvise.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IConnectionPointContainer : IUnknown
{
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;
};

// The movie control's own interface (a dual interface; the calls a host makes).
struct IShockwaveFlash : IDispatch
{
    // IUnknown has three slots and IDispatch four, so these methods begin at vtable slot 7. A host
    // calling through the vtable depends on that order.
    virtual HRESULT put_WMode(BSTR mode) = 0;
    virtual HRESULT put_Movie(BSTR path) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT StopPlay() = 0;
    virtual HRESULT IsPlaying(VARIANT_BOOL* playing) = 0;
    // Both strings may be null, which a BSTR treats as the empty string.
    virtual HRESULT SetVariable(BSTR name, BSTR value) = 0;
};
