/*
 * Implements a windowless in-place COM control that plays movies through mPlayer and paints the
 * player's picture as a background plus filled rectangles. The host creates it with
 * CreateFlashControl and gives it a client site; DoVerb succeeds only if that site also offers a
 * windowless in-place site. The host then sets the object rectangle, loads a movie with put_Movie
 * and calls Draw. OnPictureChanged reports changes to the site as invalidated rectangles, scaled
 * from picture to object coordinates. One event sink may attach through the connection point, and
 * movie commands reach it as DISPID_FSCOMMAND calls. A process-wide call log and a live-instance
 * counter expose the control's activity.
 */
#include "platform/flash/FlashControl.h"

#include "platform/win32/PathResolver.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinTime.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace Pavo::Flash {

namespace {

// gCallLogLock serialises both installing the log callback and every call to it, so swapping the
// log cannot race a call in progress.
std::mutex gCallLogLock;
FlashCallLog gCallLog;
// Incremented in the constructor and decremented in the destructor; read by GetLiveFlashControls.
std::atomic<int> gLiveControls{0};

void LogCall(const std::string& line)
{
    std::lock_guard<std::mutex> lock(gCallLogLock);
    if (gCallLog)
        gCallLog(line);
}

std::string Narrow(BSTR text)
{
    // Uses the BSTR's stored length rather than its terminator, so embedded zeros are kept; null
    // gives an empty string.
    return text ? Pavo::Platform::WideToUtf8(std::wstring(text, SysStringLen(text))) : std::string();
}

std::string Hex(uint64_t value)
{
    char text[24];
    // Formats, for example, 513 as 0x201.
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Keeps the control alive across a call whose callbacks may drop the host's reference.
class SelfReference
{
public:
    // The constructor's AddRef pairs with the destructor's Release. If the host dropped its
    // reference meanwhile, that final Release deletes the control only after the call has finished
    // using its members.
    explicit SelfReference(IUnknown* object) : mObject(object) { mObject->AddRef(); }
    ~SelfReference() { mObject->Release(); }
    SelfReference(const SelfReference&) = delete;
    SelfReference& operator=(const SelfReference&) = delete;

private:
    IUnknown* mObject;
};

// Multiplies, then divides rounding toward negative infinity: ScaleDown(5, 3, 2) is 7 and
// ScaleDown(-5, 3, 2) is -8.
int64_t ScaleDown(int64_t value, int64_t to, int64_t from)
{
    const int64_t product = value * to;
    return product >= 0 ? product / from : -((-product + from - 1) / from);
}

// The ceiling counterpart, obtained by negation: ScaleUp(5, 3, 2) is -ScaleDown(-5, 3, 2), which
// is 8.
int64_t ScaleUp(int64_t value, int64_t to, int64_t from)
{
    return -ScaleDown(-value, to, from);
}

} // namespace

FlashControl::FlashControl()
{
    ++gLiveControls;
}

FlashControl::~FlashControl()
{
    // Drops whatever site and sink references are still held when the last Release destroys the
    // control.
    ReleaseSite();
    if (mSink)
        mSink->Release();
    --gLiveControls;
}

HRESULT FlashControl::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is always answered through the IOleObject base, giving one identity pointer. Each
    // match adds a reference that the caller must release.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject))
        *object = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IShockwaveFlash) || IsEqualIID(riid, IID_IDispatch))
        *object = static_cast<IShockwaveFlash*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceObjectWindowless) || IsEqualIID(riid, IID_IOleInPlaceObject) ||
             IsEqualIID(riid, IID_IOleWindow))
        *object = static_cast<IOleInPlaceObjectWindowless*>(this);
    else if (IsEqualIID(riid, IID_IViewObject))
        *object = static_cast<IViewObject*>(this);
    else if (IsEqualIID(riid, IID_IConnectionPointContainer))
        *object = static_cast<IConnectionPointContainer*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG FlashControl::AddRef()
{
    return ++mRefs;
}

ULONG FlashControl::Release()
{
    // The count is read into left before the delete, since no member may be touched afterward.
    const ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

void FlashControl::ReleaseSite()
{
    if (mWindowlessSite) {
        mWindowlessSite->Release();
        mWindowlessSite = nullptr;
    }
    if (mClientSite) {
        mClientSite->Release();
        mClientSite = nullptr;
    }
}

// ---- IOleObject ----

HRESULT FlashControl::SetClientSite(IOleClientSite* site)
{
    LogCall(site ? "SetClientSite" : "SetClientSite null");
    // The new site is referenced before ReleaseSite, so passing the current site again does not
    // free it between the release and the reassignment.
    if (site)
        site->AddRef();
    ReleaseSite();
    mClientSite = site;
    // The windowless site is optional here; without it DoVerb fails and OnPictureChanged does
    // nothing.
    if (site && FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&mWindowlessSite))))
        mWindowlessSite = nullptr;
    return S_OK;
}

