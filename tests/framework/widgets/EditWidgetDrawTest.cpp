// The edit field's look and time: the whole field against a reference drawn straight with the same
// system font (text, caret bar, selection band, scrolled text, the default font), the blink in
// updates, and the Tablet PC caret that only a tablet gets.
#include "EditTestSupport.h"

#include "framework/graphics/SysFont.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinGdiText.h"
#include "tests/support/ScopedEnv.h"

#include <array>
#include <memory>

using namespace Pavo;
using namespace EditTest;

namespace {

class EditLooks : public EditFields
{
protected:
    EditLooks() : mFontFile("PAVO_FONT_FILE", PAVO_DEJAVU_SANS) {}

    // The field as it should look: white, the visible text in black clipped to the text area, the
    // band [left, right) of the text area filled black with the text white in it (or, not
    // highlighted, the text drawn once more in black there), the black frame.
    std::vector<uint32_t> Expected(Font& font, const std::wstring& visible, int32_t left, int32_t right,
                                   bool highlighted = true)
    {
        return Expected(font, visible, left, right, highlighted,
                        {Color::White, Color::Black, Color::Black, Color::Black, Color::White});
    }
    // The same with the colour table's five rows: background, frame, text, band, text in the band.
    std::vector<uint32_t> Expected(Font& font, const std::wstring& visible, int32_t left, int32_t right,
                                   bool highlighted, const std::array<Color, 5>& rows)
    {
        MemoryImage reference;
        reference.CreateBlank(W, H);
        Graphics g(&reference);
        g.mColor = Color(0xFF102030u);
        g.FillRectangle(0, 0, W, H);
        g.mTransX = kX;
        g.mTransY = kY;
        g.mColor = rows[0];
        g.FillRectangle(0, 0, kWidth, kHeight);
        g.mFont = &font;
        const int32_t top = (kHeight - font.Height()) / 2;
        const int32_t baseline = top + font.Ascent();
        {
            Graphics text(g);
            text.IntersectClip(4, 0, kWidth - 8, kHeight);
            text.mColor = rows[2];
            text.DrawText(visible, 4, baseline);
        }
        if (right > left) {
            Graphics band(g);
            band.IntersectClip(4 + left, top, right - left, font.Height());
            band.mColor = rows[2];
            if (highlighted) {
                band.mColor = rows[3];
                band.FillRectangle(0, 0, kWidth, kHeight);
                band.mColor = rows[4];
            }
            band.DrawText(visible, 4, baseline);
        }
        g.mColor = rows[1];
        g.OutlineRectangle(0, 0, kWidth - 1, kHeight - 1);
        return ButtonTest::PixelsOf(reference);
    }
    std::vector<uint32_t> Drawn()
    {
        DrawAll();
        return ButtonTest::PixelsOf(mScreen);
    }
    // Counts updates until the caret's phase flips (at most limit).
    int32_t UpdatesUntilFlip(int32_t limit = 200)
    {
        const bool shown = mEdit->mCaretShown;
        for (int32_t i = 1; i <= limit; ++i) {
            mEdit->Update();
            if (mEdit->mCaretShown != shown)
                return i;
        }
        return -1;
    }

    PavoTest::ScopedEnv mFontFile;
};

} // namespace

