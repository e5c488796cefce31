// Receives the Flash control's events and passes its FSCommand calls to the widget's listener.
#pragma once

#include "platform/flash/Ole.h"

#include <string>

namespace Pavo {

class FlashWidget;

class FlashSink : public IDispatch
{
public:
    IConnectionPoint* mConnectionPoint = nullptr;
    DWORD mCookie = 0;
    ULONG mRefCount = 0;
    FlashWidget* mWidget = nullptr;

    FlashSink() = default;

    // Finds the control's event connection point and advises this sink on it.
    HRESULT Connect(FlashWidget* widget, IUnknown* control);
    // Unadvises (when advised) and lets go of the connection point.
    void Disconnect();

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

    virtual ~FlashSink();

private:
    void OnFSCommand(const std::string& command, const std::string& arguments);
};

} // namespace Pavo
