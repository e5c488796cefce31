// The application's services over the window system: the clipboard and the hand-over to the
// instance that is already running.
#include "framework/app/PavoAppBase.h"

#include "platform/win32/Win32.h"

#include <cstring>

namespace Pavo {

namespace {

// One block per format: the clipboard owns each block it accepts.
void PlaceOnClipboard(UINT format, const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    if (!SetClipboardData(format, block))
        GlobalFree(block);
}

} // namespace

void PavoAppBase::PutClipboardText(const std::string& text)
{
    // A demo being played never changes the player's clipboard.
    if (mPlaying)
        return;
    if (!OpenClipboard(mHWnd))
        return;
    EmptyClipboard();
    PlaceOnClipboard(CF_TEXT, text.c_str(), text.size() + 1);

    int length = static_cast<int>(text.size());
    int units = length > 0 ? MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), length, nullptr, 0) : 0;
    std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), length, wide.data(), units);
    PlaceOnClipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    CloseClipboard();
}

std::string PavoAppBase::GetClipboardText()
{
    std::string text;
    // Playback answers from the recording: the player's clipboard is not the recording's.
    if (!mPlaying && OpenClipboard(mHWnd)) {
        HANDLE block = GetClipboardData(CF_TEXT);
        if (block) {
            const char* bytes = static_cast<const char*>(GlobalLock(block));
            if (bytes) {
                text.assign(bytes, strnlen(bytes, GlobalSize(block)));
                GlobalUnlock(block);
            }
        }
        CloseClipboard();
    }
    DemoExchangeText(text);
    return text;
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
