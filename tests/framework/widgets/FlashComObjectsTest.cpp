// The widget's two COM objects on their own: every site method's fixed answer, the dirty
// rectangle its invalidations keep, the sink's event dispatch, interfaces and reference counts.
#include "FlashTestSupport.h"

#include "framework/widgets/ControlSite.h"
#include "framework/widgets/FlashSink.h"
#include "platform/win32/WinMessages.h"

#include <cstring>

using namespace FlashWidgetTest;

namespace {

// Counts its destruction, so deletion at the last release shows.
int gSitesDeleted = 0;
// Both counters are globals, so the reference-count test zeroes them before it reads them.
int gSinksDeleted = 0;

// Inherits ControlSite's constructors, so it is built exactly as a site is, here with a null
// widget, and adds only the deletion count.
class CountedSite : public ControlSite
{
public:
    using ControlSite::ControlSite;
    // Runs when the last Release deletes through a base pointer, which reaches this override
    // because the base destructor is virtual.
    ~CountedSite() override { ++gSitesDeleted; }
};

class CountedSink : public FlashSink
{
public:
    ~CountedSink() override { ++gSinksDeleted; }
};

// Returns a newly allocated BSTR; each one the test makes is freed by VariantClear on the
// VARIANTARG that holds it.
BSTR Wide(const wchar_t* text)
{
    return SysAllocString(text);
}

} // namespace

