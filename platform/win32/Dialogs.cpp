// Modal dialogs from in-memory templates: the template reader, the dialog window and its modal
// run, the headless answer, and the dialog item calls.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/DialogControls.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinDialog.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinShowCommands.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;

namespace {

// No template of ours comes near this; reading stops here whatever the template says.
constexpr size_t kMaxTemplateBytes = 64 * 1024;

// One control as the template describes it. The position and size are in dialog units and become
// pixels only through State::PixelsX and PixelsY. classAtom is the predefined class ordinal, and
// text is the caption.
struct ItemSpec
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    WORD classAtom = 0;
    std::wstring text;
};

// The dialog header and its controls in template order. pointSize and face stay zero and empty
// unless the style has DS_SETFONT.
struct TemplateSpec
{
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring title;
    WORD pointSize = 0;
    std::wstring face;
    std::vector<ItemSpec> items;
};

// A forward cursor over the raw template bytes. Every read is bounded by kMaxTemplateBytes from
// the start, not by the template's real length, so a read fails only when it would pass that
// limit.
class TemplateReader
{
public:
    explicit TemplateReader(const void* start) : mStart(static_cast<const uint8_t*>(start)) {}

    // memcpy copies the two bytes whatever their alignment. With mPos at 65535 the word would end
    // past the limit, so the read fails and mPos stays where it was.
    bool Word(WORD& out)
    {
        if (mPos + 2 > kMaxTemplateBytes)
            return false;
        std::memcpy(&out, mStart + mPos, 2);
        mPos += 2;
        return true;
    }
    // The low word comes first: the words 0x1234 then 0xABCD give 0xABCD1234.
    bool Dword(DWORD& out)
    {
        WORD low = 0, high = 0;
        if (!Word(low) || !Word(high))
            return false;
        out = static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
        return true;
    }
    // The same bits read as signed, so 0xFFF6 becomes -10, which lets coordinates go negative.
    bool Short(short& out)
    {
        WORD w = 0;
        if (!Word(w))
            return false;
        out = static_cast<short>(w);
        return true;
    }
    // Reads UTF-16 units up to a zero word, which is consumed but not stored. Reaching the limit
    // first returns false, and out keeps the units read so far.
    bool String(std::wstring& out)
    {
        out.clear();
        for (WORD w; Word(w);) {
            if (w == 0)
                return true;
            out += static_cast<wchar_t>(w);
        }
        return false;
    }
    // A name or ordinal field: 0 none, 0xFFFF then an ordinal, else a string.
    bool NameOrOrdinal(WORD& ordinal, std::wstring& name)
    {
        ordinal = 0;
        name.clear();
        WORD first = 0;
        if (!Word(first))
            return false;
        // The first word has already been read, so a name has to start with it before the rest is
        // appended.
        if (first == 0)
            return true;
        if (first == 0xFFFF)
            return Word(ordinal);
        name += static_cast<wchar_t>(first);
        std::wstring rest;
        if (!String(rest))
            return false;
        name += rest;
        return true;
    }
    // Rounds the offset, counted from the template's start, up to a multiple of four: 6 becomes 8
    // and 8 stays 8.
    void AlignDword() { mPos = (mPos + 3) & ~static_cast<size_t>(3); }

private:
    const uint8_t* mStart;
    size_t mPos = 0;
};

