/*
 * Keeps the process-wide list of registered window classes and answers lookups by name or atom.
 * The ANSI and wide entry points both turn the class name into a ClassKey, then search or change
 * S().classes while holding S().mutex. Registration gives each class a fresh atom from
 * S().nextAtom. FindClass hands out a shared pointer, so a window keeps its class object alive,
 * and unregistering is refused while any window in S().windows still uses the class.
 */
#include <cwctype>

#include "platform/win32/UserState.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform::User;

namespace {

// Compares case-insensitively with towlower on each character, so "Edit" and "EDIT" match; strings
// of different lengths never match.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

// A class name given as text, or as an atom (a value below 0x10000).
struct ClassKey
{
    // Nonzero only when the name was given as an atom; name then stays empty and lookups compare
    // atoms instead.
    ATOM atom = 0;
    std::wstring name;
};

ClassKey KeyOf(const void* name, bool wide)
{
    ClassKey key;
    // Pointer values below 0x10000 are atoms packed into the pointer and are never dereferenced.
    // ANSI names are converted to wide text so both entry points share one table.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000)
        key.atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    else if (wide)
        key.name = static_cast<LPCWSTR>(name);
    else
        key.name = Pavo::Platform::Utf8ToWide(Pavo::Platform::AnsiToUtf8(static_cast<LPCSTR>(name)));
    return key;
}

// Caller must already hold S().mutex; scans in registration order and returns the first match.
std::shared_ptr<WindowClass> FindClassLocked(const ClassKey& key)
{
    for (const auto& cls : S().classes) {
        if (key.atom ? cls->atom == key.atom : SameName(cls->name, key.name))
            return cls;
    }
    return nullptr;
}

template <typename WndClass> ATOM Register(const WndClass* wc, bool wide)
{
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassKey key = KeyOf(wc->lpszClassName, wide);
    // A class can only be registered under a text name, not an atom, and an empty name is refused.
    if (key.atom || key.name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The duplicate check and the insert happen under one lock, so two threads registering the
    // same name cannot both succeed.
    std::lock_guard<std::mutex> lock(S().mutex);
    if (FindClassLocked(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = key.name;
    cls->atom = S().nextAtom++;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    cls->unicode = wide;
    S().classes.push_back(cls);
    return cls->atom;
}

BOOL Unregister(const void* name, bool wide)
{
    ClassKey key = KeyOf(name, wide);
    std::lock_guard<std::mutex> lock(S().mutex);
    auto cls = FindClassLocked(key);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Any live window entry whose class is this one blocks removal.
    for (const auto& entry : S().windows) {
        if (entry.second->cls == cls) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    std::erase(S().classes, cls);
    return TRUE;
}

} // namespace

namespace Pavo::Platform::User {

std::shared_ptr<WindowClass> FindClass(const void* name, bool wide)
{
    ClassKey key = KeyOf(name, wide);
    std::lock_guard<std::mutex> lock(S().mutex);
    return FindClassLocked(key);
}

} // namespace Pavo::Platform::User

ATOM RegisterClassA(const WNDCLASSA* cls)
{
    return Register(cls, false);
}

ATOM RegisterClassW(const WNDCLASSW* cls)
{
    return Register(cls, true);
}

// The instance argument is ignored, since class names are unique across the whole process.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    return Unregister(className, false);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    return Unregister(className, true);
}