TEST_F(FlashFixture, SiteMethodsAnswerTheirFixedResults)
{
    FlashWidget* widget = Make(5, 6, 70, 80);
    ControlSite& site = *widget->mSite;
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(site.GetWindow(&window), E_FAIL);
    EXPECT_EQ(site.ContextSensitiveHelp(TRUE), S_OK);
    // Each call here gets null or arbitrary arguments and must still answer S_OK, so none of these
    // methods may dereference what it is given.
    for (HRESULT hr : {site.CanInPlaceActivate(), site.OnInPlaceActivate(), site.OnUIActivate(),
                       site.OnUIDeactivate(FALSE), site.OnInPlaceDeactivate(), site.DiscardUndoState(),
                       site.DeactivateAndUndo(), site.Scroll(SIZE{1, 1}), site.OnPosRectChange(nullptr),
                       site.OnInPlaceActivateEx(nullptr, 0), site.OnInPlaceDeactivateEx(TRUE),
                       site.CanWindowlessActivate(), site.GetFocus(), site.SetFocus(TRUE), site.ScrollRect(1, 1, nullptr, nullptr),
                       site.SaveObject()})
        EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(site.RequestUIActivate(), S_FALSE);
    EXPECT_EQ(site.GetCapture(), S_FALSE);
    EXPECT_EQ(site.SetCapture(TRUE), S_FALSE);
    HDC dc = nullptr;
    // GetDC is refused with E_INVALIDARG, and ReleaseDC of the resulting handle is refused the
    // same way.
    EXPECT_EQ(site.GetDC(nullptr, 0, &dc), E_INVALIDARG);
    EXPECT_EQ(site.ReleaseDC(dc), E_INVALIDARG);
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(site.AdjustRect(&r), S_OK);
    EXPECT_EQ(site.AdjustRect(nullptr), E_INVALIDARG);
    LRESULT result = 0;
    EXPECT_EQ(site.OnDefWindowMessage(WM_MOUSEMOVE, 0, 0, &result), S_FALSE);
    // Preset to a non-null pointer, so the check below proves that GetMoniker clears its
    // out-parameter when it fails.
    IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
    EXPECT_EQ(site.GetMoniker(0, 0, &moniker), E_NOTIMPL);
    EXPECT_EQ(moniker, nullptr);
    IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
    EXPECT_EQ(site.GetContainer(&container), E_NOINTERFACE);
    EXPECT_EQ(site.ShowObject(), E_NOTIMPL);
    EXPECT_EQ(site.OnShowWindow(TRUE), E_NOTIMPL);
    EXPECT_EQ(site.RequestNewObjectLayout(), E_NOTIMPL);

    // The out-parameters start as garbage (frame and document non-null, info filled with 0xAB
    // bytes), so each field GetWindowContext writes shows.
    IOleInPlaceFrame* frame = reinterpret_cast<IOleInPlaceFrame*>(1);
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info;
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(site.GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(document, nullptr);
    // Both rectangles are the widget's bounds as left, top, right, bottom: Make(5, 6, 70, 80)
    // gives right 5 + 70 = 75 and bottom 6 + 80 = 86.
    for (const RECT& rect : {position, clip}) {
        EXPECT_EQ(rect.left, 5);
        EXPECT_EQ(rect.top, 6);
        EXPECT_EQ(rect.right, 75);
        EXPECT_EQ(rect.bottom, 86);
    }
    EXPECT_EQ(info.hwndFrame, nullptr);
    EXPECT_EQ(info.haccel, nullptr);
    EXPECT_EQ(info.cAccelEntries, 0u);
    EXPECT_EQ(info.fMDIApp, FALSE);
}

TEST_F(FlashFixture, InvalidationsUniteWhileARedrawIsPending)
{
    FlashWidget* widget = Make(100, 50, 60, 40);
    ControlSite& site = *widget->mSite;
    // Cleared first, so the next invalidation replaces the constructor's dirty rectangle instead
    // of joining it.
    widget->mRedrawPending = false;
    const RECT first{110, 60, 120, 70};
    // The RECT's right and bottom become a width and height: {110, 60, 120, 70} is Rect(110, 60,
    // 10, 10).
    EXPECT_EQ(site.InvalidateRect(&first, FALSE), S_OK);
    EXPECT_TRUE(widget->mRedrawPending);
    EXPECT_EQ(widget->mDirtyRect, Rect(110, 60, 10, 10)) << "replaces the old one";
    const RECT second{130, 55, 140, 58};
    // Still pending, so the rectangles are united: left 110, top min(60, 55) = 55, right max(120,
    // 140) = 140, bottom 70, giving Rect(110, 55, 30, 15).
    site.InvalidateRect(&second, FALSE);
    EXPECT_EQ(widget->mDirtyRect, Rect(110, 55, 30, 15)) << "united while pending";
    widget->mRedrawPending = false;
    site.InvalidateRect(nullptr, FALSE);
    EXPECT_EQ(widget->mDirtyRect, Rect(100, 50, 60, 40));
    EXPECT_TRUE(widget->mRedrawPending);
    widget->mRedrawPending = false;
    // A small stale rectangle shows that InvalidateRgn with a null region replaces it with the
    // whole bounds.
    widget->mDirtyRect = Rect(0, 0, 1, 1);
    EXPECT_EQ(site.InvalidateRgn(nullptr, FALSE), S_OK);
    EXPECT_EQ(widget->mDirtyRect, Rect(100, 50, 60, 40));
    EXPECT_TRUE(widget->mRedrawPending);
}

TEST_F(FlashFixture, SinkPassesFSCommandsAndIgnoresTheRest)
{
    FlashWidget* widget = Make(0, 0, 10, 10);
    FlashSink& sink = *widget->mSink;
    // DISPPARAMS lists arguments last first, so args[0] holds the argument text and args[1] holds
    // the command.
    VARIANTARG args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = Wide(L"3");
    args[1].vt = VT_BSTR;
    args[1].bstrVal = Wide(L"next");
    DISPPARAMS two{args, nullptr, 2, 0};
    EXPECT_EQ(sink.Invoke(DISPID_FSCOMMAND, IID_NULL, 0, DISPATCH_METHOD, &two, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(mListener.heard.size(), 1u);
    EXPECT_EQ(mListener.heard[0].what, "next") << "the second of the array is the command";
    EXPECT_EQ(mListener.heard[0].arguments, "3");
    EXPECT_EQ(mListener.heard[0].id, 7);

    // The same array with a count of 1 is ignored, as is a pair whose first element is not a
    // string; both still answer S_OK.
    DISPPARAMS one{args, nullptr, 1, 0};
    EXPECT_EQ(sink.Invoke(DISPID_FSCOMMAND, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    VARIANTARG mixed[2];
    VariantInit(&mixed[0]);
    mixed[0].vt = VT_I4;
    mixed[0].lVal = 3;
    // Shares the BSTR of args[1] without copying it, so mixed is never cleared and the string is
    // freed once, through args[1].
    mixed[1] = args[1];
    DISPPARAMS notStrings{mixed, nullptr, 2, 0};
    EXPECT_EQ(sink.Invoke(DISPID_FSCOMMAND, IID_NULL, 0, DISPATCH_METHOD, &notStrings, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(sink.Invoke(DISPID_ONPROGRESS, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(sink.Invoke(DISPID_READYSTATECHANGE, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(sink.Invoke(151, IID_NULL, 0, DISPATCH_METHOD, &two, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(mListener.heard.size(), 1u) << "only the two-string command is told";
    EXPECT_EQ(sink.GetTypeInfoCount(nullptr), E_NOTIMPL);
    EXPECT_EQ(sink.GetTypeInfo(0, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(sink.GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr), E_NOTIMPL);
    VariantClear(&args[0]);
    VariantClear(&args[1]);

    // With the listener detached, a valid command with an empty argument string must still return
    // S_OK.
    widget->mListener = nullptr;
    args[0].vt = VT_BSTR;
    args[0].bstrVal = Wide(L"");
    args[1].vt = VT_BSTR;
    args[1].bstrVal = Wide(L"end");
    EXPECT_EQ(sink.Invoke(DISPID_FSCOMMAND, IID_NULL, 0, DISPATCH_METHOD, &two, nullptr, nullptr, nullptr), S_OK);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
}

TEST(FlashComObjects, InterfacesAndReferenceCounts)
{
    gSitesDeleted = 0;
    gSinksDeleted = 0;
    auto* site = new CountedSite(nullptr);
    site->AddRef();
    struct Answer
    {
        const IID* iid;
        void* expected;
    };
    // The client-site base sits at a different address from the windowless-site base, and the
    // assertion keeps the two expected pointers distinguishable.
    void* main = static_cast<IOleInPlaceSiteWindowless*>(site);
    void* client = static_cast<IOleClientSite*>(site);
    ASSERT_NE(main, client);
    for (const Answer& a : {Answer{&IID_IUnknown, main}, Answer{&IID_IOleWindow, main},
                            Answer{&IID_IOleInPlaceSite, main}, Answer{&IID_IOleInPlaceSiteEx, main},
                            Answer{&IID_IOleInPlaceSiteWindowless, main}, Answer{&DIID__IShockwaveFlashEvents, main},
                            Answer{&IID_IOleClientSite, client}}) {
        void* got = nullptr;
        EXPECT_EQ(site->QueryInterface(*a.iid, &got), S_OK);
        EXPECT_EQ(got, a.expected);
    }
    // One reference from AddRef, plus one from each of the seven successful queries.
    EXPECT_EQ(site->mRefCount, 8u) << "each answer added a reference";
    void* none = reinterpret_cast<void*>(1);
    // An interface the site lacks fails with E_NOTIMPL and still nulls the out-pointer.
    EXPECT_EQ(site->QueryInterface(IID_IOleInPlaceFrame, &none), E_NOTIMPL);
    EXPECT_EQ(none, nullptr);
    // Seven releases bring the count back to 1; the site survives until the eighth Release returns
    // 0 and deletes it.
    for (int i = 0; i < 7; ++i)
        site->Release();
    EXPECT_EQ(gSitesDeleted, 0);
    EXPECT_EQ(site->Release(), 0u);
    EXPECT_EQ(gSitesDeleted, 1);

    auto* sink = new CountedSink();
    sink->AddRef();
    // Each successful query returns the IDispatch base and adds a reference, which the Release in
    // the loop takes back, so the count stays at 1.
    for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &DIID__IShockwaveFlashEvents}) {
        void* got = nullptr;
        EXPECT_EQ(sink->QueryInterface(*iid, &got), S_OK);
        EXPECT_EQ(got, static_cast<IDispatch*>(sink));
        sink->Release();
    }
    EXPECT_EQ(sink->QueryInterface(IID_IOleClientSite, &none), E_NOTIMPL);
    EXPECT_EQ(gSinksDeleted, 0);
    sink->Release();
    EXPECT_EQ(gSinksDeleted, 1);
}
