/*
 * Plays a Flash movie inside the widget tree. The constructor creates the control, from
 * data\flash.ocx or else the registered class, then gives it the ControlSite and connects the
 * FlashSink. LoadMovie, HoldPlayback and ReleasePlayback drive playback through mPlayState and a
 * pause count. Update detects the end of the movie and repaints while a redraw is pending. Draw
 * has the control paint its dirty rectangle into the offscreen image and then blits that image.
 * SetBounds must run before anything is drawn, because it creates the offscreen image.
 */
#include "framework/widgets/FlashWidget.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/ControlSite.h"
#include "framework/widgets/FlashListener.h"
#include "framework/widgets/FlashSink.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/flash/FlashControl.h"
#include "platform/win32/WinCom.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinModule.h"

namespace Pavo {

namespace {

using GetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID riid, void** object);

// A BSTR of a narrow text in the ANSI code page.
class NarrowBstr
{
public:
    // The text is converted through the ANSI code page. The BSTR is freed when the object dies, so
    // a temporary lives to the end of the call it is passed to.
    explicit NarrowBstr(const std::string& text)
    {
        const std::wstring wide = AnsiToWString(text);
        mText = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
    }
    ~NarrowBstr() { SysFreeString(mText); }
    NarrowBstr(const NarrowBstr&) = delete;
    NarrowBstr& operator=(const NarrowBstr&) = delete;
    operator BSTR() const { return mText; }

private:
    BSTR mText;
};

// Why the movie file cannot be read, or empty when it can be opened for reading. A folder or a
// device is refused before opening: neither is read to an end.
std::string UnreadableMovieReason(const std::string& path)
{
    // Attributes are checked first, so a missing path reports the system error text.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PavoErrorText(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "it is a folder, not a file";
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return "it is not a plain file";
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return PavoErrorText(GetLastError());
    CloseHandle(file);
    return std::string();
}

} // namespace

// The site must exist before CreateControl, which hands it to the control. The sink connects only
// when a control was made.
FlashWidget::FlashWidget(FlashListener* listener) : mListener(listener)
{
    CoInitialize(nullptr);
    mSite = new ControlSite(this);
    mSite->AddRef();
    CreateControl();
    mSink = new FlashSink();
    mSink->AddRef();
    if (mOleObject)
        mSink->Connect(this, mOleObject);
}

void FlashWidget::CreateControl()
{
    Flash::RegisterFlashModule();
    // The path is relative, so it is resolved against the current directory.
    mControlLibrary = LoadLibraryA("data\\flash.ocx");
    if (mControlLibrary) {
        auto getClassObject = reinterpret_cast<GetClassObjectProc>(GetProcAddress(mControlLibrary, "DllGetClassObject"));
        IClassFactory* factory = nullptr;
        if (getClassObject &&
            SUCCEEDED(getClassObject(CLSID_ShockwaveFlash, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
            factory) {
            factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&mOleObject));
            factory->Release();
        }
        if (!mOleObject) {
            // A file that gives no control is as good as none: the registered control may.
            FreeLibrary(mControlLibrary);
            mControlLibrary = nullptr;
        }
    }
    // This is the fallback to the registered class when the local file gave no control.
    if (!mOleObject &&
        FAILED(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&mOleObject))))
        mOleObject = nullptr;
    if (!mOleObject) {
        // Without a control the widget stays inert, but the game must not wait for a movie that
        // never plays: the first update tells the listener "end".
        PLOG_ERROR("FlashWidget: no Flash control: neither data\\flash.ocx nor the registered control can be "
                   "created; movies end at once");
        mEndPending = true;
        return;
    }
    // The control receives the site's client site and is then activated in place. The local
    // reference is released after DoVerb.
    IOleClientSite* clientSite = nullptr;
    mSite->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite));
    mOleObject->SetClientSite(clientSite);
    if (FAILED(mOleObject->QueryInterface(IID_IShockwaveFlash, reinterpret_cast<void**>(&mFlash))))
        mFlash = nullptr;
    // Transparent mode lets the backdrop painted into the offscreen image show through the movie.
    if (mFlash)
        mFlash->put_WMode(NarrowBstr("Transparent"));
    mOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, nullptr, nullptr);
    if (clientSite)
        clientSite->Release();
    // Without the windowless interface, mouse messages and object rectangles are skipped.
    if (FAILED(mOleObject->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&mWindowless))))
        mWindowless = nullptr;
}

// Teardown order matters. The sink is disconnected and detached from the widget so late events
// cannot reach it. The control is closed before the site is let go, and the library is freed last
// because the control's code lives in it.
FlashWidget::~FlashWidget()
{
    delete mOffscreen;
    mOffscreen = nullptr;
    if (mWindowless) {
        mWindowless->Release();
        mWindowless = nullptr;
    }
    if (mFlash) {
        mFlash->Release();
        mFlash = nullptr;
    }
    if (mSink) {
        mSink->Disconnect();
        mSink->mWidget = nullptr;
        mSink->Release();
        mSink = nullptr;
    }
    if (mOleObject) {
        mOleObject->Close(OLECLOSE_NOSAVE);
        mOleObject->Release();
        mOleObject = nullptr;
    }
    if (mSite) {
        mSite->mWidget = nullptr;
        mSite->Release();
        mSite = nullptr;
    }
    if (mControlLibrary)
        FreeLibrary(mControlLibrary);
}

