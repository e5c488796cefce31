/*
 * Implements MessageBoxA/W by showing an SDL message box or a custom presenter when a display
 * exists, and otherwise by answering from the PAVO_BOX_ANSWER setting. ShowBox treats an answer of
 * 0 as "not shown" and falls back to the headless answer, which it also prints to stderr. Every
 * box, shown or not, is traced with its caption, text and answer. The presenter is shared state
 * set through PavoSetMessageBoxPresenter and read under g_presenterMutex.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <SDL2/SDL.h>

#include "platform/win32/MessageBoxSdl.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinText.h"

namespace {

std::mutex g_presenterMutex;
// Empty until PavoSetMessageBoxPresenter sets it; while empty, ShowBox uses the SDL box.
PavoMessageBoxPresenter g_presenter;

// Maps the MB_TYPEMASK bits to the button IDs in display order; unknown types fall back to a lone
// OK, so the list is never empty.
std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

const char* AnswerName(int id)
{
    switch (id) {
    case IDOK:
        return "IDOK";
    case IDCANCEL:
        return "IDCANCEL";
    case IDABORT:
        return "IDABORT";
    case IDRETRY:
        return "IDRETRY";
    case IDIGNORE:
        return "IDIGNORE";
    case IDYES:
        return "IDYES";
    case IDNO:
        return "IDNO";
    case IDTRYAGAIN:
        return "IDTRYAGAIN";
    case IDCONTINUE:
        return "IDCONTINUE";
    default:
        // Unknown answers, including 0, print as "0" in the trace.
        return "0";
    }
}

} // namespace

// Buttons are listed right to left by SDL's default order, so the first Windows button stays first.
int PavoShowSdlMessageBox(SDL_Window* parent, const std::string& text, const std::string& caption, UINT type)
{
    static const std::pair<int, const char*> labels[] = {
        {IDOK, "OK"},       {IDCANCEL, "Cancel"},      {IDABORT, "Abort"},
        {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"},      {IDYES, "Yes"},
        {IDNO, "No"},       {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"},
    };
    std::vector<int> ids = ButtonsOf(type);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < ids.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.buttonid = ids[i];
        for (const auto& l : labels) {
            if (l.first == ids[i])
                b.text = l.second;
        }
        // MB_DEFBUTTONn sits in bits 8-9, e.g. MB_YESNO|MB_DEFBUTTON2 gives index 1, so Return
        // picks No; an index past the last button falls back to the first.
        size_t defaultIndex = ((type >> 8) & 0x3) < ids.size() ? ((type >> 8) & 0x3) : 0;
        if (i == defaultIndex)
            b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape maps to Cancel, or to the only button of a one-button box.
        if (ids[i] == IDCANCEL || (ids.size() == 1))
            b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(b);
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // Only error and warning icons change the SDL kind; every other icon shows as information.
    UINT icon = type & MB_ICONMASK;
    if (icon == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = parent;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = 0;
    if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen <= 0)
        return 0; // could not show it (or closed without a button): answered as headless
    return chosen;
}

namespace {

// Unknown or unset PAVO_BOX_ANSWER leaves id at 0, which no box has and which has no counterpart,
// so the first button is returned.
int HeadlessAnswer(UINT type)
{
    std::vector<int> buttons = ButtonsOf(type);
    const char* wanted = std::getenv("PAVO_BOX_ANSWER");
    int id = 0;
    if (wanted) {
        if (std::strcmp(wanted, "ok") == 0)
            id = IDOK;
        else if (std::strcmp(wanted, "cancel") == 0)
            id = IDCANCEL;
        else if (std::strcmp(wanted, "yes") == 0)
            id = IDYES;
        else if (std::strcmp(wanted, "no") == 0)
            id = IDNO;
    }
    auto has = [&](int b) { return std::find(buttons.begin(), buttons.end(), b) != buttons.end(); };
    if (has(id))
        return id;
    // A box without the asked-for button gets the one that means the same: a refusal stays a
    // refusal (No <-> Cancel), an acceptance an acceptance (OK <-> Yes).
    int counterpart = id == IDOK       ? IDYES
                      : id == IDYES    ? IDOK
                      : id == IDNO     ? IDCANCEL
                      : id == IDCANCEL ? IDNO
                                       : 0;
    // E.g. "yes" on MB_OKCANCEL finds no Yes, so its counterpart OK is returned; "no" on
    // MB_OKCANCEL gives Cancel.
    if (counterpart && has(counterpart))
        return counterpart;
    return buttons.front();
}

// Escapes quotes and backslashes so the trace stays readable, e.g. a"b becomes "a\"b".
std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    int answer = 0;
    if (!PavoIsHeadless()) {
        // Copied under the lock and called outside it, so a slow box does not block
        // PavoSetMessageBoxPresenter.
        PavoMessageBoxPresenter presenter;
        {
            std::lock_guard<std::mutex> lock(g_presenterMutex);
            presenter = g_presenter;
        }
        answer = presenter ? presenter(owner, text, caption, type)
                           : PavoShowSdlMessageBox(nullptr, text, caption, type);
    }
    // A presenter or SDL box that returns 0 is treated like a headless run.
    bool shown = answer != 0;
    if (!shown) {
        answer = HeadlessAnswer(type);
        std::fprintf(stderr, "[message box] %s: %s -> %s\n", caption.c_str(), text.c_str(),
                     AnswerName(answer));
        std::fflush(stderr);
    }
    PavoTrace("message box caption=" + Quoted(caption) + " text=" + Quoted(text) +
              " answer=" + AnswerName(answer));
    return answer;
}

} // namespace

// PAVO_HEADLESS=1 forces headless; otherwise headless means neither DISPLAY nor WAYLAND_DISPLAY is
// set to a non-empty value.
bool PavoIsHeadless()
{
    const char* headless = std::getenv("PAVO_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

void PavoSetMessageBoxPresenter(PavoMessageBoxPresenter presenter)
{
    std::lock_guard<std::mutex> lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // A null caption is shown as "Error", as documented.
    return ShowBox(owner, Pavo::Platform::AnsiToUtf8(text ? text : ""),
                   caption ? Pavo::Platform::AnsiToUtf8(caption) : "Error", type);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // A null text shows as empty and a null caption as "Error", as in MessageBoxA.
    return ShowBox(owner, Pavo::Platform::WideToUtf8(text ? text : L""),
                   caption ? Pavo::Platform::WideToUtf8(caption) : "Error", type);
}