// Reads the fields in template order. The menu and class fields are read into scratch variables
// and dropped. Any failure returns false with spec partly filled, and the caller then returns -1.
bool ReadTemplate(const DLGTEMPLATE* dialogTemplate, TemplateSpec& spec)
{
    TemplateReader r(dialogTemplate);
    WORD count = 0;
    WORD ordinal = 0;
    std::wstring name;
    if (!r.Dword(spec.style) || !r.Dword(spec.exStyle) || !r.Word(count) || !r.Short(spec.x) || !r.Short(spec.y) ||
        !r.Short(spec.cx) || !r.Short(spec.cy) || !r.NameOrOrdinal(ordinal, name) || !r.NameOrOrdinal(ordinal, name) ||
        !r.String(spec.title))
        return false;
    if ((spec.style & DS_SETFONT) && (!r.Word(spec.pointSize) || !r.String(spec.face)))
        return false;
    for (WORD i = 0; i < count; ++i) {
        ItemSpec item;
        WORD extra = 0;
        std::wstring className;
        // Each item starts on a four-byte boundary after the previous item's variable-length
        // strings.
        r.AlignDword();
        if (!r.Dword(item.style) || !r.Dword(item.exStyle) || !r.Short(item.x) || !r.Short(item.y) ||
            !r.Short(item.cx) || !r.Short(item.cy) || !r.Word(item.id) || !r.NameOrOrdinal(item.classAtom, className) ||
            !r.NameOrOrdinal(ordinal, item.text) || !r.Word(extra))
            return false;
        // The extra-data size is in bytes and is skipped in whole words, rounded up: 3 bytes skip
        // 2 words and 0 skips none.
        for (WORD skip = 0; skip < (extra + 1) / 2; ++skip) {
            WORD unused = 0;
            if (!r.Word(unused))
                return false;
        }
        // Only the predefined classes by atom exist here.
        if (!className.empty() || Dialog::ClassOfAtom(item.classAtom) == nullptr)
            return false;
        spec.items.push_back(std::move(item));
    }
    return true;
}

// Maps each live dialog window to its state. The mutex guards only the map; State's fields are
// used without it.
std::mutex g_dialogMutex;
// shared_ptr, so a state found by FindState stays alive for its caller even if the dialog is
// erased meanwhile.
std::map<HWND, std::shared_ptr<Dialog::State>> g_dialogs;

std::shared_ptr<Dialog::State> StateOf(HWND dialog)
{
    return Dialog::FindState(dialog);
}

// Keeps ASCII and turns every other unit into '?': L"Café" becomes "Caf?". It is used for the
// trace text and the font face name.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The headless run: the answer is applied as a user would, then anything still open is cancelled.
std::string AnswerHeadless(HWND dialog, Dialog::State& state)
{
    const char* env = std::getenv("PAVO_DIALOG_ANSWER");
    const std::string answer = env ? env : "cancel";
    // What a user would see in the list before choosing.
    if (HWND list = state.FirstOfKind(Dialog::Kind::ListBox)) {
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            // LB_ERR or any other negative length is clamped to 0, and the +1 leaves room for the
            // terminator.
            std::vector<char> buffer(static_cast<size_t>(std::max<LRESULT>(0, length)) + 1, '\0');
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer.data()));
            const std::string text(buffer.data());
            PavoTrace("dialog list item=\"" + text + "\"");
        }
    }
    if (answer != "cancel") {
        if (HWND edit = state.FirstOfKind(Dialog::Kind::Edit)) {
            SetWindowTextA(edit, answer.c_str());
            // Sent only after the text is set, so the dialog procedure reads the answer when it
            // handles the default button.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(state.DefaultButtonId(), BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, state.DefaultButtonId())));
        } else if (HWND list = state.FirstOfKind(Dialog::Kind::ListBox)) {
            char* end = nullptr;
            long index = std::strtol(answer.c_str(), &end, 10);
            // "3" passes. "3x" stops strtol at 'x', "-1" is negative and "" is empty, so all three
            // are refused and the run falls through to the cancel below.
            const bool number = !answer.empty() && end && *end == 0 && index >= 0;
            // LBN_DBLCLK is sent only when the selection succeeded and the list has LBS_NOTIFY,
            // which is the case where a real list would notify its parent.
            if (number && SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0) != LB_ERR &&
                (GetWindowLongW(list, GWL_STYLE) & LBS_NOTIFY))
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetWindowLongW(list, GWL_ID), LBN_DBLCLK),
                             reinterpret_cast<LPARAM>(list));
        }
    }
    // Cancel is clicked only if the procedure did not end the dialog already. If it ignores even
    // that, the second check forces an IDCANCEL result so the caller never waits.
    if (!state.mEnded)
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (!state.mEnded) {
        state.mEnded = true;
        state.mResult = IDCANCEL;
    }
    return answer;
}

} // namespace

