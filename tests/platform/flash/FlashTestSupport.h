// A minimal container for the control's tests: a windowless site recording invalidations and an
// event sink recording commands, both counted COM objects; movie files in a scratch folder.
#pragma once

#include "platform/flash/FlashControl.h"
#include "platform/flash/Ole.h"
#include "platform/win32/WinText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace FlashTest {

// Windowless in-place site whose only recorded state is the list of invalidated rectangles; every
// other method returns a fixed result.
class RecordingSite : public IOleClientSite, public IOleInPlaceSiteWindowless
{
public:
    std::vector<RECT> invalidated;
    // Starts at 1 for the owner. Release never deletes the object, so the test keeps its lifetime
    // and refs only shows how AddRef and Release calls balance.
    ULONG refs = 1;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        // IUnknown and IOleClientSite share one pointer, so identity comparisons through IUnknown
        // match the client-site pointer; each successful lookup adds a reference as COM requires.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *object = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceSiteWindowless))
            *object = static_cast<IOleInPlaceSiteWindowless*>(this);
        else
            return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    HRESULT ShowObject() override { return E_NOTIMPL; }
    HRESULT OnShowWindow(BOOL) override { return E_NOTIMPL; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    HRESULT GetWindow(HWND*) override { return E_FAIL; }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame**, IOleInPlaceUIWindow**, LPRECT, LPRECT,
                             LPOLEINPLACEFRAMEINFO) override
    {
        return E_NOTIMPL;
    }
    HRESULT Scroll(SIZE) override { return S_OK; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(LPCRECT) override { return S_OK; }
    HRESULT OnInPlaceActivateEx(BOOL*, DWORD) override { return S_OK; }
    HRESULT OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
    HRESULT RequestUIActivate() override { return S_FALSE; }
    HRESULT CanWindowlessActivate() override { return S_OK; }
    HRESULT GetCapture() override { return S_FALSE; }
    HRESULT SetCapture(BOOL) override { return S_FALSE; }
    HRESULT GetFocus() override { return S_OK; }
    HRESULT SetFocus(BOOL) override { return S_OK; }
    // No device context is handed out, so the control cannot get one from this site to draw with.
    HRESULT GetDC(LPCRECT, DWORD, HDC*) override { return E_INVALIDARG; }
    HRESULT ReleaseDC(HDC) override { return E_INVALIDARG; }
    HRESULT InvalidateRect(LPCRECT rect, BOOL) override
    {
        // A null rectangle means the whole object; it is recorded as {-1, -1, -1, -1} so that it
        // still shows up in the list.
        invalidated.push_back(rect ? *rect : RECT{-1, -1, -1, -1});
        return S_OK;
    }
    HRESULT InvalidateRgn(HRGN, BOOL) override { return S_OK; }
    HRESULT ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return S_OK; }
    HRESULT AdjustRect(LPRECT) override { return S_OK; }
    HRESULT OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }
};

// One FSCommand call as the sink received it, with both texts converted from UTF-16 to UTF-8.
struct Command
{
    std::string command;
    std::string arguments;
    uint32_t at; // timeGetTime when it arrived
};

class RecordingSink : public IDispatch
{
public:
    std::vector<Command> commands;
    std::vector<DISPID> otherEvents;
    // Optional. Invoke calls it with the command name only, after appending the record, so
    // commands already holds that call.
    std::function<void(const std::string&)> onCommand;
    ULONG refs = 1;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        // The sink also answers the control's event interface, so it can be connected as the
        // movie's event receiver; all three interfaces return the same IDispatch pointer.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
            !IsEqualIID(riid, DIID__IShockwaveFlashEvents))
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Type information and name lookup are refused, so callers must invoke by DISPID.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

// Scratch folder for movie files.
class Scratch
{
public:
    Scratch();
    ~Scratch();
    std::string Write(const std::string& name, const std::string& text) const;
    // Only joins the name to the folder; it does not check that the file exists.
    std::string Path(const std::string& name) const { return (mDir / name).string(); }

private:
    std::filesystem::path mDir;
};

// A UTF-16 BSTR of a UTF-8 text, freed with the object.
class Bstr
{
public:
    explicit Bstr(const std::string& text)
    {
        const std::wstring wide = Pavo::Platform::Utf8ToWide(text);
        // The explicit length keeps any embedded NUL characters instead of cutting the string
        // there.
        mText = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
    }
    ~Bstr() { SysFreeString(mText); }
    // Copying is deleted so the BSTR is freed exactly once, by its single owner.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // The BSTR stays owned by this object, so a callee that keeps it must make its own copy.
    operator BSTR() const { return mText; }

private:
    BSTR mText;
};

} // namespace FlashTest
