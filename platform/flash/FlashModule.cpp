// The control's in-process server: its class factory, the module "flash.ocx" exporting
// DllGetClassObject, and the control's entry in the class table.
#include "platform/flash/FlashControl.h"

#include "platform/win32/WinDebug.h"
#include "platform/win32/WinModule.h"

#include <atomic>
#include <mutex>

namespace Pavo::Flash {

namespace {

// One process-wide factory; it is never deleted, so its counts only follow the protocol.
class FlashClassFactory : public IClassFactory
{
public:
    // Hands out the one IClassFactory pointer for both IUnknown and IClassFactory requests. The
    // out pointer is cleared first, so a refused interface leaves the caller with null.
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++mRefs; }
    ULONG Release() override { return --mRefs; }
    // Aggregation is refused, so a control is always its own IUnknown. CreateFlashControl writes
    // the result into the pointer that was just cleared.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return CreateFlashControl(riid, object);
    }
    // Does nothing, because the factory stays alive for the whole process whether or not the
    // server is locked.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    std::atomic<ULONG> mRefs{1};
};

// Answers only for CLSID_ShockwaveFlash. Every successful request goes through QueryInterface, so
// each caller gets its own reference on the one factory.
HRESULT FlashDllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, CLSID_ShockwaveFlash))
        return CLASS_E_CLASSNOTAVAILABLE;
    // As a function-local static, this is built on the first request for the class, and C++ makes
    // that build happen once even if threads race.
    static FlashClassFactory* factory = new FlashClassFactory();
    return factory->QueryInterface(riid, object);
}

} // namespace

void RegisterFlashModule()
{
    static std::once_flag once;
    // call_once keeps concurrent or repeated callers from putting the module and the class into
    // the tables twice.
    std::call_once(once, [] {
        PavoRegisterModule("flash.ocx", {{"DllGetClassObject", &FlashDllGetClassObject}});
        PavoRegisterClass(CLSID_ShockwaveFlash, &FlashDllGetClassObject);
    });
}

} // namespace Pavo::Flash

namespace Pavo::Flash {

void SetFlashControlRegistered(bool registered)
{
    // Calling RegisterFlashModule first uses up its once flag. A later RegisterFlashModule call
    // therefore cannot put back a class that this call has taken out.
    RegisterFlashModule();
    if (registered)
        PavoRegisterClass(CLSID_ShockwaveFlash, &FlashDllGetClassObject);
    else
        PavoUnregisterClass(CLSID_ShockwaveFlash);
}

} // namespace Pavo::Flash
