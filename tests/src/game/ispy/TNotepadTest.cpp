#include "HogTestSupport.h"

#include "src/game/ispy/TNotepad.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Process.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinRand.h"

#include <functional>
#include <map>
#include <set>

using namespace Pavo;
using HogTest::Recorder;

namespace {

// Every character 10 px wide, lines 20 px high: text widths are exact.
class FixedFont : public Font
{
public:
    FixedFont()
    {
        // Height 20 is the row spacing the layout tests expect; ascent 16 is the baseline offset
        // inside a line.
        mHeight = 20;
        mAscent = 16;
        mLoaded = true;
    }
    Font* Clone() const override { return new FixedFont(*this); }
    int32_t WideTextWidth(const std::wstring& text, float, float, int32_t) override
    {
        // Width is simply the character count times 10, so ccc is 30 and eeeee is 50.
        return static_cast<int32_t>(text.size()) * 10;
    }
    // Measuring and drawing do nothing here: tests on this font check positions, not pixels.
    RectF MeasureWideText(const std::wstring&, float, float, float, float, int32_t, int32_t, int32_t) override
    {
        return RectF();
    }
    void DrawWideText(Graphics*, int32_t, int32_t, const std::wstring&, const Color&, const Rect&, float,
                      float, int32_t, int32_t, int32_t) override
    {
    }
};

class Notepad : public HogTest::HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        mSavedFont = FONT_CORBEL;
        FONT_CORBEL = &mFixed;
    }
    void TearDown() override
    {
        FONT_CORBEL = mSavedFont;
        Process::DestroyAll();
        HogFixture::TearDown();
    }
    // The rows' texts in list order, for comparing whole lists.
    static std::vector<std::wstring> Texts(const TNotepad& notepad)
    {
        std::vector<std::wstring> texts;
        for (const TNotepad::TRecord& row : notepad.mRows)
            texts.push_back(row.mText);
        return texts;
    }
    // Runs the registry's tweens until `done` holds; false when it never does.
    static bool RunTweensUntil(const std::function<bool()>& done)
    {
        // At most 1000 steps of 0.01 s, ten seconds of tween time, before giving up.
        for (int step = 0; step < 1000 && !done(); ++step)
            Process::UpdateAll(0.01f);
        return done();
    }

    FixedFont mFixed;
    Font* mSavedFont = nullptr;
};

} // namespace

TEST_F(Notepad, ReadsItsSettings)
{
    TNotepad notepad;
    EXPECT_EQ(notepad.mColour, 0xff102030u);
    EXPECT_EQ(notepad.mStrikeColour, 0xffc00000u);
    EXPECT_EQ(notepad.mRect, Rect(700, 500, 300, 200));
    // mX and mHeight mirror the rectangle's x and height; '#' (row faded) is the only id the
    // notepad subscribes to.
    EXPECT_EQ(notepad.mX, 700);
    EXPECT_EQ(notepad.mHeight, 200);
    EXPECT_EQ(notepad.mIds, std::vector<int>{'#'});
}

TEST_F(Notepad, RowTexts)
{
    struct Case
    {
        std::wstring name;
        int count;
        std::wstring text;
    };
    // Each case is a name with its |-separated forms, a count and the expected text. Counts 0 and
    // 1 give the plain form. Counts 2, 4 and 6 pick the second, second and third forms with a
    // number word. The last field changes the wording for 2; a name without it reads like x. A
    // name with no forms keeps the bare name after the number.
    const std::vector<Case> cases = {
        {L"key||s|s|m", 0, L"key"},
        {L"key||s|s|m", 1, L"key"},
        {L"key||s|s|m", 3, L"three keys"},
        {L"key||s|s|m", 5, L"five keys"},
        {L"cup|a|b|c|w", 2, L"tW cupb"},
        {L"cup|a|b|c|x", 2, L"tM cupb"},
        {L"cup|a|b|c|o", 2, L"tO cupb"},
        {L"cup|a|b|c|n", 2, L"tN cupb"},
        {L"cup|a|b|c", 2, L"tM cupb"},
        {L"cup|a|b|c|w", 1, L"cupa"},
        {L"cup|a|b|c|w", 4, L"four cupb"},
        {L"cup|a|b|c|w", 6, L"six cupc"},
        {L"lamp", 1, L"lamp"},
        {L"lamp", 3, L"three lamp"},
        {L"lamp", 6, L"six lamp"},
    };
    for (const Case& c : cases) {
        TNotepad::TRecord row(c.name, c.count, 0);
        row.UpdateText();
        EXPECT_EQ(row.mText, c.text) << std::string(c.name.begin(), c.name.end()) << " " << c.count;
    }
}

