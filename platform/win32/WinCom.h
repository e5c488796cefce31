// COM start-up of a thread and in-process object creation.  There is no COM run time behind it:
// the objects the program uses are plain C++ classes of the stand-in.  CoCreateInstance answers
// from a table of built-in classes that platform pieces register, the way a registered in-process
// server would be found.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUnknown.h"

using CLSID = GUID;
using REFCLSID = const CLSID&;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IClassFactory : IUnknown
{
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// In-process servers only: the class factory of a registered class creates the object.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);

// The DllGetClassObject of a built-in server: the class factory for a class.
using PavoGetClassObject = HRESULT (*)(REFCLSID clsid, REFIID riid, void** object);
// Registers a built-in class, as installing its server would (again replaces it).
void PavoRegisterClass(REFCLSID clsid, PavoGetClassObject getClassObject);
// Test control: the class is no longer registered (until registered again).
void PavoUnregisterClass(REFCLSID clsid);
