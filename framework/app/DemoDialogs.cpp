// The two playback dialogs: "Jump To Time" and "Marker List", each built as an in-memory dialog
// template and run modally over the main window.
#include "framework/app/PavoAppBase.h"

#include "framework/base/StrUtil.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinDialog.h"
#include "platform/win32/WinGdiText.h"

#include <algorithm>
#include <array>

namespace Pavo {

namespace {

constexpr DWORD kDialogStyle = 0x80C800C0; // popup, caption, system menu, modal frame, set font
// Predefined control classes given by atom; Item writes each after a 0xFFFF word in place of a
// class name.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kListBoxClass = 0x0083;
// Both ids are 100; each belongs to a different dialog, so they never meet.
constexpr int kEditId = 100;
constexpr int kListId = 100;
// The edit text is read into a buffer of this many characters plus the terminating zero; longer
// input is cut.
constexpr int kDialogJumpTextMax = 500;

// A dialog template of 16-bit words in a zero-filled block of 1024 bytes.
class DialogTemplateWords
{
public:
    // Writes beyond the 512 words are dropped but still counted, so Fits reports the overflow
    // afterwards and the block is never written past its end.
    void Word(WORD value)
    {
        if (mPos < mWords.size())
            mWords[mPos] = value;
        ++mPos;
    }
    void Dword(DWORD value)
    {
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    void Text(const char* text)
    {
        // Each byte is widened to one 16-bit unit, so a byte above 127 becomes the Latin-1 code of
        // the same value.
        for (const char* p = text; *p; ++p)
            Word(static_cast<uint8_t>(*p));
        Word(0);
    }
    // Lays out a DLGTEMPLATE: style, extended style, item count, position and size in dialog
    // units, no menu, the standard class, the title, then the point size and face that a template
    // with a font flag carries.
    void Header(DWORD style, WORD items, short x, short y, short cx, short cy, const char* title)
    {
        Dword(style);
        Dword(0);
        Word(items);
        for (short v : {x, y, cx, cy})
            Word(static_cast<WORD>(v));
        Word(0); // no menu
        Word(0); // the standard dialog class
        Text(title);
        Word(8);
        Text("Tahoma");
    }
    void Item(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id, WORD atom, const char* text)
    {
        // Rounds the word index up to even, which is a 4-byte boundary: index 37 (byte 74) becomes
        // 38 (byte 76). This relies on the block itself being aligned to 4.
        mPos += mPos & 1; // items start on 4-byte boundaries
        Dword(style);
        Dword(exStyle);
        for (short v : {x, y, cx, cy})
            Word(static_cast<WORD>(v));
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0); // no creation data
    }
    // Checked before Get is handed to Windows, since an overflowed template is incomplete.
    bool Fits() const { return mPos <= mWords.size(); }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(mWords.data()); }
    const std::array<WORD, 512>& Words() const { return mWords; }

private:
    // 1024 bytes, aligned to 4 because a dialog template and each of its items must start on a
    // 4-byte boundary.
    alignas(4) std::array<WORD, 512> mWords{};
    size_t mPos = 0;
};

DialogTemplateWords JumpToTimeTemplate()
{
    DialogTemplateWords t;
    t.Header(kDialogStyle, 3, 10, 10, 200, 50, "Jump To Time");
    t.Item(0x50000000, 0x200, 5, 5, 190, 15, kEditId, kEditClass, "");
    // Ids 1 and 2 are IDOK and IDCANCEL, the values JumpToTimeProc handles.
    t.Item(0x50000001, 0, 30, 25, 60, 15, 1, kButtonClass, "Ok");
    t.Item(0x50000000, 0, 100, 25, 60, 15, 2, kButtonClass, "Cancel");
    return t;
}

DialogTemplateWords DemoPositionsTemplate()
{
    DialogTemplateWords t;
    t.Header(kDialogStyle, 1, 10, 10, 200, 200, "Marker List");
    // This size is replaced in WM_INITDIALOG, where the list is fitted to the client area.
    t.Item(0x50300001, 0x200, 5, 5, 190, 195, kListId, kListBoxClass, "");
    return t;
}

PavoAppBase* AppOf(HWND dialog)
{
    // Only meaningful after WM_INITDIALOG has stored the pointer.
    return reinterpret_cast<PavoAppBase*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

INT_PTR JumpToTimeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // lParam is the this passed to DialogBoxIndirectParamA; it is kept in the dialog's user
        // data for the messages that follow.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        SetDlgItemTextA(dialog, kEditId, reinterpret_cast<PavoAppBase*>(lParam)->ReadDemoJumpTime().c_str());
        // The last saved text is shown selected, so typing replaces it.
        SendDlgItemMessageA(dialog, kEditId, EM_SETSEL, 0, -1);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[kDialogJumpTextMax + 1] = {};
            GetDlgItemTextA(dialog, kEditId, text, sizeof text);
            AppOf(dialog)->ApplyJumpToTime(text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        // Closing from the title bar ends with 0, not IDCANCEL.
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// Width in pixels of a text in the control's font.
int TextWidth(HWND control, const std::string& text)
{
    // The control's font is selected so the width matches what the list box draws; the previous
    // object is put back before the device context is released.
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    std::wstring wide(text.begin(), text.end());
    RECT r{0, 0, 0, 0};
    DrawTextExW(dc, wide.data(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX,
                nullptr);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r.right - r.left;
}

int AverageCharWidth(HWND control)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmAveCharWidth;
}

INT_PTR DemoPositionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        PavoAppBase* app = reinterpret_cast<PavoAppBase*>(lParam);
        HWND list = GetDlgItem(dialog, kListId);
        RECT client{};
        GetClientRect(dialog, &client);
        // A 10-pixel margin on each side of the dialog's client area.
        MoveWindow(list, 10, 10, client.right - 20, client.bottom - 20, TRUE);
        int widest = 0;
        // Only markers ahead of the current update are listed; each entry keeps its update count
        // as item data, which the double-click reads back.
        for (const auto& [text, update] : DemoMarkerEntries(app->mDemoMarkers, app->mUpdateCount,
                                                            app->mDemoTotalUpdates, app->mFrameTime)) {
            LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), update);
            widest = std::max(widest, TextWidth(list, text));
        }
        // The horizontal scroll range covers the widest entry plus one average character.
        SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + AverageCharWidth(list)), 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK) {
            LRESULT selected = SendDlgItemMessageA(dialog, kListId, LB_GETCURSEL, 0, 0);
            if (selected == LB_ERR)
                return TRUE;
            LRESULT update = SendDlgItemMessageA(dialog, kListId, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
            PavoAppBase* app = AppOf(dialog);
            // An entry not ahead of the current update leaves the dialog open.
            if (update > app->mUpdateCount) {
                app->ApplyDemoMarkerChoice(static_cast<int32_t>(update));
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

std::array<uint16_t, 512> JumpToTimeTemplateWords()
{
    return JumpToTimeTemplate().Words();
}

std::array<uint16_t, 512> DemoPositionsTemplateWords()
{
    return DemoPositionsTemplate().Words();
}

intptr_t PavoAppBase::ShowJumpToTimeDialog()
{
    DialogTemplateWords t = JumpToTimeTemplate();
    // An overflowing template is never shown and gives -1.
    intptr_t result = t.Fits() ? DialogBoxIndirectParamA(mInstance, t.Get(), mHWnd, &JumpToTimeProc,
                                                        reinterpret_cast<LPARAM>(this))
                               : -1;
    mLastDisplayReset = timeGetTime();
    return result;
}

intptr_t PavoAppBase::ShowDemoPositionsDialog()
{
    DialogTemplateWords t = DemoPositionsTemplate();
    intptr_t result = t.Fits() ? DialogBoxIndirectParamA(mInstance, t.Get(), mHWnd, &DemoPositionsProc,
                                                        reinterpret_cast<LPARAM>(this))
                               : -1;
    mLastDisplayReset = timeGetTime();
    return result;
}

} // namespace Pavo