TEST_F(Notepad, AddRecordJoinsNamesAndRestoresFinishedRows)
{
    TNotepad notepad;
    // Adding a name already listed adds to that row's count: key twice gives one row of 2, shown
    // as tM keys.
    notepad.AddRecord(L"key||s|s|m", 1);
    notepad.AddRecord(L"lamp", 1);
    notepad.AddRecord(L"key||s|s|m", 1);
    ASSERT_EQ(notepad.mRows.size(), 2u);
    EXPECT_EQ(notepad.mRows[0].mCount, 2);
    EXPECT_EQ(notepad.mRows[0].mText, L"tM keys");
    EXPECT_EQ(notepad.mRows[0].mColour, 0xff102030u);
    EXPECT_FALSE(notepad.mRows[0].mStriking);
    EXPECT_TRUE(notepad.mRows[0].mFadingIn);

    // A count of 0 adds a row that is already done: struck, at half alpha and not fading in.
    notepad.AddRecord(L"cup|a|b|c|w", 0);
    const TNotepad::TRecord& done = notepad.mRows[2];
    EXPECT_TRUE(done.mStriking);
    EXPECT_EQ(done.mStrike, 1.0f);
    EXPECT_EQ(done.mAlpha, 0.5f);
    EXPECT_FALSE(done.mFadingIn);
    // Two rows still have objects left, key and lamp, so the list is not done.
    EXPECT_EQ(notepad.CountRemaining(), 2);
    EXPECT_FALSE(notepad.AllDone());
}

TEST_F(Notepad, OnlyTheFirstLinesMinusOneRowsShow)
{
    TNotepad notepad;
    // Of eight rows, only the first five are shown after ActivateRows.
    for (int i = 0; i < 8; ++i)
        notepad.AddRecord(L"row" + std::to_wstring(i), 1);
    notepad.ActivateRows();
    std::vector<bool> visible;
    for (const TNotepad::TRecord& row : notepad.mRows)
        visible.push_back(row.mVisible);
    EXPECT_EQ(visible, (std::vector<bool>{true, true, true, true, true, false, false, false}));
    // A hidden row's objects cannot be found, so it is never done.
    EXPECT_FALSE(notepad.FoundObject(L"row6"));
    EXPECT_EQ(notepad.mRows[6].mCount, 1);

    // Lines 0 or 1 show nothing.
    for (const char* lines : {"0", "1"}) {
        // The ini is rewritten with only these two keys; a line setting of 0 or 1 leaves no row
        // visible.
        WriteGameIni(std::string("[Game]\r\nNotepadLines=") + lines + "\r\nNotepadItemsInCol=3\r\n");
        TNotepad none;
        none.AddRecord(L"a", 1);
        none.ActivateRows();
        EXPECT_FALSE(none.mRows[0].mVisible) << lines;
    }
}

