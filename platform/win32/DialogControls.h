// The dialog stand-in's inner pieces: a running dialog's state, the control classes (button,
// edit, list box) and the painting of a shown dialog. Internal to the platform layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/WinDialog.h"
#include "platform/win32/WinGdiText.h"

namespace Pavo::Platform::Dialog {

enum class Kind
{
    Button,
    Edit,
    ListBox,
};

struct Item
{
    int mId = 0;
    HWND mWindow = nullptr;
    Kind mKind = Kind::Button;
    DWORD mStyle = 0;
};

struct State
{
    DLGPROC mProc = nullptr;
    bool mEnded = false;
    INT_PTR mResult = 0;
    HFONT mFont = nullptr;
    // Dialog base units of the font: average character width and character height.
    int mBaseX = 6;
    int mBaseY = 13;
    std::vector<Item> mItems;
    bool mShown = false;
    bool mDirty = false;

    void MeasureBaseUnits();
    int PixelsX(int units) const { return units * mBaseX / 4; }
    int PixelsY(int units) const { return units * mBaseY / 8; }
    HWND FirstOfKind(Kind kind) const;
    // The button with BS_DEFPUSHBUTTON, else IDOK.
    int DefaultButtonId() const;
};

inline constexpr const wchar_t* kDialogClass = L"PavoDialog";

// The state of a running dialog, or null.
std::shared_ptr<State> FindState(HWND dialog);
// A control changed: its dialog is painted again after the message.
void MarkDirty(HWND control);

void RegisterClasses();
// The class name of a predefined class atom (0x80 button, 0x81 edit, 0x83 list box), or null.
const wchar_t* ClassOfAtom(WORD atom);
Kind KindOfAtom(WORD atom);
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Draws a shown dialog and its controls into its window (nothing headless).
void Paint(HWND dialog, State& state);

} // namespace Pavo::Platform::Dialog
