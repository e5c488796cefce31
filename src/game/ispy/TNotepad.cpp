/*
 * Builds and draws the board's find list. Each row holds an object name with its inflection forms,
 * how many objects are still to find and its animation state. LoadState rebuilds the rows from the
 * profile, trims them to the shown count, makes the shown rows visible and activates their objects
 * in the picture, then lays them out. FoundObject counts finds down. Draw starts the
 * strike-through of a finished row; the strike's end starts a fade, and the fade's end posts
 * kMsgRowFaded, which the list subscribes to. The profile keeps each row as a hex name with a
 * count, so a restored finished row draws already struck and faded.
 */
#include "src/game/ispy/TNotepad.h"

#include "framework/base/StrUtil.h"
#include "framework/base/StringTokenizer.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/FloatTrLine.h"
#include "platform/win32/WinRand.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/game/ispy/HogGameIni.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Pavo {

const char* const TNotepad::kStateKey = "Notepad";

namespace {

constexpr int kStrikeChannel = 1;
constexpr int kFadeChannel = 0;
constexpr float kTweenSeconds = 0.5f;
constexpr float kFadeInStep = 0.025f;

struct NotepadSettings
{
    // Rows shown: the first (lines - 1).
    int lines = 0;
    // Offset of the first row below the top of the list.
    int firstRowOffset = 0;
    int itemsInColumn = 0;
    bool hintNoRandom = false;
};

NotepadSettings ReadSettings()
{
    NotepadSettings settings;
    // Two values are read under one key: the row limit and the vertical offset of the first row.
    settings.lines = HogGameIniInt("NotepadLines", 0, 0);
    settings.firstRowOffset = HogGameIniInt("NotepadLines", 1, 0);
    settings.itemsInColumn = HogGameIniInt("NotepadItemsInCol", 0, 0);
    settings.hintNoRandom = HogGameIniInt("HintNoRandomRecord", 0, 0) != 0;
    // A value of zero or less is logged, and Layout then puts every row into a single column.
    if (settings.itemsInColumn <= 0)
        PLOG_ERROR("[Game] NotepadItemsInCol is %d: the find list gets one column (\"%s\")",
                   settings.itemsInColumn, GameIni().mPath.c_str());
    return settings;
}

// Read once per run.
NotepadSettings& Settings()
{
    static NotepadSettings settings = ReadSettings();
    return settings;
}

// Splits at '|' into exactly five parts; missing parts are empty, a sixth and later are dropped.
void SplitForms(const std::wstring& text, std::wstring (&parts)[5])
{
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        // Once a part had no '|' after it, start sits one past the end, which clears every
        // remaining part. For example, "a|b" gives "a", "b", "", "", "".
        if (start > text.size()) {
            parts[i].clear();
            continue;
        }
        const size_t bar = text.find(L'|', start);
        parts[i] = text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        start = bar == std::wstring::npos ? text.size() + 1 : bar + 1;
    }
}

// Leading blanks, an optional sign, then digits; 0 without digits. Saturates.
int ParseCount(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int TextWidth(Font* font, const std::wstring& text)
{
    return font ? font->WideTextWidth(text, 1.0f, 1.0f, 0) : 0;
}

// For k = 1 .. size - 1, swap k with rand() % (k + 1).
template <class T> void Shuffle(std::vector<T>& list)
{
    // Element k trades places with one of positions 0..k, so each element can end anywhere at or
    // before its index.
    for (size_t k = 1; k < list.size(); ++k)
        std::swap(list[k], list[static_cast<size_t>(rand()) % (k + 1)]);
}

} // namespace

void TNotepad::ReloadSettings()
{
    Settings() = ReadSettings();
}

// ---- TRecord ----

TNotepad::TRecord::TRecord(const std::wstring& name, int count, uint32_t colour)
    : mName(name), mCount(count), mColour(colour)
{
}