HRESULT FlashControl::Close(DWORD saveOption)
{
    LogCall("Close " + std::to_string(saveOption));
    // Stops playback and drops both sites; the event sink stays attached until Unadvise or
    // destruction.
    mPlayer.Stop(timeGetTime());
    mInPlaceActive = false;
    ReleaseSite();
    return S_OK;
}

HRESULT FlashControl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT)
{
    LogCall("DoVerb " + std::to_string(verb));
    if (verb != OLEIVERB_INPLACEACTIVATE) {
        PavoUnexpectedCall("IOleObject::DoVerb (other than in-place activation)");
        return E_NOTIMPL;
    }
    // Only a container that offers a windowless site can hold this control.
    if (!mWindowlessSite || mWindowlessSite->CanWindowlessActivate() != S_OK)
        return E_FAIL;
    mInPlaceActive = true;
    return S_OK;
}

// ---- IDispatch ----

HRESULT FlashControl::GetTypeInfoCount(UINT*)
{
    PavoUnexpectedCall("IShockwaveFlash::GetTypeInfoCount");
    return E_NOTIMPL;
}

HRESULT FlashControl::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    PavoUnexpectedCall("IShockwaveFlash::GetTypeInfo");
    return E_NOTIMPL;
}

HRESULT FlashControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    PavoUnexpectedCall("IShockwaveFlash::GetIDsOfNames");
    return E_NOTIMPL;
}

HRESULT FlashControl::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    PavoUnexpectedCall("IShockwaveFlash::Invoke");
    return E_NOTIMPL;
}

// ---- IShockwaveFlash ----

HRESULT FlashControl::put_WMode(BSTR mode)
{
    LogCall("put_WMode " + Narrow(mode));
    // The length comes from the BSTR prefix; a null mode stores an empty string.
    mWMode = mode ? std::wstring(mode, SysStringLen(mode)) : std::wstring();
    return S_OK;
}

HRESULT FlashControl::put_Movie(BSTR path)
{
    // Keeps the control alive through the player and site calls below, which may reach host code.
    SelfReference self(static_cast<IOleObject*>(this));
    mMoviePath = Narrow(path);
    LogCall("put_Movie " + mMoviePath);
    const uint32_t now = timeGetTime();
    Movie movie;
    std::string reason;
    const std::string hostPath = Pavo::Platform::ResolveHostPath(mMoviePath);
    if (mMoviePath.empty()) {
        reason = "no file named";
    } else if (LoadMovieFile(hostPath, movie, reason)) {
        PavoTrace("movie: " + mMoviePath);
        mPlayer.Load(std::move(movie), now);
        // Null invalidates the whole object rectangle, since the entire picture has changed.
        OnPictureChanged(nullptr);
        return S_OK;
    }
    // The game must go on: the broken movie ends at once.
    const std::string line = "movie: cannot play " + mMoviePath + ": " + reason;
    std::fprintf(stderr, "%s\n", line.c_str());
    PavoTrace(line);
    mPlayer.LoadBroken(now);
    OnPictureChanged(nullptr);
    return S_OK;
}

HRESULT FlashControl::Play()
{
    LogCall("Play");
    mPlayer.Play(timeGetTime());
    return S_OK;
}

HRESULT FlashControl::StopPlay()
{
    LogCall("StopPlay");
    mPlayer.Stop(timeGetTime());
    return S_OK;
}

HRESULT FlashControl::IsPlaying(VARIANT_BOOL* playing)
{
    if (!playing)
        return E_POINTER;
    SelfReference self(static_cast<IOleObject*>(this));
    *playing = mPlayer.Poll(timeGetTime()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT FlashControl::SetVariable(BSTR name, BSTR value)
{
    SelfReference self(static_cast<IOleObject*>(this));
    const std::string n = Narrow(name), v = Narrow(value);
    LogCall("SetVariable " + n + " " + v);
    mPlayer.SetVariable(n, v, timeGetTime());
    return S_OK;
}

// ---- in-place object ----

HRESULT FlashControl::GetWindow(HWND* window)
{
    // Windowless: there is none.
    if (window)
        *window = nullptr;
    // E_FAIL with a null window tells the caller there is no window handle.
    return E_FAIL;
}

HRESULT FlashControl::ContextSensitiveHelp(BOOL)
{
    PavoUnexpectedCall("IOleInPlaceObject::ContextSensitiveHelp");
    return E_NOTIMPL;
}

HRESULT FlashControl::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (!position)
        return E_INVALIDARG;
    LogCall("SetObjectRects " + std::to_string(position->left) + " " + std::to_string(position->top) + " " +
            std::to_string(position->right) + " " + std::to_string(position->bottom));
    // The stored rectangle gives the fallback picture size and the area that OnPictureChanged
    // invalidates.
    mObjectRect = *position;
    return S_OK;
}

HRESULT FlashControl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Every message is logged, with lParam cut to 32 bits for display.
    LogCall("OnWindowMessage " + Hex(message) + " " + std::to_string(wParam) + " " +
            Hex(static_cast<uint32_t>(lParam)));
    if (result)
        *result = 0;
    // Movies here have no buttons: the mouse is taken and nothing reacts to it.
    return S_FALSE;
}