TEST_F(Notepad, FoundObjectCountsDownVisibleRows)
{
    TNotepad notepad;
    notepad.AddRecord(L"key", 1);
    notepad.AddRecord(L"lamp", 2);
    notepad.ActivateRows();
    struct Step
    {
        const wchar_t* text;
        bool result;
        int keys;
        int lamps;
    };
    // Each step is a find, its result and both counts after it. Only the find that takes a row to
    // 0 returns true; a row already done, a partial find and an unknown name all return false.
    const std::vector<Step> steps = {
        {L"key", true, 0, 2},      {L"key", false, 0, 2}, {L"lamp", false, 0, 1},
        {L"nothing", false, 0, 1}, {L"lamp", true, 0, 0}, {L"lamp", false, 0, 0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(notepad.FoundObject(step.text), step.result);
        EXPECT_EQ(notepad.mRows[0].mCount, step.keys);
        EXPECT_EQ(notepad.mRows[1].mCount, step.lamps);
    }
    // A row at 0 shows its plain form.
    EXPECT_EQ(notepad.mRows[1].mText, L"lamp");
    EXPECT_TRUE(notepad.AllDone());
    EXPECT_EQ(notepad.CountRemaining(), 0);
    // An empty list counts as done.
    EXPECT_TRUE(TNotepad().AllDone());
}

TEST_F(Notepad, HintRowsAreVisibleRowsWithObjectsLeft)
{
    TNotepad notepad;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e", L"f", L"g"})
        notepad.AddRecord(name, 1);
    notepad.ActivateRows();
    notepad.FoundObject(L"b");
    // Candidates a, c, d, e: b is done, f and g never show.
    std::set<std::wstring> chosen;
    // Over 200 draws from seed 7, each of the four candidates comes up.
    srand(7);
    for (int i = 0; i < 200; ++i)
        chosen.insert(notepad.ChooseHintRecord()->mName);
    EXPECT_EQ(chosen, (std::set<std::wstring>{L"a", L"c", L"d", L"e"}));

    // With HintNoRandomRecord set, the first candidate in row order is chosen each time: c once a
    // is done.
    WriteGameIni(std::string(HogTest::kDefaultGameIni) + "HintNoRandomRecord=1\r\n");
    notepad.FoundObject(L"a");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(notepad.ChooseHintRecord()->mName, L"c");
    for (const wchar_t* name : {L"c", L"d", L"e"})
        notepad.FoundObject(name);
    // No visible row with objects left means no hint row at all.
    EXPECT_EQ(notepad.ChooseHintRecord(), nullptr);
}

TEST_F(Notepad, LayoutColumnsByWidth)
{
    // The list is 200 wide at x 100 with three rows to a column; the second line value, 30, is the
    // gap from the top to the first row.
    WriteGameIni("[Game]\r\nNotepadPosition=100,40,200,300\r\nNotepadLines=9,30\r\nNotepadItemsInCol=3\r\n");
    TNotepad notepad;
    // Widths 50, 10, 40, 30, 20.
    for (const wchar_t* name : {L"eeeee", L"a", L"dddd", L"ccc", L"bb"})
        notepad.AddRecord(name, 1);
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        srand(seed);
        // Each seed shuffles differently, but rows are grouped by width, so the three narrow rows
        // share a column and the two wide ones the other.
        notepad.Layout();
        std::map<int, std::set<std::wstring>> columns;
        std::map<int, std::set<int>> rowsAt;
        for (const TNotepad::TRecord& row : notepad.mRows) {
            columns[row.mX].insert(row.mName);
            rowsAt[row.mX].insert(row.mY);
            // A column is as wide as its widest row: 30 for a, bb, ccc and 50 for dddd, eeeee.
            EXPECT_EQ(row.mColumnWidth, row.mName.size() <= 3 ? 30 : 50);
        }
        // The narrow column {10, 20, 30} is 30 wide, the other {40, 50} 50; gap (200 - 80) / 1.
        const std::set<std::wstring> narrow = {L"a", L"bb", L"ccc"};
        const std::set<std::wstring> wide = {L"dddd", L"eeeee"};
        ASSERT_EQ(columns.size(), 2u);
        // Either column may come first; the second starts after the first's width plus the 120 px
        // gap.
        const bool narrowFirst = columns.count(100) && columns[100] == narrow;
        if (narrowFirst) {
            EXPECT_EQ(columns[100 + 30 + 120], wide);
        } else {
            EXPECT_EQ(columns[100], wide);
            EXPECT_EQ(columns[100 + 50 + 120], narrow);
        }
        // Rows stack from 30 below the top, one line apart.
        for (auto& [x, ys] : rowsAt) {
            // The first row sits at the top, 40, plus the offset, 30; each next one is 20 lower.
            int expected = 40 + 30;
            for (int y : ys) {
                EXPECT_EQ(y, expected);
                expected += 20;
            }
        }
    }
}

