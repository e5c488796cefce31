// Our movie control: a windowless, in-place activated COM object that plays the movie files of
// MovieFile.h through MoviePlayer, paints its picture into the DC it is drawn into and sends its
// commands to the advised event sink.  Movie time follows the platform clock (timeGetTime) and
// moves only when the host calls IsPlaying, SetVariable or Draw.  Commands are sent from within
// IsPlaying and SetVariable only, never from Draw: the host's handlers may change what is drawing.
#pragma once

#include "platform/flash/MoviePlayer.h"
#include "platform/flash/Ole.h"

#include <functional>
#include <string>

namespace Pavo::Flash {

class FlashControl : public IOleObject,
                     public IShockwaveFlash,
                     public IOleInPlaceObjectWindowless,
                     public IViewObject,
                     public IConnectionPointContainer,
                     private MoviePlayer::Listener
{
public:
    FlashControl();
    virtual ~FlashControl();

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                   LPCRECT position) override;

    // IDispatch (of IShockwaveFlash): not offered
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

    // IShockwaveFlash
    HRESULT put_WMode(BSTR mode) override;
    HRESULT put_Movie(BSTR path) override;
    HRESULT Play() override;
    HRESULT StopPlay() override;
    HRESULT IsPlaying(VARIANT_BOOL* playing) override;
    HRESULT SetVariable(BSTR name, BSTR value) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;
    HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // IViewObject
    HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* targetDevice, HDC targetDC, HDC drawDC,
                 LPCRECT bounds, LPCRECT metafileBounds, ContinueProc cont, ULONG_PTR continueArg) override;

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    const MoviePlayer& GetPlayer() const { return mPlayer; }

private:
    // The one connection point, for the control's events; its references are the control's.
    class EventsPoint : public IConnectionPoint
    {
    public:
        explicit EventsPoint(FlashControl& owner) : mOwner(owner) {}
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override { return mOwner.AddRef(); }
        ULONG Release() override { return mOwner.Release(); }
        HRESULT GetConnectionInterface(IID* iid) override;
        HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
        HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
        HRESULT Unadvise(DWORD cookie) override;

    private:
        FlashControl& mOwner;
    };

    void OnMovieCommand(const std::string& command, const std::string& arguments) override;
    void OnPictureChanged(const PaintedRect* rect) override;
    // The picture's size: the movie's, else the object rectangle's.
    void PictureSize(int32_t& width, int32_t& height) const;
    void ReleaseSite();

    ULONG mRefs = 1;
    EventsPoint mEventsPoint{*this};
    IOleClientSite* mClientSite = nullptr;
    IOleInPlaceSiteWindowless* mWindowlessSite = nullptr;
    IDispatch* mSink = nullptr;
    RECT mObjectRect{0, 0, 0, 0};
    bool mInPlaceActive = false;
    std::wstring mWMode;
    std::string mMoviePath;
    MoviePlayer mPlayer{this};
};

// Creates a control with one reference, for the class factory.
HRESULT CreateFlashControl(REFIID riid, void** object);
// Puts the control into the module table as "flash.ocx" (exporting DllGetClassObject) and into the
// class table as the registered control; once per process.
void RegisterFlashModule();
// Test control: the registered control is there or not (the module is untouched; take it away
// with PAVO_ABSENT_MODULES=flash.ocx).
void SetFlashControlRegistered(bool registered);

// Test view: every call the host makes on a control, as one line ("put_Movie /x/intro.dat",
// "Play", "SetVariable myPlay 1", "OnWindowMessage 0x201 1 0x640032", ...).  Null removes it.
using FlashCallLog = std::function<void(const std::string& line)>;
void SetFlashCallLog(FlashCallLog log);
// Controls alive now.
int GetLiveFlashControls();

} // namespace Pavo::Flash
