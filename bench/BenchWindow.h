// A hidden pop-up window of the given size for benchmarks that need a display, one per class name.
#pragma once

#include "platform/win32/WinWindow.h"

namespace PavoBench {

inline LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

inline HWND MakeBenchWindow(const wchar_t* className, int width, int height)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PlainWindowProc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

} // namespace PavoBench