void TNotepad::TRecord::UpdateText()
{
    std::wstring forms[5];
    // Name forms by position: stem, ending for one, ending for two to four, ending for five or
    // more, and gender. The numeral text for the count splits the same way: base, then the ending
    // for the default, "w", "o" and "n" genders.
    SplitForms(mName, forms);
    const std::wstring& stem = forms[0];
    const std::wstring& gender = forms[4];
    std::wstring numeralText;
    GetLangString(numeralText, "Keys", FormatString("Num_%d", mCount));
    std::wstring numeral[5];
    SplitForms(numeralText, numeral);
    std::wstring lead = numeral[0];
    if (gender == L"w")
        lead += numeral[2];
    else if (gender == L"o")
        lead += numeral[3];
    else if (gender == L"n")
        lead += numeral[4];
    else
        lead += numeral[1];
    // A count of 0 or 1 shows only the singular form with no numeral. For a count of 3 with gender
    // "w", the text is numeral base plus numeral[2], a space, then stem plus forms[2].
    if (mCount <= 1)
        mText = stem + forms[1];
    else if (mCount <= 4)
        mText = lead + L" " + stem + forms[2];
    else
        mText = lead + L" " + stem + forms[3];
}

void TNotepad::TRecord::StartStrike()
{
    mStriking = true;
    mFadingIn = false;
    // Runs 0 to 1 over half a second on the strike channel. Clearing mFadingIn stops Draw from
    // still raising the alpha while the strike runs.
    auto* tween = new FloatTrLine(0.0f, 1.0f, kTweenSeconds, kStrikeChannel);
    tween->AddListener(this);
    RegisterProcess(tween);
}

void TNotepad::TRecord::StartFade()
{
    auto* tween = new FloatTrLine(1.0f, 0.0f, kTweenSeconds, kFadeChannel);
    tween->AddListener(this);
    RegisterProcess(tween);
}

void TNotepad::TRecord::OnTransformValue(FloatTransformer*, float value, int id)
{
    if (id != kFadeChannel)
        mStrike = value;
    else
        mAlpha = value * 0.5f + 0.5f;
}

void TNotepad::TRecord::OnTransformFinished(FloatTransformer*, int id)
{
    if (id != kFadeChannel) {
        mStrike = 1.0f;
        // The strike and the fade run in sequence: the fade starts only when the strike has
        // finished.
        StartFade();
    } else {
        // This goes to every subscriber of the id on the bus, which includes the list, whose
        // OnMessage reruns ActivateRows.
        Post(kMsgRowFaded);
    }
}

// ---- TNotepad ----

TNotepad::TNotepad()
{
    mColour = HogGameIniHex("Notepad", 0);
    mStrikeColour = HogGameIniHex("", 0);
    mRect = HogGameIniRect("NotepadPosition", Rect(0, 0, 0, 0));
    SetBoundsRect(mRect);
    Subscribe(kMsgRowFaded);
}

TNotepad::~TNotepad() = default;

void TNotepad::ClearRows()
{
    // Each row detaches from its running tweens as it goes.
    mRows.clear();
}

void TNotepad::AddRecord(const std::wstring& name, int count)
{
    TRecord* row = nullptr;
    for (TRecord& existing : mRows)
        if (existing.mName == name) {
            row = &existing;
            break;
        }
    if (row) {
        // A repeated name merges into its row instead of adding a second one, and the row's text
        // is rebuilt for the summed count.
        row->mCount += count;
    } else {
        row = &mRows.emplace_back(name, count, mColour);
    }
    row->UpdateText();
    // These are the values the strike and fade tweens end with, so a restored finished row looks
    // the same as one finished during play.
    if (count == 0) {
        // A restored row already completed: no animation.
        row->mStriking = true;
        row->mStrike = 1.0f;
        row->mAlpha = 0.5f;
        row->mFadingIn = false;
    }
}

