// Windows whose procedure records every message it gets, for the window-layer tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Win32.h"

struct Received
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindows
{
public:
    // Every message; the answer comes from the handler when it gives one, else DefWindowProcW.
    static std::vector<Received>& Log()
    {
        static std::vector<Received> log;
        return log;
    }
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& Handler()
    {
        static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;
        return handler;
    }
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Log().push_back(Received{hwnd, message, wParam, lParam});
        LRESULT result = 0;
        if (Handler() && Handler()(hwnd, message, wParam, lParam, &result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Registers the class once per name.
    static void Register(const wchar_t* name, UINT style = 0)
    {
        WNDCLASSW wc{};
        wc.style = style;
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
    // The messages of one kind, in order.
    static std::vector<Received> Of(UINT message)
    {
        std::vector<Received> out;
        for (const Received& r : Log()) {
            if (r.message == message)
                out.push_back(r);
        }
        return out;
    }
    // The message numbers received, leaving out those in ignore.
    static std::vector<UINT> Sequence(const std::vector<UINT>& ignore = {})
    {
        std::vector<UINT> out;
        for (const Received& r : Log()) {
            bool skip = false;
            for (UINT i : ignore)
                skip = skip || r.message == i;
            if (!skip)
                out.push_back(r.message);
        }
        return out;
    }
    // Dispatches everything queued (no waiting).
    static void Drain()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
};

// The windowed style the game's main window uses.
constexpr DWORD kGameWindowStyle = WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;
