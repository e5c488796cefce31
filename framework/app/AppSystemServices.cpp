// The application's services over the window system: the clipboard, the main window's size and the
// hand-over to the instance that is already running.
#include "framework/app/PavoAppBase.h"

#include "framework/base/ClipboardText.h"
#include "platform/win32/Win32.h"

namespace Pavo {

void PavoAppBase::PutClipboardText(const std::string& text)
{
    // A demo being played never changes the player's clipboard.
    if (!mPlaying)
        WriteClipboardText(mHWnd, text);
}

std::string PavoAppBase::GetClipboardText()
{
    // Playback answers from the recording: the player's clipboard is not the recording's.
    std::string text = mPlaying ? std::string() : ReadClipboardText(mHWnd);
    DemoExchangeText(text);
    return text;
}

int32_t PavoAppBase::GetWindowWidth() const
{
    RECT client{};
    if (mHWnd && GetClientRect(mHWnd, &client))
        return client.right - client.left;
    return mWidth;
}

int32_t PavoAppBase::GetWindowHeight() const
{
    RECT client{};
    if (mHWnd && GetClientRect(mHWnd, &client))
        return client.bottom - client.top;
    return mHeight;
}

void PavoAppBase::OnSecondInstance()
{
    if (!mOnlyOneInstance)
        return;
    if (mNotifyMessage != 0)
        PostMessageW(HWND_BROADCAST, mNotifyMessage, 0, 0);
    // Handing over to the running instance is a success.
    FatalExit(0);
}

} // namespace Pavo