TEST_F(Notepad, LayoutShufflesWithTheRuntimeGenerator)
{
    WriteGameIni("[Game]\r\nNotepadPosition=0,0,100,300\r\nNotepadLines=9,0\r\nNotepadItemsInCol=4\r\n");
    TNotepad notepad;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"})
        notepad.AddRecord(name, 1);
    // One column of four: rand() % 2, % 3, % 4 swap rows 1, 2, 3 in turn, then one column stays.
    std::set<std::vector<int>> orders;
    for (unsigned seed = 1; seed < 60; ++seed) {
        srand(seed);
        // Replays the shuffle Layout is expected to make: each of rows 1 to 3 swaps with a random
        // earlier or same slot.
        const int r1 = rand() % 2, r2 = rand() % 3, r3 = rand() % 4;
        std::vector<int> order = {0, 1, 2, 3};
        std::swap(order[1], order[r1]);
        std::swap(order[2], order[r2]);
        std::swap(order[3], order[r3]);
        // Reseeding with the same value makes Layout draw the same numbers as the replay above.
        srand(seed);
        notepad.Layout();
        for (size_t slot = 0; slot < 4; ++slot)
            EXPECT_EQ(notepad.mRows[order[slot]].mY, static_cast<int>(slot) * 20) << seed;
        orders.insert(order);
    }
    // More than ten distinct orders over 59 seeds shows the order really varies with the seed.
    EXPECT_GT(orders.size(), 10u);
}

TEST_F(Notepad, LayoutWithoutAColumnSizeUsesOneColumn)
{
    WriteGameIni("[Game]\r\nNotepadPosition=10,20,300,300\r\nNotepadLines=9,0\r\nNotepadItemsInCol=0\r\n");
    // A column size of 0 is logged once, as soon as the ini is written.
    EXPECT_EQ(LogCount("NotepadItemsInCol is 0"), 1);
    TNotepad notepad;
    for (const wchar_t* name : {L"a", L"bbb", L"cc", L"dddd", L"e"})
        notepad.AddRecord(name, 1);
    notepad.Layout();
    std::set<int> ys;
    for (const TNotepad::TRecord& row : notepad.mRows) {
        EXPECT_EQ(row.mX, 10);
        // All rows share one column as wide as the widest name, dddd at 40, stacked 20 apart from
        // y 20 with no top offset.
        EXPECT_EQ(row.mColumnWidth, 40);
        ys.insert(row.mY);
    }
    EXPECT_EQ(ys, (std::set<int>{20, 40, 60, 80, 100}));
}

TEST_F(Notepad, MoreRowsThanShownAreLoggedAtLayout)
{
    TNotepad notepad;
    for (int i = 0; i < 5; ++i)
        notepad.AddRecord(L"row" + std::to_wstring(i), 1);
    notepad.Layout();
    // Five rows fit, so nothing is logged; a sixth is more than can show and is logged at the next
    // Layout.
    EXPECT_EQ(LogCount("can never be found"), 0);
    notepad.AddRecord(L"row5", 1);
    notepad.Layout();
    EXPECT_EQ(LogCount("find list has 6 rows"), 1);
}