TEST_F(EditLooks, TextCaretAndSelectionAreWhereTheFieldSaysAgainstTheSystemFont)
{
    SysFont font("Arial Unicode MS", 10, ANSI_CHARSET);
    ASSERT_TRUE(font.IsLoaded());
    mEdit->ChangeFont(&font, nullptr);
    const std::wstring text = L"Play \u0439\u0446";
    Run(L"t:" + text);
    const int32_t w = font.WideTextWidth(text, 1, 1, 0);

    // Focused with the caret shown: a two-pixel bar right after the text.
    ASSERT_TRUE(mEdit->mCaretShown);
    EXPECT_EQ(Drawn(), Expected(font, text, w, w + 2));
    // The other phase of the blink: no bar.
    ASSERT_EQ(UpdatesUntilFlip(), 41);
    EXPECT_EQ(Drawn(), Expected(font, text, w + 2, w + 2));

    // A selection from the cursor back to the anchor: the band covers the selected characters.
    Run(L"left|S-home");
    ASSERT_TRUE(mEdit->mCaretShown); // the cursor moved: the blink restarted
    EXPECT_EQ(Drawn(), Expected(font, text, 0, font.WideTextWidth(L"Play \u0439", 1, 1, 0)));
    Run(L"home|right|S-right|S-right");
    EXPECT_EQ(Drawn(), Expected(font, text, font.WideTextWidth(L"P", 1, 1, 0), font.WideTextWidth(L"Pla", 1, 1, 0)));

    // Unfocused: the band is not painted, unless the owner asks for the selection to show.
    // The caret is not shown, so the band ends two pixels later.
    mManager.FocusWidget(nullptr);
    ASSERT_FALSE(mEdit->mHasFocus);
    const int32_t p = font.WideTextWidth(L"P", 1, 1, 0);
    const int32_t pla = font.WideTextWidth(L"Pla", 1, 1, 0);
    EXPECT_EQ(Drawn(), Expected(font, text, p, pla + 2, false));
    mEdit->mShowSelectionUnfocused = true;
    EXPECT_EQ(Drawn(), Expected(font, text, p, pla + 2));
}

TEST_F(EditLooks, EachRowOfTheColourTablePaintsItsPart)
{
    SysFont font("Arial Unicode MS", 10, ANSI_CHARSET);
    mEdit->ChangeFont(&font, nullptr);
    const std::array<Color, 5> rows = {Color(250, 240, 200), Color(200, 0, 0), Color(0, 90, 0), Color(30, 30, 160),
                                       Color(255, 255, 0)};
    for (int32_t i = 0; i < 5; ++i)
        mEdit->SetColorAt(i, rows[static_cast<size_t>(i)]);
    Run(L"t:Hello|left|S-left|S-left");
    const int32_t he = font.WideTextWidth(L"He", 1, 1, 0);
    const int32_t hell = font.WideTextWidth(L"Hell", 1, 1, 0);
    EXPECT_EQ(Drawn(), Expected(font, L"Hello", he, hell, true, rows));
    mManager.FocusWidget(nullptr);
    EXPECT_EQ(Drawn(), Expected(font, L"Hello", he + 2, hell, false, rows)); // no caret: the band starts 2 later
}

TEST_F(EditLooks, ATransparentBackgroundRedrawsWhatIsBeneathTheField)
{
    auto* beneath = Own(new Widget());
    beneath->SetBounds(0, 0, W, H);
    mManager.LowerChild(beneath);
    DrawAll();
    ASSERT_FALSE(beneath->mDirty);
    mEdit->Invalidate();
    EXPECT_TRUE(mEdit->mDirty);
    EXPECT_FALSE(beneath->mDirty);
    // The name dialog's field shows its dialog through: invalidating it redraws the dialog too.
    mEdit->SetColorAt(EDIT_COLOR_BACKGROUND, Color(255, 255, 255, 0));
    DrawAll();
    ASSERT_FALSE(beneath->mDirty);
    mEdit->Invalidate();
    EXPECT_TRUE(beneath->mDirty);
}

TEST_F(EditLooks, AScrolledFieldDrawsFromItsFirstVisibleCharacter)
{
    SysFont font("Arial Unicode MS", 10, ANSI_CHARSET);
    mEdit->ChangeFont(&font, nullptr);
    std::wstring text;
    for (int i = 0; i < 6; ++i)
        text += L"word\u0439 ";
    Run(L"t:" + text);
    const int32_t first = mEdit->mFirstVisible;
    ASSERT_GT(first, 0);
    const std::wstring visible = text.substr(static_cast<size_t>(first));
    const int32_t c = font.WideTextWidth(text, 1, 1, 0) - font.WideTextWidth(text.substr(0, first), 1, 1, 0);
    // The caret bar is kept inside the text area.
    EXPECT_EQ(Drawn(), Expected(font, visible, c, std::min(c + 2, kWidth - 8)));
    // A selection from the start (scrolled by ten characters at a time on the way back to the end):
    // its band starts at the text area's left edge.
    Run(L"home|S-end");
    ASSERT_EQ(mEdit->mAnchor, 0);
    const int32_t f = mEdit->mFirstVisible;
    ASSERT_GT(f, 0);
    const int32_t end = font.WideTextWidth(text, 1, 1, 0) - font.WideTextWidth(text.substr(0, f), 1, 1, 0);
    EXPECT_EQ(Drawn(), Expected(font, text.substr(static_cast<size_t>(f)), 0, std::min(end, kWidth - 8)));
}

