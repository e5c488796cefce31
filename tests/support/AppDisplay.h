// An application with its display initialised in a headless popup window of 320 x 240: what the
// tests of the display, the cursor, the program threads and the resources start from.
#pragma once

#include "framework/graphics/DDInterface.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace PavoTest {

inline LRESULT CALLBACK AppDisplayWindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

// Opens the window (of its own class name) and the display of a new App in it: hwnd, app and
// display are set as far as it got; the failure says where it stopped.
template <class App>
::testing::AssertionResult OpenAppDisplay(const wchar_t* className, HWND& hwnd, std::unique_ptr<App>& app,
                                          std::unique_ptr<Pavo::DDInterface>& display)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &AppDisplayWindowProc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return ::testing::AssertionFailure() << "no window";
    app = std::make_unique<App>();
    app->mWidth = 320;
    app->mHeight = 240;
    display = std::make_unique<Pavo::DDInterface>(app.get());
    if (display->InitDisplay(hwnd, true) != Pavo::DDInterface::RESULT_OK)
        return ::testing::AssertionFailure() << "no display: " << display->mErrorString;
    app->mDDInterface = display.get();
    return ::testing::AssertionSuccess();
}

} // namespace PavoTest