TEST_F(Notepad, SavedRowsComeBack)
{
    TNotepad notepad;
    notepad.AddRecord(L"key||s|s|m", 2);
    notepad.AddRecord(L"\x043b\x0430\x043c\x043f\x0430", 1);
    notepad.AddRecord(L"cup|a|b|c|w", 1);
    notepad.ActivateRows();
    // The cup is found, so its row is saved with a count of 0.
    notepad.FoundObject(L"cup|a|b|c|w");
    notepad.SaveState("lvl_pic");
    // Each row is saved as its encoded name, a slash and its count, with rows joined by commas in
    // list order.
    EXPECT_EQ(Profiles::Instance()->GetString("lvl_pic", "Notepad"),
              "006b00650079007c007c0073007c0073007c006d/2,043b0430043c043f0430/1,"
              "006300750070007c0061007c0062007c0063007c0077/0");
    ReloadProfile();

    TNotepad loaded;
    loaded.LoadState("lvl_pic");
    ASSERT_EQ(loaded.mRows.size(), 3u);
    // Loaded rows rebuild their text from name and count, come back visible, and a row at 0 comes
    // back struck at half alpha.
    EXPECT_EQ(Texts(loaded),
              (std::vector<std::wstring>{L"tM keys", L"\x043b\x0430\x043c\x043f\x0430", L"cupa"}));
    EXPECT_EQ(loaded.mRows[0].mCount, 2);
    EXPECT_TRUE(loaded.mRows[0].mVisible);
    EXPECT_TRUE(loaded.mRows[2].mStriking);
    EXPECT_EQ(loaded.mRows[2].mAlpha, 0.5f);
    EXPECT_EQ(loaded.CountRemaining(), 2);
}

TEST_F(Notepad, DamagedSavedCounts)
{
    struct Case
    {
        std::string saved;
        int count;
    };
    // Leading spaces and a plus sign are accepted; negatives, a blank, a missing count and letters
    // give 0; digits before letters are kept; a value past int range becomes INT_MAX.
    const std::vector<Case> cases = {
        {"006b/3", 3},  {"006b/ 4", 4},  {"006b/+2", 2},
        {"006b/-3", 0}, {"006b/", 0},    {"006b", 0},
        {"006b/x", 0},  {"006b/7up", 7}, {"006b/99999999999", 2147483647},
    };
    for (const Case& c : cases) {
        Profiles::Instance()->SetValue("lvl_pic", "Notepad", c.saved);
        TNotepad notepad;
        notepad.LoadState("lvl_pic");
        ASSERT_EQ(notepad.mRows.size(), 1u) << c.saved;
        EXPECT_EQ(notepad.mRows[0].mName, L"k") << c.saved;
        EXPECT_EQ(notepad.mRows[0].mCount, c.count) << c.saved;
    }
}

TEST_F(Notepad, StruckRowsFadeThenTellTheList)
{
    TNotepad notepad;
    Recorder faded({'#'});
    notepad.AddRecord(L"key", 1);
    notepad.AddRecord(L"lamp", 1);
    notepad.ActivateRows();
    notepad.FoundObject(L"key");
    MemoryImage screen;
    screen.CreateBlank(1024, 768);
    Graphics g(&screen);
    // Drawing after the find starts the struck row's tweens and ends its fade-in.
    notepad.Draw(g);
    TNotepad::TRecord& row = notepad.mRows[0];
    ASSERT_TRUE(row.mStriking);
    EXPECT_FALSE(row.mFadingIn);
    // The strike runs from 0 to 1, then the alpha from 1 down to 0.5, then '#'.
    ASSERT_TRUE(RunTweensUntil([&] { return row.mStrike > 0.4f; }));
    EXPECT_LT(row.mStrike, 1.0f);
    ASSERT_TRUE(RunTweensUntil([&] { return faded.Count('#') == 1; }));
    EXPECT_EQ(row.mStrike, 1.0f);
    EXPECT_FLOAT_EQ(row.mAlpha, 0.5f);
    // Both tweens finish and leave the process registry empty.
    EXPECT_EQ(Process::CountRegistered(), 0u);
}

TEST_F(Notepad, RowDestroyedWhileItsTweenRuns)
{
    auto notepad = std::make_unique<TNotepad>();
    notepad->AddRecord(L"key", 1);
    notepad->ActivateRows();
    notepad->FoundObject(L"key");
    notepad->mRows[0].StartStrike();
    Process::UpdateAll(0.1f);
    // The notepad and its rows are freed while the strike tween is still running.
    notepad.reset();
    // The tween has lost its listener: it ends without touching the row.
    RunTweensUntil([] { return Process::CountRegistered() == 0; });
    EXPECT_EQ(Process::CountRegistered(), 0u);
}