void TNotepad::Layout()
{
    const NotepadSettings& settings = Settings();
    if (!mRows.empty() && static_cast<int>(mRows.size()) > settings.lines - 1)
        PLOG_ERROR(
            "find list has %d rows, [Game] NotepadLines shows %d: the rest can never be found (\"%s\")",
            static_cast<int>(mRows.size()), std::max(settings.lines - 1, 0), GameIni().mPath.c_str());
    Font* font = FONT_CORBEL;
    std::vector<int> widths;
    std::vector<TRecord*> order;
    for (TRecord& row : mRows) {
        order.push_back(&row);
        widths.push_back(TextWidth(font, row.mText));
    }
    std::vector<size_t> byWidth(order.size());
    for (size_t i = 0; i < byWidth.size(); ++i)
        byWidth[i] = i;
    // The stable sort orders rows by ascending text width, with equal widths keeping list order.
    // Consecutive runs of itemsInColumn rows then form the columns, so each column holds rows of
    // similar width.
    std::stable_sort(byWidth.begin(), byWidth.end(),
                     [&](size_t a, size_t b) { return widths[a] < widths[b]; });

    const size_t perColumn = settings.itemsInColumn > 0 ? static_cast<size_t>(settings.itemsInColumn)
                                                        : std::max<size_t>(byWidth.size(), 1);
    struct Column
    {
        std::vector<TRecord*> rows;
        int width = 0;
    };
    std::vector<Column> columns;
    for (size_t i = 0; i < byWidth.size(); ++i) {
        if (i % perColumn == 0)
            columns.emplace_back();
        columns.back().rows.push_back(order[byWidth[i]]);
        columns.back().width = std::max(columns.back().width, widths[byWidth[i]]);
    }
    int gap = 0;
    if (columns.size() > 1) {
        long long sum = 0;
        for (const Column& column : columns)
            sum += column.width;
        // The gap spreads the columns so the first starts at the left edge and the last ends at
        // the right edge. With a width of 600 and column widths 100, 150 and 200, the gap is (600
        // - 450) / 2 = 75.
        gap = static_cast<int>((mRect.mWidth - sum) / static_cast<long long>(columns.size() - 1));
    }
    // Shuffling happens after the grouping, so the columns keep their rows but both the row order
    // and the column order vary.
    for (Column& column : columns)
        Shuffle(column.rows);
    Shuffle(columns);

    const int lineHeight = font ? font->Height() : 0;
    int x = mRect.mX;
    for (const Column& column : columns) {
        int y = mRect.mY + settings.firstRowOffset;
        for (TRecord* row : column.rows) {
            row->mX = x;
            row->mY = y;
            row->mColumnWidth = column.width;
            y += lineHeight;
        }
        x += column.width + gap;
    }
}

void TNotepad::ActivateRows()
{
    const int lines = Settings().lines;
    int k = 1;
    for (TRecord& row : mRows) {
        // With k starting at 1, only the first (lines - 1) rows in list order become visible. With
        // NotepadLines 8, that is seven rows.
        if (k < lines) {
            row.mVisible = true;
            if (mPicture)
                mPicture->ActivateElements(row.mName);
        }
        ++k;
    }
}

int TNotepad::ShownRows()
{
    return std::max(Settings().lines - 1, 0);
}

void TNotepad::OnMessage(int id, TMessenger*, TMessageData*)
{
    if (id == kMsgRowFaded)
        ActivateRows();
}

bool TNotepad::FoundObject(const std::wstring& text)
{
    for (TRecord& row : mRows) {
        if (row.mName != text)
            continue;
        // A hidden or finished row refuses the find. The result is true only for the find that
        // brings the count to zero: with a count of 2, the first find returns false and the second
        // returns true.
        if (row.mCount <= 0 || !row.mVisible)
            return false;
        --row.mCount;
        row.UpdateText();
        return row.mCount <= 0;
    }
    return false;
}

bool TNotepad::AllDone() const
{
    return CountRemaining() == 0;
}

int TNotepad::CountRemaining() const
{
    int remaining = 0;
    for (const TRecord& row : mRows)
        if (row.mCount != 0)
            ++remaining;
    return remaining;
}

TNotepad::TRecord* TNotepad::ChooseHintRecord()
{
    std::vector<TRecord*> candidates;
    for (TRecord& row : mRows)
        if (row.mCount != 0 && row.mVisible)
            candidates.push_back(&row);
    if (candidates.empty())
        return nullptr;
    // HintNoRandomRecord picks the first candidate in list order; otherwise rand() chooses among
    // them.
    if (Settings().hintNoRandom)
        return candidates.front();
    return candidates[static_cast<size_t>(rand()) % candidates.size()];
}

void TNotepad::SaveState(const std::string& section)
{
    std::string value;
    for (const TRecord& row : mRows) {
        if (!value.empty())
            value += ',';
        // The name is written as hex, so the commas and slashes that separate entries do not
        // appear inside the name.
        value += WStringToHex(row.mName) + "/" + FormatString("%d", row.mCount);
    }
    Profiles::Instance()->SetValue(section, kStateKey, value);
}

int TNotepad::CountFindable(const std::wstring& name) const
{
    int findable = 0;
    if (mPicture)
        for (const TPaintElement* element : mPicture->mDrawn)
            if (element->mDisplayName == name && element->CanBeHit())
                ++findable;
    return findable;
}

