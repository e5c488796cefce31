// The dialog controls (push button, single-line edit, list box with item data) as windows of the
// window layer, and the painting of a shown dialog through the GDI text stand-in.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include <SDL2/SDL.h>

#include "platform/win32/DialogControls.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinSdlWindow.h"
#include "platform/win32/WinSurfaceDC.h"
#include "platform/win32/WinWindow.h"

namespace Pavo::Platform::Dialog {

namespace {

// RegisterClasses registers these class names for the three controls, and ClassOfAtom maps dialog
// template atoms onto them.
constexpr const wchar_t* kButtonClass = L"PavoDialogButton";
constexpr const wchar_t* kEditClass = L"PavoDialogEdit";
constexpr const wchar_t* kListClass = L"PavoDialogListBox";

struct ListEntry
{
    std::string mText;
    LPARAM mData = 0;
};

// The state of one list box. mSelection is -1 for none, and mTop is the index of the first row
// drawn and hit. mExtent holds what LB_SETHORIZONTALEXTENT stored.
struct ListData
{
    std::vector<ListEntry> mEntries;
    int mSelection = -1;
    int mExtent = 0;
    int mTop = 0;
};

std::mutex g_listMutex;
// Keyed by list box window and guarded by g_listMutex. operator[] makes an empty entry on any
// lookup, and WM_DESTROY removes it.
std::map<HWND, ListData> g_lists;

// The row height in pixels is the dialog font's height plus 2, as Paint draws rows. 15 is the
// default 13 + 2, used when the parent has no dialog state.
int ItemHeight(HWND control)
{
    std::shared_ptr<State> state = FindState(GetParent(control));
    return state ? state->mBaseY + 2 : 15;
}

// Tells the parent in WM_COMMAND form: control id in the low word, notification code in the high
// word, the control's handle as lParam.
void Notify(HWND control, WORD code)
{
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetWindowLongW(control, GWL_ID), code),
                 reinterpret_cast<LPARAM>(control));
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Any button release over the button counts as a click, because no press is tracked.
    if (message == WM_LBUTTONUP) {
        Notify(hwnd, BN_CLICKED);
        return 0;
    }
    if (message == WM_GETFONT)
        return SendMessageW(GetParent(hwnd), WM_GETFONT, 0, 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Edits the ANSI title directly. Backspace drops the last character, and printable ASCII from
    // 0x20 to 0x7E is appended while the result fits in 1023 characters. Any other character
    // returns without a repaint.
    case WM_CHAR: {
        char text[1024] = {};
        int length = GetWindowTextA(hwnd, text, sizeof text);
        if (wParam == VK_BACK) {
            if (length > 0)
                text[length - 1] = 0;
        } else if (wParam >= 0x20 && wParam < 0x7F && length + 1 < static_cast<int>(sizeof text)) {
            text[length] = static_cast<char>(wParam);
            text[length + 1] = 0;
        } else {
            return 0;
        }
        SetWindowTextA(hwnd, text);
        MarkDirty(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        // Enter and Escape act on the dialog.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            return SendMessageW(GetParent(hwnd), WM_KEYDOWN, wParam, lParam);
        return 0;
    // No selection is kept; Paint always draws the caret at the end of the text.
    case EM_SETSEL:
        return 0;
    case WM_SETTEXT:
        MarkDirty(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETFONT:
        return SendMessageW(GetParent(hwnd), WM_GETFONT, 0, 0);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Runs the LB_ messages on the list's entry under g_listMutex and sets handled for each one it
// knows, so ListProc can repaint after it. Indices come from wParam, and out-of-range ones give
// LB_ERR.
LRESULT ListMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    std::lock_guard<std::mutex> lock(g_listMutex);
    ListData& list = g_lists[hwnd];
    const int count = static_cast<int>(list.mEntries.size());
    const int index = static_cast<int>(wParam);
    handled = true;
    switch (message) {
    case LB_ADDSTRING:
        list.mEntries.push_back(ListEntry{lParam ? reinterpret_cast<const char*>(lParam) : "", 0});
        // The old count is the new entry's index: adding to a list of 3 returns 3. Entries are
        // appended, not sorted.
        return count;
    case LB_RESETCONTENT:
        list = ListData{};
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_SETCURSEL:
        // An out-of-range index clears the selection and returns LB_ERR, so a wParam of -1
        // deselects.
        list.mSelection = index >= 0 && index < count ? index : -1;
        return index >= 0 && index < count ? index : LB_ERR;
    case LB_GETCURSEL:
        return list.mSelection >= 0 ? list.mSelection : LB_ERR;
    case LB_SETITEMDATA:
        if (index < 0 || index >= count)
            return LB_ERR;
        list.mEntries[index].mData = lParam;
        return TRUE;
    case LB_GETITEMDATA:
        return index >= 0 && index < count ? list.mEntries[index].mData : LB_ERR;
    case LB_GETTEXTLEN:
        return index >= 0 && index < count ? static_cast<LRESULT>(list.mEntries[index].mText.size()) : LB_ERR;
    case LB_GETTEXT:
        if (index < 0 || index >= count || !lParam)
            return LB_ERR;
        // The caller's buffer must hold the text plus its terminator. The returned length does not
        // count the terminator.
        std::memcpy(reinterpret_cast<char*>(lParam), list.mEntries[index].mText.c_str(),
                    list.mEntries[index].mText.size() + 1);
        return static_cast<LRESULT>(list.mEntries[index].mText.size());
    case LB_SETHORIZONTALEXTENT:
        list.mExtent = index;
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return list.mExtent;
    default:
        handled = false;
        return 0;
    }
}

// Every handled LB_ message marks the dialog dirty, reads included, and then returns its result.
LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = ListMessage(hwnd, message, wParam, lParam, handled);
    if (handled) {
        MarkDirty(hwnd);
        return result;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The row is y divided by the item height, offset by mTop. With 15-pixel rows and mTop 2,
        // y 40 selects entry 4.
        int row = GET_Y_LPARAM(lParam) / ItemHeight(hwnd);
        int top = 0;
        {
            std::lock_guard<std::mutex> lock(g_listMutex);
            top = g_lists[hwnd].mTop;
        }
        // Only a double-click on an existing row of a list with LBS_NOTIFY sends LBN_DBLCLK;
        // single clicks notify nothing.
        if (SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(top + row), 0) != LB_ERR &&
            message == WM_LBUTTONDBLCLK && (GetWindowLongW(hwnd, GWL_STYLE) & LBS_NOTIFY))
            Notify(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        std::lock_guard<std::mutex> lock(g_listMutex);
        ListData& list = g_lists[hwnd];
        // A positive wheel delta scrolls up one row whatever its size. mTop stays within 0 to
        // count - 1, so a list of 5 entries stops at 4.
        const int step = static_cast<SHORT>(HIWORD(wParam)) > 0 ? -1 : 1;
        list.mTop = std::clamp(list.mTop + step, 0, std::max(0, static_cast<int>(list.mEntries.size()) - 1));
        MarkDirty(hwnd);
        return 0;
    }
    case WM_DESTROY: {
        std::lock_guard<std::mutex> lock(g_listMutex);
        g_lists.erase(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_GETFONT:
        return SendMessageW(GetParent(hwnd), WM_GETFONT, 0, 0);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// ---- painting ----

struct Canvas
{
    uint32_t* pixels = nullptr;
    int pitch = 0; // in pixels
    int width = 0;
    int height = 0;

    void Fill(const RECT& r, uint32_t colour)
    {
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, height); ++y)
            for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, width); ++x)
                pixels[static_cast<size_t>(y) * pitch + x] = colour;
    }
    void Frame(const RECT& r, uint32_t colour)
    {
        Fill(RECT{r.left, r.top, r.right, r.top + 1}, colour);
        Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
        Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
        Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
    }
};

// Returns a child's client rectangle in the dialog's client coordinates; the RECT goes to
// MapWindowPoints as its two corner points.
RECT ChildRect(HWND dialog, HWND child)
{
    RECT r{};
    GetClientRect(child, &r);
    MapWindowPoints(child, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Text(HDC dc, int x, int y, const std::string& text, COLORREF colour)
{
    // Each byte becomes one wchar_t, with no code page conversion.
    std::wstring wide(text.begin(), text.end());
    SetTextColor(dc, colour);
    TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace

// Selects the dialog font into a screen DC to read its metrics. It keeps the defaults 6 and 13
// when the call fails or reports zero, and selects the old font back before releasing the DC.
void State::MeasureBaseUnits()
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mFont);
    TEXTMETRICA metrics{};
    if (GetTextMetricsA(dc, &metrics) && metrics.tmAveCharWidth > 0 && metrics.tmHeight > 0) {
        mBaseX = metrics.tmAveCharWidth;
        mBaseY = metrics.tmHeight;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

HWND State::FirstOfKind(Kind kind) const
{
    for (const Item& item : mItems) {
        if (item.mKind == kind)
            return item.mWindow;
    }
    return nullptr;
}

int State::DefaultButtonId() const
{
    for (const Item& item : mItems) {
        // The low four bits of a button style hold its type.
        if (item.mKind == Kind::Button && (item.mStyle & 0xF) == BS_DEFPUSHBUTTON)
            return item.mId;
    }
    return 1; // IDOK
}

void RegisterClasses()
{
    // Registration happens once per process however many dialogs run. CS_DBLCLKS lets the list box
    // receive WM_LBUTTONDBLCLK.
    static std::once_flag once;
    std::call_once(once, [] {
        const struct
        {
            const wchar_t* name;
            WNDPROC proc;
        } classes[] = {{kDialogClass, &DialogWindowProc},
                       {kButtonClass, &ButtonProc},
                       {kEditClass, &EditProc},
                       {kListClass, &ListProc}};
        for (const auto& c : classes) {
            WNDCLASSW wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = c.proc;
            wc.lpszClassName = c.name;
            RegisterClassW(&wc);
        }
    });
}

const wchar_t* ClassOfAtom(WORD atom)
{
    switch (atom) {
    case 0x0080:
        return kButtonClass;
    case 0x0081:
        return kEditClass;
    case 0x0083:
        return kListClass;
    default:
        return nullptr;
    }
}

Kind KindOfAtom(WORD atom)
{
    // Any atom other than edit or list box is treated as a button.
    return atom == 0x0081 ? Kind::Edit : atom == 0x0083 ? Kind::ListBox : Kind::Button;
}

void Paint(HWND dialog, State& state)
{
    // The dirty flag is cleared even when nothing below can paint.
    state.mDirty = false;
    SDL_Window* window = state.mShown ? PavoSdlWindowOf(dialog) : nullptr;
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    // Only a shown dialog whose window surface has 4-byte pixels and locks is drawn; headless
    // dialogs stop here.
    if (!surface || surface->format->BytesPerPixel != 4 || SDL_LockSurface(surface) != 0)
        return;
    // The pitch goes from bytes to 32-bit pixels for the canvas. The surface DC gets the same
    // pixels and masks, so GDI text lands in the surface format.
    Canvas canvas{static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h};
    PavoDCTarget target;
    target.bits = surface->pixels;
    target.pitch = surface->pitch;
    target.width = surface->w;
    target.height = surface->h;
    target.bitsPerPixel = 32;
    target.redMask = surface->format->Rmask;
    target.greenMask = surface->format->Gmask;
    target.blueMask = surface->format->Bmask;
    HDC dc = PavoCreateSurfaceDC(target);
    HGDIOBJ oldFont = SelectObject(dc, state.mFont);
    SetBkMode(dc, TRANSPARENT);
    auto colour = [&](uint8_t r, uint8_t g, uint8_t b) { return SDL_MapRGB(surface->format, r, g, b); };

    canvas.Fill(RECT{0, 0, surface->w, surface->h}, colour(240, 240, 240));
    for (const Item& item : state.mItems) {
        RECT r = ChildRect(dialog, item.mWindow);
        char text[512] = {};
        GetWindowTextA(item.mWindow, text, sizeof text);
        if (item.mKind == Kind::Button) {
            canvas.Fill(r, colour(225, 225, 225));
            const uint8_t edge = item.mId == state.DefaultButtonId() ? 0 : 112; // the default button's edge is black
            canvas.Frame(r, colour(edge, edge, edge));
            // Text is centred using an estimate of character count times average width. "OK" at
            // mBaseX 6 is 12 pixels wide, so in a button from x 10 to 85 it starts at (95 - 12) /
            // 2 = 41.
            const int width = static_cast<int>(std::strlen(text)) * state.mBaseX;
            Text(dc, (r.left + r.right - width) / 2, (r.top + r.bottom - state.mBaseY) / 2, text, RGB(0, 0, 0));
        } else if (item.mKind == Kind::Edit) {
            canvas.Fill(r, colour(255, 255, 255));
            canvas.Frame(r, colour(122, 122, 122));
            // A bar after the text stands for the caret, always at the end.
            Text(dc, r.left + 3, (r.top + r.bottom - state.mBaseY) / 2, std::string(text) + "|", RGB(0, 0, 0));
        } else {
            canvas.Fill(r, colour(255, 255, 255));
            canvas.Frame(r, colour(122, 122, 122));
            std::lock_guard<std::mutex> lock(g_listMutex);
            const ListData& list = g_lists[item.mWindow];
            // Uses the same row height as ItemHeight, so clicks land on the row drawn here.
            const int rowHeight = state.mBaseY + 2;
            // Clips text to the inside of the frame, so long entries and a partial last row stay
            // within the box.
            IntersectClipRect(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
            for (int i = list.mTop, y = r.top + 1; i < static_cast<int>(list.mEntries.size()) && y < r.bottom;
                 ++i, y += rowHeight) {
                const bool selected = i == list.mSelection;
                // The selected row is filled to the inner edges and cut off at the box's bottom.
                if (selected)
                    canvas.Fill(RECT{r.left + 1, y, r.right - 1, std::min<LONG>(y + rowHeight, r.bottom - 1)},
                                colour(0, 120, 215));
                Text(dc, r.left + 3, y + 1, list.mEntries[i].mText, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
            }
        }
    }
    // The font is restored and the DC deleted before the surface is unlocked and shown with
    // SDL_UpdateWindowSurface.
    SelectObject(dc, oldFont);
    PavoDeleteSurfaceDC(dc);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
}

} // namespace Pavo::Platform::Dialog
