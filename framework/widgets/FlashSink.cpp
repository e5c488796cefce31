/*
 * Holds the Flash control's event sink. Connect finds the control's event connection point and
 * advises the sink on it. The control then calls Invoke, which turns FSCommand events into
 * listener calls through the owning widget. Disconnect reverses the advise, and the sink deletes
 * itself once its reference count falls from one.
 */
#include "framework/widgets/FlashSink.h"

#include "framework/base/StrUtil.h"
#include "framework/widgets/FlashListener.h"
#include "framework/widgets/FlashWidget.h"

namespace Pavo {

namespace {

// A null BSTR yields an empty string; the length comes from SysStringLen, so embedded nulls are
// kept.
std::string NarrowOf(BSTR text)
{
    return text ? WStringToString(std::wstring(text, SysStringLen(text))) : std::string();
}

} // namespace

FlashSink::~FlashSink() = default;

HRESULT FlashSink::Connect(FlashWidget* widget, IUnknown* control)
{
    // The widget is stored even when connecting fails, and OnFSCommand reads it later.
    mWidget = widget;
    if (!control)
        return E_POINTER;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr) || !container)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    hr = container->FindConnectionPoint(DIID__IShockwaveFlashEvents, &mConnectionPoint);
    // The container is only needed to find the point; mConnectionPoint keeps its own reference.
    container->Release();
    if (FAILED(hr) || !mConnectionPoint) {
        mConnectionPoint = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    // Advise fills mCookie, which Disconnect needs to unadvise.
    return mConnectionPoint->Advise(static_cast<IDispatch*>(this), &mCookie);
}

void FlashSink::Disconnect()
{
    if (!mConnectionPoint)
        return;
    // A zero cookie means Advise never succeeded, so there is nothing to unadvise.
    if (mCookie) {
        mConnectionPoint->Unadvise(mCookie);
        mCookie = 0;
    }
    mConnectionPoint->Release();
    mConnectionPoint = nullptr;
}

HRESULT FlashSink::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Every accepted interface is answered with the same IDispatch pointer.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
        !IsEqualIID(riid, DIID__IShockwaveFlashEvents))
        return E_NOTIMPL;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG FlashSink::AddRef()
{
    return ++mRefCount;
}

ULONG FlashSink::Release()
{
    // The last reference deletes the sink; the widget clears mWidget before its own Release.
    if (mRefCount == 1) {
        mRefCount = 0;
        delete this;
        return 0;
    }
    return --mRefCount;
}

HRESULT FlashSink::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT FlashSink::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT FlashSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT FlashSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    switch (id) {
    case DISPID_FSCOMMAND:
        // The event's parameters are (command, arguments); the array holds them last first.
        if (params && params->rgvarg && params->cArgs == 2 && params->rgvarg[0].vt == VT_BSTR &&
            params->rgvarg[1].vt == VT_BSTR)
            OnFSCommand(NarrowOf(params->rgvarg[1].bstrVal), NarrowOf(params->rgvarg[0].bstrVal));
        return S_OK;
    // Progress and ready-state events are acknowledged and ignored.
    case DISPID_ONPROGRESS:
    case DISPID_READYSTATECHANGE:
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void FlashSink::OnFSCommand(const std::string& command, const std::string& arguments)
{
    // mWidget is null once the widget is destroyed, and a widget may have no listener.
    if (mWidget && mWidget->mListener)
        mWidget->mListener->OnMovieCommand(mWidget->mId, command, arguments);
}

} // namespace Pavo