void TNotepad::LoadState(const std::string& section)
{
    ClearRows();
    StringTokenizer items(Profiles::Instance()->GetString(section, kStateKey));
    for (std::string item; items.NextToken(item);) {
        const size_t slash = item.find('/');
        const std::wstring name = HexToWString(item.substr(0, slash));
        // The count is profile text: a damaged one, or objects no click can hit, must not make the
        // row unfinishable.
        int count = slash == std::string::npos ? 0 : ParseCount(item.substr(slash + 1));
        count = std::max(count, 0);
        if (mPicture)
            count = std::min(count, CountFindable(name));
        AddRecord(name, count);
    }
    // A list saved with more rows than the settings show would never end: the rows that can never
    // show go (their objects stay drawn, inactive).
    const size_t shown = static_cast<size_t>(ShownRows());
    if (mRows.size() > shown) {
        PLOG_ERROR("saved find list \"%s\" has %d rows, [Game] NotepadLines shows %d: the rest are dropped",
                   section.c_str(), static_cast<int>(mRows.size()), static_cast<int>(shown));
        while (mRows.size() > shown)
            mRows.pop_back();
    }
    // Visibility is set before Layout, and both run after the trim, so only rows that survive are
    // activated and placed.
    ActivateRows();
    Layout();
}

bool TNotepad::DrawChangesState() const
{
    // The early-out mirrors the one in Draw. The true cases are exactly the ones where Draw
    // changes a row: raising a fading-in alpha, or starting a strike.
    if (mDisabled || CountRemaining() == 0 || !FONT_CORBEL)
        return false;
    for (const TRecord& row : mRows) {
        if (row.mVisible && (row.mFadingIn || (row.mCount == 0 && !row.mStriking)))
            return true;
    }
    return false;
}

void TNotepad::Draw(Graphics& graphics)
{
    Font* font = FONT_CORBEL;
    if (mDisabled || CountRemaining() == 0 || !font)
        return;
    graphics.SaveState();
    graphics.mFont = font;
    // Rows and header are placed in screen coordinates; the widget tree has moved the origin to
    // the list's corner.
    const int originX = mX;
    const int originY = mY;
    // Looked up on the first draw of the run and kept.
    static const std::wstring title = [] {
        std::wstring text;
        GetLangString(text, "Interface", "NotepadTitle");
        return text;
    }();
    graphics.mColor = Color(mColour);
    graphics.WriteColoredText(title, mRect.mX - originX, mRect.mY - originY, mRect.mWidth, 0, true, 0, -1,
                              -1);
    const Color strike(mStrikeColour);
    for (TRecord& row : mRows) {
        if (!row.mVisible)
            continue;
        if (row.mFadingIn) {
            // The alpha rises by 0.025 per draw, so a climb from 0 to 1 takes 40 draws.
            row.mAlpha += kFadeInStep;
            if (row.mAlpha >= 1.0f) {
                row.mAlpha = 1.0f;
                row.mFadingIn = false;
            }
        }
        // An alpha of 0.5 becomes 127 here.
        const int alpha = static_cast<int>(std::trunc(row.mAlpha * 255.0));
        const Color colour(row.mColour);
        graphics.mColor = Color(colour.mRed, colour.mGreen, colour.mBlue, alpha);
        const int x = row.mX - originX;
        const int y = row.mY - originY;
        graphics.WriteColoredText(row.mText, x, y, row.mColumnWidth, 0, true, 0, -1, -1);
        if (row.mCount != 0)
            continue;
        if (!row.mStriking) {
            // A finished row starts its strike only when it is drawn. Until then it shows no line.
            row.StartStrike();
            continue;
        }
        Image* line = IMAGE_LINE;
        if (!line)
            continue;
        const int width = TextWidth(font, row.mText);
        // The line is centred on the text inside the column and widened by 5 pixels each side. For
        // a column of 200, text 120 wide and strike 0.5, it starts 35 pixels in and is 70 wide,
        // using the left half of the image as its source.
        const Rect dest(static_cast<int>(std::trunc((row.mColumnWidth - width) / 2.0)) + x - 5, y - 15,
                        static_cast<int>(std::trunc(row.mStrike * width)) + 10, 20);
        const Rect source(0, 0, static_cast<int>(std::trunc(row.mStrike * line->mWidth)), line->mHeight);
        graphics.SaveState();
        graphics.mColor = Color(strike.mRed, strike.mGreen, strike.mBlue, alpha);
        graphics.mColorizeImages = true;
        // The software stretch applies a tint only in its nearest-pixel form.
        graphics.mFastStretch = true;
        graphics.DrawImagePartStretched(line, dest, source);
        graphics.RestoreState();
    }
    graphics.RestoreState();
}

} // namespace Pavo
