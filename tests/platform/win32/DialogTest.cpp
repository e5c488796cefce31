// Template dialogs run headless: the template read into controls, the item calls, the list box's
// messages, and the answers PAVO_DIALOG_ANSWER gives, with their trace lines.
#include "platform/win32/Win32.h"
#include "platform/win32/WinDialog.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Writes DLGTEMPLATE words the way a program builds one in memory.
struct Words
{
    // The buffer is 4-byte aligned, so the item offsets that Item rounds to even word indexes are
    // also 4-byte aligned in memory. pos is the index of the next free word.
    alignas(4) std::array<WORD, 512> w{};
    size_t pos = 0;
    void Word(WORD v) { w[pos++] = v; }
    // The low word is written first, giving the little-endian layout the template reader expects.
    void Dword(DWORD v)
    {
        Word(static_cast<WORD>(v));
        Word(static_cast<WORD>(v >> 16));
    }
    // Each char is zero-extended through uint8_t into one WORD, so only single-byte text comes out
    // right, and a 0 word ends the string.
    void Text(const char* t)
    {
        for (; *t; ++t)
            Word(static_cast<uint8_t>(*t));
        Word(0);
    }
    // pos += pos & 1 rounds an odd index up to even, for example 23 to 24. After that come the
    // style, an extended style of 0, x, y, cx and cy, and the id. The 0xFFFF word marks the
    // following word as a class atom instead of a name. The text follows, then a final 0 for no
    // creation data.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char* text)
    {
        pos += pos & 1;
        Dword(style);
        Dword(0);
        for (short v : {x, y, cx, cy})
            Word(static_cast<WORD>(v));
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
    }
};

Words EditTemplate()
{
    Words t;
    // The header holds the style, an extended style of 0, the item count (3, which must match the
    // Item calls below), the rectangle, 0 for the menu, 0 for the class and the caption. The point
    // size and font name follow it.
    t.Dword(0x80C800C0);
    t.Dword(0);
    t.Word(3);
    for (short v : {10, 10, 200, 50})
        t.Word(static_cast<WORD>(v));
    t.Word(0);
    t.Word(0);
    t.Text("Edit Test");
    t.Word(8);
    t.Text("Tahoma");
    // Item 100 is the text control that EditProc reads, and ids 1 and 2 are the IDOK and IDCANCEL
    // items it reacts to.
    t.Item(0x50000000, 5, 5, 190, 15, 100, 0x0081, "start");
    t.Item(0x50000001, 30, 25, 60, 15, 1, 0x0080, "Ok");
    t.Item(0x50000000, 100, 25, 60, 15, 2, 0x0080, "Cancel");
    return t;
}

Words ListTemplate()
{
    Words t;
    t.Dword(0x80C800C0);
    t.Dword(0);
    // A single item, id 100, is the control ListProc looks up.
    t.Word(1);
    for (short v : {10, 10, 200, 200})
        t.Word(static_cast<WORD>(v));
    t.Word(0);
    t.Word(0);
    t.Text("List Test");
    t.Word(8);
    t.Text("Tahoma");
    t.Item(0x50300001, 5, 5, 190, 195, 100, 0x0083, "");
    return t;
}

// Holds what the dialog procedures observed, so the tests can check it after
// DialogBoxIndirectParamA returns. Each test resets it first.
struct Seen
{
    LPARAM initParam = 0;
    std::string initialText;
    std::vector<WPARAM> commands;
    std::string okText;
    LRESULT listData = 0;
    int listCount = 0;
    RECT listRect{};
    int extent = 0;
    bool ignoreCancel = false;
};
Seen g_seen;

// On WM_INITDIALOG it stores the init parameter and the text from the template. On IDOK it reads
// the control again, after the answer was typed in, and ends the dialog with 7, the result the
// test expects.
INT_PTR EditProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_seen.initParam = lParam;
        char text[64] = {};
        GetDlgItemTextA(dialog, 100, text, sizeof text);
        g_seen.initialText = text;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        g_seen.commands.push_back(wParam);
        if (LOWORD(wParam) == IDOK) {
            char text[64] = {};
            GetDlgItemTextA(dialog, 100, text, sizeof text);
            g_seen.okText = text;
            EndDialog(dialog, 7);
        } else if (LOWORD(wParam) == IDCANCEL && !g_seen.ignoreCancel) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
}

