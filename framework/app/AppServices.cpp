// Services the application offers the rest of the program: its text table, system boxes that
// respect screen-saver mode, the screen-saver error file, web addresses, diagnostic texts and the
// fatal ends.
#include "framework/app/PavoAppBase.h"

#include "framework/base/AnsiText.h"
#include "framework/base/StrUtil.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <cstdio>

namespace Pavo {

namespace {

// The first screen-saver error of a process starts the file afresh.
std::atomic<bool> gFirstScreenError{true};

} // namespace

// A missing id gives the caller's default, and a lookup never changes the table.
std::wstring PavoAppBase::GetString(const std::string& id, const std::wstring& defaultText) const
{
    auto it = mStrings.find(id);
    return it == mStrings.end() ? defaultText : it->second;
}

void PavoAppBase::SetString(const std::string& id, const std::wstring& text)
{
    mStrings[id] = text;
}

int PavoAppBase::ShowMessageBox(const std::wstring& text, const std::wstring& caption, UINT type)
{
    // In screen-saver mode no box appears. The text goes to the error file, the caption is
    // dropped, and the call answers IDOK as if confirmed.
    if (mScreenSaverMode) {
        LogScreenError(WideToAnsiText(text));
        return IDOK;
    }
    PrepareSystemBox();
    int result = MessageBoxW(mHWnd, text.c_str(), caption.c_str(), type);
    FinishSystemBox();
    return result;
}

int PavoAppBase::ShowMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    if (mScreenSaverMode) {
        LogScreenError(text);
        return IDOK;
    }
    PrepareSystemBox();
    int result = MessageBoxA(mHWnd, text.c_str(), caption.c_str(), type);
    FinishSystemBox();
    return result;
}

void PavoAppBase::ShowPopupText(const std::wstring& text)
{
    if (mScreenSaverMode) {
        LogScreenError(WideToAnsiText(text));
        return;
    }
    PrepareSystemBox();
    // Once shutdown has begun the box is skipped, but PrepareSystemBox and FinishSystemBox still
    // pair up.
    if (!mShutdown)
        MessageBoxW(mHWnd, text.c_str(), GetString("FATAL_ERROR", L"FATAL ERROR").c_str(), MB_ICONERROR);
    FinishSystemBox();
}

void PavoAppBase::ShowPopupText(const std::string& text)
{
    if (mScreenSaverMode) {
        LogScreenError(text);
        return;
    }
    PrepareSystemBox();
    if (!mShutdown)
        MessageBoxA(mHWnd, text.c_str(), WideToAnsiText(GetString("FATAL_ERROR", L"FATAL ERROR")).c_str(),
                    MB_ICONERROR);
    FinishSystemBox();
}

void PavoAppBase::LogScreenError(const std::string& text)
{
    // The exchange lets only the first call in the process truncate the file, even across threads.
    // If that first open fails, later calls still append. Each line holds the text, the local time
    // as hh:mm:ss and the tick count, as in "text 09:05:07 123456".
    FILE* file = PavoFopen("ScrError.txt", gFirstScreenError.exchange(false) ? "w" : "a+");
    if (!file)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", static_cast<unsigned>(now.wHour),
                  static_cast<unsigned>(now.wMinute), static_cast<unsigned>(now.wSecond));
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(GetTickCount()));
    std::fclose(file);
}

bool PavoAppBase::OpenWebAddress(const std::string& address, bool quitAfterOpening)
{
    // A request for the address already pending returns true without launching again. A different
    // address replaces the pending one.
    if (mWebPending && mWebAddress == address)
        return true;
    mWebQuitAfterOpening = quitAfterOpening;
    mWebAddress = address;
    mWebRequestTick = GetTickCount();
    mWebPending = true;
    HINSTANCE result = ShellExecuteA(mHWnd, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32, so 32 or less is a failure, which clears
    // the pending flag and returns false.
    if (reinterpret_cast<INT_PTR>(result) < 33) {
        OnWebAddressOpenFailed(address);
        return false;
    }
    return true;
}

void PavoAppBase::OnWebAddressOpenFailed(const std::string&)
{
    mWebPending = false;
}

// Clears the request that OpenWebAddress left pending, and shuts down if that request asked to
// quit.
void PavoAppBase::OnWebAddressOpened(const std::string&)
{
    mWebPending = false;
    if (mWebQuitAfterOpening)
        Shutdown();
}

std::string PavoAppBase::GetRuntimeInfoText()
{
    // Milliseconds since construction, turned into seconds. Unsigned subtraction stays correct
    // across one wrap of the tick counter. For example, 3725 s shows as 01:02:05, and hours do not
    // wrap at 24.
    DWORD seconds = (GetTickCount() - mConstructTick) / 1000;
    return "Product: " + mProductName + "\r\n" + "Version: " + mProductVersion + "\r\n" + "Time Loaded: " +
           FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                        static_cast<int>(seconds % 60)) +
           "\r\nFullscreen: " + (mIsWindowed ? "No" : "Yes") + "\r\nPrimary ThreadId: " +
           FormatString("%X", static_cast<unsigned>(mMainThreadId)) + "\r\n";
}

void PavoAppBase::FatalResourceError(const std::string& errorText)
{
    // The error is shown, or logged in screen-saver mode, before the process ends with code 1.
    ShowPopupText(errorText);
    FatalExit(1);
}

} // namespace Pavo