TEST_F(Notepad, DrawFadesRowsInAndStrikesWithTheTintedLine)
{
    BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    ASSERT_TRUE(font.IsLoaded());
    FONT_CORBEL = &font;
    MemoryImage line;
    // A white line image, so the strike colour tint shows as plain red on screen.
    line.CreateBlank(16, 4);
    std::fill(line.GetPixels(), line.GetPixels() + 16 * 4, 0xFFFFFFFFu);
    line.MarkPixelsChanged();
    Image* savedLine = IMAGE_LINE;
    IMAGE_LINE = &line;

    WidgetManager* manager = mApp->mWidgetManager;
    manager->mWidth = 1024;
    manager->mHeight = 768;
    TNotepad notepad;
    notepad.AddRecord(L"lamp", 1);
    notepad.AddRecord(L"key", 1);
    notepad.ActivateRows();
    notepad.Layout();
    manager->AddChild(&notepad);
    MemoryImage screen;
    screen.CreateBlank(1024, 768);
    manager->mScreenImage = &screen;
    auto draw = [&] {
        std::fill(screen.GetPixels(), screen.GetPixels() + 1024 * 768, 0xFF000000u);
        screen.MarkPixelsChanged();
        manager->InvalidateAll();
        manager->DrawScreen();
    };
    // Each draw raises a fading row's alpha by 0.025, so 40 draws take it to 1; the 62 draws here
    // reach 1 and end the fade.
    draw();
    EXPECT_FLOAT_EQ(notepad.mRows[0].mAlpha, 0.025f);
    draw();
    EXPECT_FLOAT_EQ(notepad.mRows[0].mAlpha, 0.05f);
    for (int i = 0; i < 60; ++i)
        draw();
    EXPECT_EQ(notepad.mRows[0].mAlpha, 1.0f);
    EXPECT_FALSE(notepad.mRows[0].mFadingIn);

    // The header and rows land inside the list's box on the screen.
    auto litIn = [&](const Rect& box) {
        int lit = 0;
        for (int y = std::max(box.mY, 0); y < std::min(box.mY + box.mHeight, 768); ++y)
            for (int x = std::max(box.mX, 0); x < std::min(box.mX + box.mWidth, 1024); ++x)
                lit += screen.GetPixels()[y * 1024 + x] != 0xFF000000u;
        return lit;
    };
    // Something is drawn in the list's area, including above its top for the header, and nothing
    // to its left.
    EXPECT_GT(litIn(Rect(700, 440, 300, 260)), 0);
    EXPECT_EQ(litIn(Rect(0, 0, 700, 768)), 0);

    // "key" is struck: after the strike, the line is drawn in the strike colour across the text.
    notepad.FoundObject(L"key");
    draw();
    ASSERT_TRUE(RunTweensUntil([&] { return notepad.mRows[1].mStrike == 1.0f; }));
    draw();
    const TNotepad::TRecord& key = notepad.mRows[1];
    const int width = font.WideTextWidth(key.mText, 1, 1, 0);
    // The strike line runs from 5 px before the centred text to 5 px after it, and the band starts
    // 15 px above the row's baseline.
    const int lineX = (key.mColumnWidth - width) / 2 + key.mX - 5;
    const int lineY = key.mY - 15;
    int red = 0;
    for (int y = lineY; y < lineY + 20; ++y)
        for (int x = lineX; x < lineX + width + 10; ++x) {
            const uint32_t p = screen.GetPixels()[y * 1024 + x];
            const int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
            // A red pixel is one close to the strike colour 0xffc00000: strong red, little green
            // or blue.
            red += r > 100 && gr < 40 && b < 40;
        }
    // More than half of the 20 px band's pixels must be red.
    EXPECT_GT(red, (width + 10) * 10);

    // Everything found: nothing is drawn.
    notepad.FoundObject(L"lamp");
    draw();
    // With every row found, not even the header is drawn.
    EXPECT_EQ(litIn(Rect(0, 0, 1024, 768)), 0);

    // The notepad is taken out of the manager before it goes out of scope.
    manager->RemoveChild(&notepad);
    manager->mScreenImage = nullptr;
    IMAGE_LINE = savedLine;
}