// ---- view ----

void FlashControl::PictureSize(int32_t& width, int32_t& height) const
{
    width = mPlayer.GetMovie().width;
    height = mPlayer.GetMovie().height;
    // Movie dimensions are used when both are positive; otherwise the object rectangle's size is
    // used, so a 0x0 movie in a 640x480 rectangle gives 640x480.
    if (width <= 0 || height <= 0) {
        width = mObjectRect.right - mObjectRect.left;
        height = mObjectRect.bottom - mObjectRect.top;
    }
}

HRESULT FlashControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDC, LPCRECT bounds, LPCRECT,
                           ContinueProc, ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT) {
        PavoUnexpectedCall("IViewObject::Draw (other than the content aspect)");
        return E_NOTIMPL;
    }
    if (!drawDC || !bounds)
        return E_INVALIDARG;
    // The clock is advanced before the picture is read, so the drawing shows the state at this
    // moment.
    mPlayer.AdvanceClock(timeGetTime());
    int32_t pictureWidth, pictureHeight;
    PictureSize(pictureWidth, pictureHeight);
    const int64_t boundsWidth = bounds->right - bounds->left, boundsHeight = bounds->bottom - bounds->top;
    // A degenerate picture or bounds draws nothing but still succeeds.
    if (pictureWidth <= 0 || pictureHeight <= 0 || boundsWidth <= 0 || boundsHeight <= 0)
        return S_OK;
    auto fill = [&](uint32_t color, const RECT& rect) {
        // color is 0xRRGGBB, unpacked into RGB(): 0xFF8000 gives red 255, green 128, blue 0.
        HBRUSH brush = CreateSolidBrush(RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
        FillRect(drawDC, &rect, brush);
        DeleteObject(brush);
    };
    const Picture& picture = mPlayer.GetPicture();
    if (picture.background)
        fill(*picture.background, *bounds);
    for (const PaintedRect& r : picture.rects) {
        // Pixels whose centres the mapped rectangle covers.
        RECT mapped;
        // Both edges round down. With a picture 100 wide drawn into 250, x 10..20 maps to 25..50
        // and x 1..2 maps to 2..5.
        mapped.left = static_cast<LONG>(bounds->left + ScaleDown(r.x, boundsWidth, pictureWidth));
        mapped.top = static_cast<LONG>(bounds->top + ScaleDown(r.y, boundsHeight, pictureHeight));
        mapped.right = static_cast<LONG>(bounds->left + ScaleDown(int64_t(r.x) + r.width, boundsWidth, pictureWidth));
        mapped.bottom =
            static_cast<LONG>(bounds->top + ScaleDown(int64_t(r.y) + r.height, boundsHeight, pictureHeight));
        // Clipping keeps rectangles that extend past the picture from painting outside bounds.
        mapped.left = std::max(mapped.left, bounds->left);
        mapped.top = std::max(mapped.top, bounds->top);
        mapped.right = std::min(mapped.right, bounds->right);
        mapped.bottom = std::min(mapped.bottom, bounds->bottom);
        // A rectangle that maps to no whole pixel column or row is skipped.
        if (mapped.right > mapped.left && mapped.bottom > mapped.top)
            fill(r.color, mapped);
    }
    return S_OK;
}