TEST_F(EditLooks, AFieldWithoutAFontDrawsWithTheDefaultSystemFont)
{
    auto* bare = Own(new EditWidget(nullptr));
    bare->SetBounds(kX, kY, kWidth, kHeight);
    bare->mText = L"Name";
    mEdit->SetVisible(false);
    const std::vector<uint32_t> drawn = Drawn();
    ASSERT_NE(bare->mFont, nullptr);
    SysFont font("Arial Unicode MS", 10, ANSI_CHARSET);
    EXPECT_EQ(bare->mFont->Height(), font.Height());
    EXPECT_EQ(drawn, Expected(font, L"Name", 2, 2));
}

TEST_F(EditLooks, TheCaretBlinksEvery41UpdatesWhileFocused)
{
    EXPECT_TRUE(mEdit->mCaretShown);
    EXPECT_EQ(UpdatesUntilFlip(), 41);
    EXPECT_FALSE(mEdit->mCaretShown);
    EXPECT_EQ(UpdatesUntilFlip(), 41);
    // A key that moves the cursor restarts the blink with the caret shown.
    for (int i = 0; i < 30; ++i)
        mEdit->Update();
    Run(L"t:a");
    EXPECT_TRUE(mEdit->mCaretShown);
    EXPECT_EQ(UpdatesUntilFlip(), 41);
    // Without the focus the caret stays hidden.
    mManager.FocusWidget(nullptr);
    EXPECT_FALSE(mEdit->mCaretShown);
    EXPECT_EQ(UpdatesUntilFlip(), -1);
}

TEST_F(EditLooks, ATabletPCGetsASystemCaretKeptInsideTheWindow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"EditCaretWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"EditCaretWindow", L"", WS_POPUP, 0, 0, W, H, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    mHost.SetMainWindow(window);
    mHost.SetWindowSize(W, H);

    // Not a tablet: focus comes and goes without a system caret.
    mManager.FocusWidget(nullptr);
    mManager.FocusWidget(mEdit);
    ASSERT_TRUE(mEdit->mHasFocus);
    EXPECT_EQ(PavoGetCaretState().window, nullptr);

    mHost.SetTabletPC(true);
    struct Case
    {
        int32_t x, y;
        int32_t caretX, caretY;
    } cases[] = {
        {60, 50, 60, 50},                  // inside: the field's screen position
        {3, 0, 10, 10},                    // too near the top left
        {W - 4, H - 2, W - 10, H - 10},    // too near the bottom right
        {-40, H + 30, 10, H - 10},         // outside the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        mManager.FocusWidget(nullptr);
        mEdit->SetBounds(c.x, c.y, kWidth, kHeight);
        mManager.FocusWidget(mEdit);
        PavoCaretState caret = PavoGetCaretState();
        EXPECT_EQ(caret.window, window);
        EXPECT_TRUE(caret.visible);
        EXPECT_EQ(caret.width, 0);
        EXPECT_EQ(caret.height, 0);
        EXPECT_EQ(caret.position.x, c.caretX);
        EXPECT_EQ(caret.position.y, c.caretY);
    }
    // Each update follows the field.
    mEdit->SetBounds(70, 40, kWidth, kHeight);
    mEdit->Update();
    EXPECT_EQ(PavoGetCaretState().position.x, 70);
    EXPECT_EQ(PavoGetCaretState().position.y, 40);
    // Losing the focus hides and destroys it.
    mManager.FocusWidget(nullptr);
    EXPECT_EQ(PavoGetCaretState().window, nullptr);
    DestroyWindow(window);
}
