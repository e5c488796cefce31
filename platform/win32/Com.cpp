/*
 * Resolves CoCreateInstance through a process-wide table of class-object getters.
 * PavoRegisterClass and PavoUnregisterClass maintain the table under one mutex. CoInitialize and
 * CoUninitialize do nothing.
 */
#include "platform/win32/WinCom.h"

#include <mutex>
#include <vector>

namespace {

struct ClassRecord
{
    CLSID clsid;
    PavoGetClassObject getClassObject;
};

std::mutex gClassLock;
std::vector<ClassRecord>& Classes()
{
    static std::vector<ClassRecord> classes;
    return classes;
}

PavoGetClassObject FindClass(REFCLSID clsid)
{
    std::lock_guard<std::mutex> lock(gClassLock);
    // A linear search. Each CLSID appears at most once, because registering it again replaces its
    // getter.
    for (const ClassRecord& record : Classes())
        if (IsEqualGUID(record.clsid, clsid))
            return record.getClassObject;
    return nullptr;
}

} // namespace

HRESULT CoInitialize(LPVOID)
{
    return S_OK;
}

void CoUninitialize()
{
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Only in-process servers are looked up; any other context reports the class as not
    // registered.
    PavoGetClassObject getClassObject = (context & CLSCTX_INPROC_SERVER) ? FindClass(clsid) : nullptr;
    if (!getClassObject)
        return REGDB_E_CLASSNOTREG;
    IClassFactory* factory = nullptr;
    // The factory is asked for IClassFactory, used once for the requested interface, and released
    // whatever CreateInstance returns.
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_FAIL;
    hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return hr;
}

void PavoRegisterClass(REFCLSID clsid, PavoGetClassObject getClassObject)
{
    std::lock_guard<std::mutex> lock(gClassLock);
    for (ClassRecord& record : Classes()) {
        if (IsEqualGUID(record.clsid, clsid)) {
            record.getClassObject = getClassObject;
            return;
        }
    }
    Classes().push_back({clsid, getClassObject});
}

void PavoUnregisterClass(REFCLSID clsid)
{
    std::lock_guard<std::mutex> lock(gClassLock);
    auto& classes = Classes();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (IsEqualGUID(it->clsid, clsid)) {
            classes.erase(it);
            return;
        }
    }
}