void FlashControl::OnPictureChanged(const PaintedRect* rect)
{
    // Without a windowless site there is no one to notify.
    if (!mWindowlessSite)
        return;
    // A null rect, or a picture of no size, invalidates the whole object rectangle.
    RECT changed = mObjectRect;
    int32_t pictureWidth, pictureHeight;
    PictureSize(pictureWidth, pictureHeight);
    if (rect && pictureWidth > 0 && pictureHeight > 0) {
        const int64_t w = mObjectRect.right - mObjectRect.left, h = mObjectRect.bottom - mObjectRect.top;
        // Rounded outwards, so every pixel the drawing touches is inside.
        changed.left = static_cast<LONG>(mObjectRect.left + ScaleDown(rect->x, w, pictureWidth));
        changed.top = static_cast<LONG>(mObjectRect.top + ScaleDown(rect->y, h, pictureHeight));
        // With a picture 100 wide in a 250-wide rectangle, x 1 with width 2 gives left
        // ScaleDown(1) = 2 and right ScaleUp(3) = 8.
        changed.right = static_cast<LONG>(mObjectRect.left + ScaleUp(int64_t(rect->x) + rect->width, w, pictureWidth));
        changed.bottom =
            static_cast<LONG>(mObjectRect.top + ScaleUp(int64_t(rect->y) + rect->height, h, pictureHeight));
        changed.left = std::max(changed.left, mObjectRect.left);
        changed.top = std::max(changed.top, mObjectRect.top);
        changed.right = std::min(changed.right, mObjectRect.right);
        changed.bottom = std::min(changed.bottom, mObjectRect.bottom);
        // A change lying entirely outside the object rectangle invalidates nothing.
        if (changed.right <= changed.left || changed.bottom <= changed.top)
            return;
    }
    // FALSE tells the site it need not erase the background first.
    mWindowlessSite->InvalidateRect(&changed, FALSE);
}

// ---- events ----

HRESULT FlashControl::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    // Only the events interface is offered.
    if (!IsEqualIID(riid, DIID__IShockwaveFlashEvents))
        return CONNECT_E_NOCONNECTION;
    *point = &mEventsPoint;
    // The point is a member of the control, so the control's count is raised to keep it alive
    // while the caller holds the point.
    AddRef();
    return S_OK;
}

HRESULT FlashControl::EventsPoint::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint))
        return E_NOINTERFACE;
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT FlashControl::EventsPoint::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = DIID__IShockwaveFlashEvents;
    return S_OK;
}

HRESULT FlashControl::EventsPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container)
        return E_POINTER;
    *container = &mOwner;
    mOwner.AddRef();
    return S_OK;
}

HRESULT FlashControl::EventsPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    // Only one sink is allowed: a second Advise is refused until Unadvise, and a successful
    // connection's cookie is 1.
    if (mOwner.mSink)
        return CONNECT_E_ADVISELIMIT;
    IDispatch* events = nullptr;
    // The reference from QueryInterface is kept as mSink and released by Unadvise or the
    // destructor.
    if (FAILED(sink->QueryInterface(DIID__IShockwaveFlashEvents, reinterpret_cast<void**>(&events))) || !events)
        return CONNECT_E_CANNOTCONNECT;
    mOwner.mSink = events;
    *cookie = 1;
    LogCall("Advise");
    return S_OK;
}

HRESULT FlashControl::EventsPoint::Unadvise(DWORD cookie)
{
    if (cookie != 1 || !mOwner.mSink)
        return CONNECT_E_NOCONNECTION;
    LogCall("Unadvise");
    IDispatch* sink = mOwner.mSink;
    // mSink is cleared before the Release, so code reentered from that Release sees no sink.
    mOwner.mSink = nullptr;
    sink->Release();
    return S_OK;
}

void FlashControl::OnMovieCommand(const std::string& command, const std::string& arguments)
{
    PavoTrace("movie: fscommand " + command + (arguments.empty() ? "" : " " + arguments));
    IDispatch* sink = mSink;
    if (!sink)
        return;
    // The local reference keeps the sink alive even if the handler calls Unadvise during Invoke.
    sink->AddRef();
    // The event's parameters are (command, arguments); DISPPARAMS holds them last first.
    VARIANTARG args[2];
    const std::wstring wideArguments = Pavo::Platform::Utf8ToWide(arguments);
    const std::wstring wideCommand = Pavo::Platform::Utf8ToWide(command);
    // VariantInit zeroes the unused fields before vt is set; VariantClear below frees both BSTRs.
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocStringLen(wideArguments.c_str(), static_cast<UINT>(wideArguments.size()));
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocStringLen(wideCommand.c_str(), static_cast<UINT>(wideCommand.size()));
    DISPPARAMS params{args, nullptr, 2, 0};
    // No result or exception info is requested, and the sink's return value is ignored.
    sink->Invoke(DISPID_FSCOMMAND, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    sink->Release();
}

// ---- creation and test views ----

HRESULT CreateFlashControl(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    auto* control = new FlashControl();
    const HRESULT hr = control->QueryInterface(riid, object);
    // Balances the creation reference. On success the caller keeps the reference taken by
    // QueryInterface; on failure this Release destroys the control.
    control->Release();
    return hr;
}

void SetFlashCallLog(FlashCallLog log)
{
    std::lock_guard<std::mutex> lock(gCallLogLock);
    // Swapped under the lock, so no LogCall is using the old callback at that moment.
    gCallLog = std::move(log);
}

int GetLiveFlashControls()
{
    return gLiveControls.load();
}

} // namespace Pavo::Flash
