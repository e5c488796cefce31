// The find list of a hidden-object picture: one row per group of objects sharing a display text,
// with how many are left. Rows fade in, are struck through when their count reaches zero, then
// fade to half opacity. It also answers which row a hint points at and whether all is found.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/FloatTransformerListener.h"
#include "framework/widgets/Widget.h"
#include "src/game/ispy/TMessenger.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Pavo {

class Graphics;
class TPicture;

class TNotepad : public TMessenger, public Widget
{
public:
    // A row. Rows are listeners of their own tweens, so they never move once added.
    class TRecord : public FloatTransformerListener, public TMessenger
    {
    public:
        std::wstring mText;
        // The group text: "stem|form1|form2to4|form5plus|gender", or just a stem.
        std::wstring mName;
        // Objects of the row still to find.
        int mCount = 0;
        // 0 to 1.
        float mStrike = 0.0f;
        // 0 to 1.
        float mAlpha = 0.0f;
        bool mStriking = false;
        // Shown, and its objects can be found.
        bool mVisible = false;
        bool mFadingIn = true;
        uint32_t mColour = 0;
        int mX = 0;
        int mY = 0;
        int mColumnWidth = 0;

        TRecord() = default;
        TRecord(const std::wstring& name, int count, uint32_t colour);

        // Builds the shown text from the name and count with the language's numerals.
        void UpdateText();
        // Strike over 0.5 s, then StartFade.
        void StartStrike();
        // Alpha 1 to 0.5 over 0.5 s, then '#'.
        void StartFade();

        void OnTransformValue(FloatTransformer* transformer, float value, int id) override;
        void OnTransformFinished(FloatTransformer* transformer, int id) override;
    };

    // Colour of the header and of new rows.
    uint32_t mColour = 0;
    uint32_t mStrikeColour = 0;
    // In order of adding; emptied only by a new hunt or a load.
    std::deque<TRecord> mRows;
    // Also the widget's bounds.
    Rect mRect;
    // The owner; not owned.
    TPicture* mPicture = nullptr;

    TNotepad();
    ~TNotepad() override;

    // Adds to the row of that name or appends one; a count of 0 gives a row already struck.
    void AddRecord(const std::wstring& name, int count);
    // Columns by text width, shuffled, then placed.
    void Layout();
    // Makes the first rows shown and their objects findable.
    void ActivateRows();
    // How many rows ActivateRows shows: the first ([Game] "NotepadLines" - 1), none below 0.
    static int ShownRows();
    // True when this find completed the row.
    bool FoundObject(const std::wstring& text);
    bool AllDone() const;
    int CountRemaining() const;
    // A shown row with objects left; null when none.
    TRecord* ChooseHintRecord();
    void SaveState(const std::string& section);
    void LoadState(const std::string& section);

    void OnMessage(int id, TMessenger* sender, TMessageData* data) override;
    void Draw(Graphics& graphics) override;
    // Whether the next Draw changes a row (a fade-in step, or the strike of a completed row).
    bool DrawChangesState() const;

    // Drops all rows (a new hunt).
    void ClearRows();
    // Rereads the [Game] settings read once per run (for a changed game ini).
    static void ReloadSettings();

    static const char* const kStateKey;

private:
    // Elements of the picture's drawn list showing this row text that a click can hit.
    int CountFindable(const std::wstring& name) const;
};

} // namespace Pavo