bool FlashWidget::IsAppActive() const
{
    // With no manager, the application counts as active.
    return mManager ? mManager->mAppActive : true;
}

bool FlashWidget::LoadMovie(const std::string& path)
{
    if (!mFlash) {
        PLOG_ERROR("FlashWidget: no Flash control to play %s", path.c_str());
        // State 2 keeps later holds and releases from trying to restart playback.
        mPlayState = 2;
        return false;
    }
    const std::string fullPath = ResolveFullPath(path);
    // The control plays a file it cannot read as a movie that ends at once and tells no one why;
    // the log names the file, so a missing cut scene is found.
    const std::string unreadable = UnreadableMovieReason(fullPath);
    if (!unreadable.empty())
        PLOG_ERROR("FlashWidget: cannot play movie %s: %s", fullPath.c_str(), unreadable.c_str());
    mFlash->put_Movie(NarrowBstr(fullPath));
    // While held, the movie is loaded but not started; ReleasePlayback starts it when the last
    // hold goes.
    if (mPauseCount == 0 && FAILED(mFlash->Play()))
        return false;
    // When the pointer is already over the widget, a mouse move is replayed so the new movie knows
    // where the pointer is.
    if (mManager && mIsOver) {
        const Point at = GetScreenPosition();
        OnMouseMove(mManager->mMouseX - at.mX, mManager->mMouseY - at.mY);
    }
    mPlayState = 1;
    return true;
}

void FlashWidget::SetFlashVariable(const std::string& name, const std::string& value)
{
    if (mFlash)
        mFlash->SetVariable(NarrowBstr(name), NarrowBstr(value));
}

void FlashWidget::HoldPlayback()
{
    // Holds nest. Only the first one stops the control, and an ended movie still counts the hold
    // so the releases balance.
    const int32_t was = mPauseCount++;
    if (mPlayState == 2)
        return;
    mPlayState = 0;
    if (was == 0 && mFlash)
        mFlash->StopPlay();
}

void FlashWidget::ReleasePlayback()
{
    // Only the release that takes the count from 1 to 0 resumes, and never for an ended movie.
    const int32_t was = mPauseCount--;
    if (was == 1 && mPlayState != 2) {
        mPlayState = 1;
        if (mFlash)
            mFlash->Play();
    }
}

void FlashWidget::Update()
{
    Widget::Update();
    // The "end" command reaches the listener once, even when no control was ever made.
    if (mEndPending) {
        mEndPending = false;
        if (mListener)
            mListener->OnMovieCommand(mId, "end", "");
    }
    // While inactive, one hold is taken and the rest of the update, end detection and redraw
    // included, is skipped.
    if (mPauseWhenInactive) {
        if (!IsAppActive()) {
            if (!mPausedWhileInactive) {
                HoldPlayback();
                mPausedWhileInactive = true;
            }
            return;
        }
        if (mPausedWhileInactive) {
            ReleasePlayback();
            mPausedWhileInactive = false;
        }
    }
    // A playing movie that the control reports as stopped becomes ended. The listener hears about
    // it only when no hold is active.
    if (mPlayState == 1 && mFlash) {
        VARIANT_BOOL playing = VARIANT_TRUE;
        if (SUCCEEDED(mFlash->IsPlaying(&playing)) && playing == VARIANT_FALSE) {
            mPlayState = 2;
            if (mListener && mPauseCount == 0)
                mListener->OnMovieEnded(mId);
        }
    }
    // Invalidates on every update until Draw clears the pending flag.
    if (mRedrawPending)
        Invalidate();
}

void FlashWidget::DrawBackdrop(Graphics& graphics)
{
    // The colour is painted first and the image on top; a zero-alpha colour is skipped.
    if (mBackdropColor.mAlpha != 0) {
        graphics.mColor = mBackdropColor;
        graphics.FillRectangle(0, 0, mWidth, mHeight);
    }
    if (mBackdropImage) {
        // A source rectangle with a zero side means the whole image is drawn.
        if (mBackdropSrc.mWidth != 0 && mBackdropSrc.mHeight != 0)
            graphics.DrawImagePart(mBackdropImage, 0, 0, mBackdropSrc);
        else
            graphics.DrawImageAt(mBackdropImage, 0, 0);
    }
}