INT_PTR ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    HWND list = GetDlgItem(dialog, 100);
    if (message == WM_INITDIALOG) {
        RECT client{};
        GetClientRect(dialog, &client);
        // The list is resized to the dialog's client area less 10-pixel margins, and listRect then
        // records a size over 100 in each direction.
        MoveWindow(list, 10, 10, client.right - 20, client.bottom - 20, TRUE);
        for (int i = 0; i < 3; ++i) {
            std::string text = "item " + std::to_string(i);
            // LB_ADDSTRING returns the new index, and each item gets data 1000 + i, so index 2
            // holds 1002.
            LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), 1000 + i);
        }
        SendMessageA(list, LB_SETHORIZONTALEXTENT, 321, 0);
        GetClientRect(list, &g_seen.listRect);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        g_seen.commands.push_back(wParam);
        // A double click reads the selection's data, the count and the horizontal extent before
        // ending with IDOK.
        if (HIWORD(wParam) == LBN_DBLCLK) {
            LRESULT selected = SendDlgItemMessageA(dialog, 100, LB_GETCURSEL, 0, 0);
            g_seen.listData = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
            g_seen.listCount = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            g_seen.extent = static_cast<int>(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0));
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
}

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen = Seen{};
        // The trace file name includes the process id, so separate test processes do not share a
        // file. It is removed before and after each test.
        mTrace = (std::filesystem::temp_directory_path() / ("pavo-dialog-trace-" + std::to_string(getpid()))).string();
        std::filesystem::remove(mTrace);
    }
    void TearDown() override { std::filesystem::remove(mTrace); }
    std::string Trace()
    {
        std::ifstream in(mTrace);
        // Returns an empty string when no trace was written.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string mTrace;
};

TEST_F(DialogTest, EditTextPressesTheDefaultButton)
{
    PavoTest::ScopedEnv trace("PAVO_TRACE", mTrace.c_str());
    // The answer is typed into the text control and the default button pressed. This sends one
    // BN_CLICKED for IDOK and adds a trace line with the caption, the answer and the result.
    PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", "2:15");
    Words t = EditTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.w.data()), nullptr, &EditProc,
                                      1234),
              7);
    EXPECT_EQ(g_seen.initParam, 1234);
    EXPECT_EQ(g_seen.initialText, "start");
    EXPECT_EQ(g_seen.okText, "2:15");
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_NE(Trace().find("dialog caption=\"Edit Test\" answer=\"2:15\" result=7"), std::string::npos) << Trace();
}

TEST_F(DialogTest, CancelAndUnsetCancel)
{
    // Both the value "cancel" and an unset variable, where nullptr clears it, end with IDCANCEL
    // before IDOK is ever reached.
    for (const char* value : {"cancel", static_cast<const char*>(nullptr)}) {
        g_seen = Seen{};
        PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", value);
        Words t = EditTemplate();
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.w.data()), nullptr,
                                          &EditProc, 0),
                  IDCANCEL);
        EXPECT_TRUE(g_seen.okText.empty());
    }
    // A dialog that ignores Cancel still ends when run headless.
    g_seen = Seen{};
    g_seen.ignoreCancel = true;
    Words t = EditTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.w.data()), nullptr, &EditProc, 0),
              IDCANCEL);
}

TEST_F(DialogTest, ListIndexIsDoubleClicked)
{
    // The answer "2" double-clicks index 2, whose data is 1002.
    PavoTest::ScopedEnv answer("PAVO_DIALOG_ANSWER", "2");
    Words t = ListTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.w.data()), nullptr, &ListProc, 0),
              IDOK);
    EXPECT_EQ(g_seen.listData, 1002);
    EXPECT_EQ(g_seen.listCount, 3);
    EXPECT_EQ(g_seen.extent, 321);
    EXPECT_GT(g_seen.listRect.right, 100);
    EXPECT_GT(g_seen.listRect.bottom, 100);
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], MAKEWPARAM(100, LBN_DBLCLK));

    // "3" is beyond the three items, and "-1" and "x" are not valid indexes; each ends with
    // IDCANCEL.
    for (const char* bad : {"3", "-1", "x"}) {
        g_seen = Seen{};
        PavoTest::ScopedEnv other("PAVO_DIALOG_ANSWER", bad);
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.w.data()), nullptr,
                                          &ListProc, 0),
                  IDCANCEL)
            << bad;
    }
}

TEST_F(DialogTest, UnreadableTemplatesGiveMinusOne)
{
    Words t = EditTemplate();
    // An item of a class the stand-in does not have (0x0082, static).
    Words unknown = t;
    // Finds the first 0xFFFF followed by 0x0080, which is the Ok item's class atom, and swaps in
    // 0x0082. The dialog then fails with -1.
    for (size_t i = 0; i + 1 < unknown.w.size(); ++i) {
        if (unknown.w[i] == 0xFFFF && unknown.w[i + 1] == 0x0080) {
            unknown.w[i + 1] = 0x0082;
            break;
        }
    }
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(unknown.w.data()), nullptr,
                                      &EditProc, 0),
              -1);
    // A null template also gives -1, and item lookup and EndDialog on a null dialog both fail.
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, nullptr, nullptr, &EditProc, 0), -1);
    EXPECT_EQ(GetDlgItem(nullptr, 100), nullptr);
    EXPECT_FALSE(EndDialog(nullptr, 1));
}

} // namespace