namespace Pavo::Platform::Dialog {

// Returns null for a window not registered, including a dialog still inside its own
// CreateWindowExW call.
std::shared_ptr<State> FindState(HWND dialog)
{
    std::lock_guard<std::mutex> lock(g_dialogMutex);
    auto it = g_dialogs.find(dialog);
    return it == g_dialogs.end() ? nullptr : it->second;
}

// The control's parent is the dialog. The modal loop repaints after the message in which this is
// set.
void MarkDirty(HWND control)
{
    if (std::shared_ptr<State> state = FindState(GetParent(control)))
        state->mDirty = true;
}

// The dialog procedure sees every message first. A nonzero return ends handling, and WM_INITDIALOG
// then returns TRUE. Otherwise close and Escape become an IDCANCEL click and Enter becomes a click
// on the default button.
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<State> state = StateOf(hwnd);
    if (state && state->mProc && state->mProc(hwnd, message, wParam, lParam))
        return message == WM_INITDIALOG ? TRUE : 0;
    switch (message) {
    case WM_CLOSE:
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_KEYDOWN:
        // Enter needs the state to know the default button, but Escape always sends IDCANCEL.
        if (state && wParam == VK_RETURN)
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(state->DefaultButtonId(), BN_CLICKED), 0);
        else if (wParam == VK_ESCAPE)
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_PAINT:
        if (state)
            Paint(hwnd, *state);
        // The controls are painted first, then DefWindowProcW gets the message as well.
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETFONT:
        // The font created in DialogBoxIndirectParamA, which stays owned by the dialog state.
        return state ? reinterpret_cast<LRESULT>(state->mFont) : 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace Pavo::Platform::Dialog

// Returns -1 on a null or unreadable template, or when the dialog window cannot be created.
// Otherwise it runs until mEnded is set and returns mResult. The window, the map entry and the
// font are all released before it returns.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam)
{
    using namespace Pavo::Platform::Dialog;
    TemplateSpec spec;
    if (!dialogTemplate || !ReadTemplate(dialogTemplate, spec))
        return -1;
    RegisterClasses();

    auto state = std::make_shared<State>();
    state->mProc = proc;
    // Without DS_SETFONT the font is 8 point. Pixels at 96 per inch, rounded to nearest: 8 gives
    // -(768+36)/72 = -11. A negative height asks GDI for that character height.
    const int pointSize = spec.pointSize ? spec.pointSize : 8;
    state->mFont = CreateFontA(-(pointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                               spec.face.empty() ? "Tahoma" : Narrow(spec.face).c_str());
    // Must run before the first PixelsX or PixelsY call, since every size below is computed from
    // the base units.
    state->MeasureBaseUnits();

    // The template gives the client size, which AdjustWindowRectEx grows to the outer frame.
    // WS_VISIBLE is removed so nothing shows before WM_INITDIALOG.
    RECT frame{0, 0, state->PixelsX(spec.cx), state->PixelsY(spec.cy)};
    AdjustWindowRectEx(&frame, spec.style & ~WS_VISIBLE, FALSE, spec.exStyle);
    HWND dialog = CreateWindowExW(spec.exStyle, kDialogClass, spec.title.c_str(), spec.style & ~WS_VISIBLE,
                                  state->PixelsX(spec.x), state->PixelsY(spec.y), frame.right - frame.left,
                                  frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    // The font belongs to nobody else yet, so it is deleted here.
    if (!dialog) {
        DeleteObject(state->mFont);
        return -1;
    }
    {
        // Registered before any control is created, so FindState on this dialog succeeds for
        // anything a control triggers from then on.
        std::lock_guard<std::mutex> lock(g_dialogMutex);
        g_dialogs[dialog] = state;
    }
    HWND firstItem = nullptr;
    for (const ItemSpec& item : spec.items) {
        // WS_CHILD is forced and WS_VISIBLE is removed. The item id travels as the menu handle,
        // which is how a child window gets its id.
        HWND control = CreateWindowExW(item.exStyle, ClassOfAtom(item.classAtom), item.text.c_str(),
                                       (item.style | WS_CHILD) & ~WS_VISIBLE, state->PixelsX(item.x),
                                       state->PixelsY(item.y), state->PixelsX(item.cx), state->PixelsY(item.cy), dialog,
                                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
        // A control that fails to create is skipped, so GetDlgItem returns null for its id.
        if (control) {
            state->mItems.push_back(Item{item.id, control, KindOfAtom(item.classAtom), item.style});
            if (!firstItem)
                firstItem = control;
        }
    }

    // wParam is the first created control. Focus goes there only when the procedure returned
    // nonzero.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstItem), initParam) && firstItem)
        SetFocus(firstItem);
    std::string answer;
    // If EndDialog was called during WM_INITDIALOG, the dialog is never shown and the answer
    // traced is empty.
    if (!state->mEnded) {
        if (PavoIsHeadless()) {
            answer = AnswerHeadless(dialog, *state);
        } else {
            // The owner is re-enabled afterwards only if it was enabled before, so a window
            // already disabled stays that way.
            const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
            if (owner)
                EnableWindow(owner, FALSE);
            ShowWindow(dialog, SW_SHOW);
            state->mShown = true;
            Paint(dialog, *state);
            MSG msg;
            while (!state->mEnded) {
                BOOL got = GetMessageW(&msg, nullptr, 0, 0);
                // GetMessageW returns 0 for WM_QUIT and -1 on error. In both cases the dialog
                // gives IDCANCEL.
                if (got <= 0) {
                    // WM_QUIT belongs to the program's own loop.
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    state->mResult = IDCANCEL;
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
                // mDirty is set by MarkDirty while the message was dispatched.
                if (state->mDirty)
                    Paint(dialog, *state);
            }
            if (owner && ownerWasEnabled)
                EnableWindow(owner, TRUE);
            answer = "window";
        }
    }
    // Read before the window is destroyed and the state dropped.
    const INT_PTR result = state->mResult;
    PavoTrace("dialog caption=\"" + Narrow(spec.title) + "\" answer=\"" + answer +
              "\" result=" + std::to_string(static_cast<long long>(result)));
    DestroyWindow(dialog);
    {
        std::lock_guard<std::mutex> lock(g_dialogMutex);
        g_dialogs.erase(dialog);
    }
    // Deleted only after DestroyWindow, because WM_GETFONT handed out this handle until then.
    DeleteObject(state->mFont);
    return result;
}

// Only marks the state. The modal loop sees it after the message being dispatched returns, and the
// window closes then. Returns FALSE for a window that is not a live dialog.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    std::shared_ptr<Pavo::Platform::Dialog::State> state = StateOf(dialog);
    if (!state)
        return FALSE;
    state->mEnded = true;
    state->mResult = result;
    return TRUE;
}

// Linear search in creation order, so with duplicate ids the first control wins.
HWND GetDlgItem(HWND dialog, int id)
{
    std::shared_ptr<Pavo::Platform::Dialog::State> state = StateOf(dialog);
    if (!state)
        return nullptr;
    for (const auto& item : state->mItems) {
        if (item.mId == id)
            return item.mWindow;
    }
    return nullptr;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size)
{
    HWND item = GetDlgItem(dialog, id);
    // Returns 0 for a missing item, a null buffer or a size of zero or less, without touching the
    // buffer.
    if (!item || !text || size <= 0)
        return 0;
    return static_cast<UINT>(GetWindowTextA(item, text, size));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}