void FlashWidget::Draw(Graphics& graphics)
{
    if (mRedrawPending) {
        // Before SetBounds has created the offscreen image, nothing is drawn at all.
        if (!mOffscreen)
            return;
        {
            // The scope ends this Graphics before the surface's DC is taken.
            Graphics offscreen(mOffscreen);
            DrawBackdrop(offscreen);
        }
        IDirectDrawSurface* surface = mOffscreen->GetOrCreateSurface();
        HDC dc = nullptr;
        if (!surface || FAILED(surface->GetDC(&dc)) || !dc)
            return;
        IViewObject* view = nullptr;
        if (mOleObject && SUCCEEDED(mOleObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view))) &&
            view) {
            const Point at = GetScreenPosition();
            // The dirty rectangle is in screen space and is shifted to widget space. For example,
            // dirty (110,60) with the widget at (100,50) starts the region at (10,10).
            HRGN clip = CreateRectRgn(mDirtyRect.mX - at.mX, mDirtyRect.mY - at.mY,
                                      mDirtyRect.mX + mDirtyRect.mWidth - at.mX,
                                      mDirtyRect.mY + mDirtyRect.mHeight - at.mY);
            SelectObject(dc, clip);
            // The DC keeps a copy of the selected region, so the handle can be deleted at once.
            DeleteObject(clip);
            const RECT bounds{0, 0, mWidth, mHeight};
            view->Draw(DVASPECT_CONTENT, 1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
            view->Release();
        }
        surface->ReleaseDC(dc);
        // The control painted on the surface: it now holds the only current picture.
        mOffscreen->DiscardMemoryCopies();
        mRedrawPending = false;
    }
    // Without pending work, the last painted picture is reused.
    graphics.DrawImageAt(mOffscreen, 0, 0);
}

void FlashWidget::OnSystemColorsChanged()
{
    DirtyWhole();
}

void FlashWidget::DirtyWhole()
{
    // Marks the whole bounds dirty, so the next Draw repaints everything.
    mRedrawPending = true;
    mDirtyRect = GetBounds();
    Invalidate();
}

void FlashWidget::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    // New bounds make everything dirty and need an offscreen image of the new size.
    mDirtyRect = Rect(x, y, width, height);
    RebuildOffscreen();
    if (mWindowless) {
        const RECT rect{x, y, x + width, y + height};
        mWindowless->SetObjectRects(&rect, &rect);
    }
}

void FlashWidget::RebuildOffscreen()
{
    delete mOffscreen;
    mOffscreen = new DDImage();
    mOffscreen->CreateBlank(mWidth, mHeight);
    mOffscreen->ForceAlphaFlags(false, false);
}

void FlashWidget::SendMouseMessage(UINT message, WPARAM wParam, int32_t x, int32_t y)
{
    if (!mWindowless)
        return;
    const Point at = GetScreenPosition();
    // Screen coordinates are packed with x in the low word and y in the high word. For example,
    // (5,7) with the widget at (100,50) becomes (57 << 16) | 105.
    const uint32_t packed = (static_cast<uint32_t>(y + at.mY) << 16) | (static_cast<uint32_t>(x + at.mX) & 0xFFFFu);
    LRESULT result = 0;
    mWindowless->OnWindowMessage(message, wParam, static_cast<LPARAM>(static_cast<int32_t>(packed)), &result);
}

void FlashWidget::OnMouseMove(int32_t x, int32_t y)
{
    SendMouseMessage(WM_MOUSEMOVE, 0, x, y);
    if (mIsOver)
        TrackCursor();
}

void FlashWidget::OnMouseDrag(int32_t x, int32_t y)
{
    // Drags are forwarded only while the left button is held.
    if (!mManager || !mManager->IsLeftButtonDown())
        return;
    SendMouseMessage(WM_MOUSEMOVE, MK_LBUTTON, x, y);
    TrackCursor();
}

void FlashWidget::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t)
{
    // Only the left button, index 0, reaches the control.
    if (button != 0)
        return;
    SendMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    TrackCursor();
}

void FlashWidget::OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t)
{
    if (button != 0)
        return;
    SendMouseMessage(WM_LBUTTONUP, 0, x, y);
    TrackCursor();
}

void FlashWidget::OnMouseLeave()
{
    // A move to (-1,-1), just outside the widget, tells the control the pointer left. The host
    // cursor then goes back to the default.
    OnMouseMove(-1, -1);
    WidgetHost* host = mManager ? mManager->GetHost() : GetWidgetHost();
    host->SetCustomCursorHandle(nullptr);
    host->SetCursorKind(0);
    host->ApplyCursorImage();
}

void FlashWidget::TrackCursor()
{
    WidgetHost* host = mManager ? mManager->GetHost() : GetWidgetHost();
    HCURSOR cursor = GetCursor();
    // The arrow means the control wants no custom cursor. A null cursor keeps the previous choice,
    // and any other cursor is adopted with kind 1.
    if (cursor == LoadCursorA(nullptr, IDC_ARROW)) {
        mCustomCursor = 0;
        host->SetCustomCursorHandle(nullptr);
    } else if (cursor) {
        host->SetCustomCursorHandle(cursor);
        mCustomCursor = 1;
    }
    host->SetCursorKind(mCustomCursor);
    host->ApplyCursorImage();
}

} // namespace Pavo
