// Developer save states on a started application with the real name dialog: Ctrl+digit stores the
// game into "DeveloperProfile<digit><description>", Shift+digit loads it through the LoadState
// board, and neither ever changes which profile is current.
#include "src/game/shell/SaveStates.h"

#include "ShellScreensSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinInput.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/shell/TPsdEditDialog.h"

#include <algorithm>
#include <filesystem>

using namespace Pavo;

namespace {

// Adds to ShellScreens the three save-state dialog strings, two saved players with "Anna" current
// and a progress of 0.25, plus helpers that read the profile store. Each test queues its dialog
// actions (Then, ThenKey, TypeChars) before the HandleSaveStateKey call that opens the dialog, so
// in source order they come first.
class SaveStatesTest : public ShellTest::ShellScreens
{
protected:
    void SetUp() override
    {
        ShellScreens::SetUp();
        // The file is written as UTF-16 and Reload re-reads it; without the reload the dialog
        // would not show the strings that the tests compare against, such as "Name the state".
        std::ofstream("res/lang.ini", std::ios::binary)
            << ShellTest::Utf16File(std::wstring(kLang) + L"SaveStateDlgStateNotFound=No state here\r\n"
                                                          L"SaveStateDlgCreateText=Name the state\r\n"
                                                          L"SaveStateDlgRenameText=Rename the state\r\n");
        Lang::Instance()->Reload();
        // Two players; the current one sorts before the states, the other after them, so a delete
        // that moved the current profile on would land on "Zoe".
        for (const wchar_t* name : {L"Zoe", L"Anna"}) {
            // Each name is created, selected and written, so when the loop ends "Anna" is current;
            // the tests check that it is still current after every store and load.
            Profiles::Instance()->CreateProfile(name);
            Profiles::Instance()->SelectProfile(name);
            Profiles::Instance()->SaveCurrentProfile();
        }
        // 0.25 is the progress a stored state carries; the load test changes it to 0.75 and
        // expects 0.25 back from the state.
        Player().mProgress = 0.25f;
        Player().mGameComplete = false;
        // The current Corbel font is kept so that TearDown can put it back after the test font
        // stands in for it.
        mSavedCorbel = FONT_CORBEL;
        FONT_CORBEL = mFont.get();
    }
    void TearDown() override
    {
        // All keys are released, because TheKeysAndTheListNeedDeveloperMode holds Ctrl or Shift
        // through SetKeyboardState, and a held key would otherwise carry into later tests.
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        Player().mProgress = 0.0f;
        Player().mGameComplete = false;
        FONT_CORBEL = mSavedCorbel;
        ShellScreens::TearDown();
    }
    Font* mSavedCorbel = nullptr;
    static PlayerInfo& Player() { return *GameControllerCommon::Instance()->GetPlayerInfo(); }
    // Builds a fresh list of the store's names on each call; Has then searches that list, so it
    // sees any profile created or deleted since the last call.
    static std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        Profiles::Instance()->GetProfileNames(names);
        return names;
    }
    static bool Has(const std::wstring& name)
    {
        const auto names = Names();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Counts the .prf files in the per-user profiles folder, adding one for each match. Tests use
    // the count to show that overwriting or replacing a state leaves the total unchanged.
    int ProfileFiles() const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Profiles::GetPerUserFolder()) / "profiles"))
            n += entry.path().extension() == ".prf";
        return n;
    }
    // A value of a profile as its file holds it (the store read afresh), the current one restored.
    static std::string StoredValue(const std::wstring& profile, const std::string& key)
    {
        Profiles* profiles = Profiles::Instance();
        const std::wstring current = profiles->GetCurrentProfileName();
        // The current profile is saved before PreloadProfiles re-reads the store, so its unsaved
        // values are in the file that is read; for example, StoredValue(L"Anna", "Progress") reads
        // what Anna holds right now.
        profiles->SaveCurrentProfile();
        profiles->PreloadProfiles();
        profiles->SelectProfile(profile);
        const std::string value = profiles->GetString("Main", key);
        profiles->SelectProfile(current);
        return value;
    }
    // Characters as the application hands a WM_CHAR on: the typed unit first, then the key.
    void TypeChars(const std::wstring& text)
    {
        for (wchar_t c : text)
            Then([this, c] {
                mManager->mLastTypedChar = static_cast<char16_t>(c);
                mManager->OnKeyChar(static_cast<char16_t>(c));
            });
    }
    // Returns the first name dialog in the application's dialog list, or null when none is open;
    // the queued checks rely on the null to record that no dialog was asked.
    TPsdEditDialog* OpenNameDialog()
    {
        for (Dialog* dialog : mApp->mDialogList)
            if (auto* nameDialog = dynamic_cast<TPsdEditDialog*>(dialog))
                return nameDialog;
        return nullptr;
    }
};

TEST_F(SaveStatesTest, CtrlDigitStoresTheSceneAndProgressUnderTheDescriptionAndOverwritesOrReplacesIt)
{
    std::wstring shownText;
    // Queued ahead of the typing so that it reads the prompt while the dialog is up.
    Then([&] {
        if (TPsdEditDialog* dialog = OpenNameDialog())
            shownText = dialog->mText;
    });
    TypeChars(L"intro");
    ThenKey(13);
    // The arguments are the digit, Ctrl, Shift and the scene; Ctrl alone with '3' and the typed
    // "intro" gives the profile "DeveloperProfile3intro".
    EXPECT_TRUE(HandleSaveStateKey('3', true, false, "hall"));
    EXPECT_EQ(shownText, L"Name the state");
    ASSERT_TRUE(Has(L"DeveloperProfile3intro"));
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Anna");
    EXPECT_EQ(FindSaveState(3), L"DeveloperProfile3intro");
    EXPECT_EQ(StoredValue(L"DeveloperProfile3intro", "LastScene"), "scene:hall");
    // The state's Progress must match Anna's stored value, or "0.25" when Anna has none stored
    // yet.
    EXPECT_EQ(StoredValue(L"DeveloperProfile3intro", "Progress"), StoredValue(L"Anna", "Progress").empty()
                                                                       ? std::string("0.25")
                                                                       : StoredValue(L"Anna", "Progress"));
    EXPECT_FALSE(Profiles::Instance()->HasValue("Main", "LastScene")) << "the player's own profile untouched";
    const int files = ProfileFiles();

    // The same description again: the state is written over, not deleted and made anew.
    Player().mProgress = 0.5f;
    Then([&] {
        if (TPsdEditDialog* dialog = OpenNameDialog())
            shownText = dialog->mText;
    });
    // Nothing is typed, so Enter keeps the description already in the field, "intro", and the same
    // state is written over.
    ThenKey(13);
    EXPECT_TRUE(HandleSaveStateKey('3', true, false, "cellar"));
    EXPECT_EQ(shownText, L"Rename the state");
    EXPECT_EQ(ProfileFiles(), files);
    EXPECT_EQ(StoredValue(L"DeveloperProfile3intro", "LastScene"), "scene:cellar");
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Anna");

    // Another description: the old state goes first, and the current profile stays current.
    for (int i = 0; i < 5; ++i)
        ThenKey(8);
    TypeChars(L"attic");
    ThenKey(13);
    EXPECT_TRUE(HandleSaveStateKey('3', true, false, "attic"));
    EXPECT_FALSE(Has(L"DeveloperProfile3intro"));
    EXPECT_TRUE(Has(L"DeveloperProfile3attic"));
    // The old state is deleted and the new one written, so the count comes out level.
    EXPECT_EQ(ProfileFiles(), files);
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Anna");
    EXPECT_EQ(StoredValue(L"DeveloperProfile3attic", "LastScene"), "scene:attic");
}

TEST_F(SaveStatesTest, CancellingBothModifiersAndOtherKeysChangeNothing)
{
    TypeChars(L"intro");
    // Escape (27) dismisses the name dialog. The key still counts as handled, yet slot 4 stays
    // empty.
    ThenKey(27);
    EXPECT_TRUE(HandleSaveStateKey('4', true, false, "hall"));
    EXPECT_TRUE(FindSaveState(4).empty());

    const int files = ProfileFiles();
    // Both modifiers together, neither modifier, a letter and '/' are each refused with false.
    EXPECT_FALSE(HandleSaveStateKey('4', true, true, "hall"));
    EXPECT_FALSE(HandleSaveStateKey('4', false, false, "hall"));
    EXPECT_FALSE(HandleSaveStateKey('A', true, false, "hall"));
    EXPECT_FALSE(HandleSaveStateKey('/', false, true, "hall"));
    EXPECT_EQ(mApp->mStarvedSteps, 0) << "no dialog was opened";
    EXPECT_EQ(ProfileFiles(), files);
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Anna");
}

TEST_F(SaveStatesTest, AnEmptySlotShowsTheNotFoundMessageAndLoadsNothing)
{
    std::wstring shownText;
    bool hasCancel = true, hasField = true;
    Then([&] {
        if (TPsdEditDialog* dialog = OpenNameDialog()) {
            shownText = dialog->mText;
            hasCancel = dialog->mCancelButton != nullptr;
            hasField = dialog->mEditField != nullptr;
        }
    });
    // Enter dismisses the message, which has no field and no cancel button.
    ThenKey(13);
    BaseBoard* board = mApp->mBoard;
    EXPECT_TRUE(HandleSaveStateKey('5', false, true, "hall"));
    EXPECT_EQ(shownText, L"No state here");
    EXPECT_FALSE(hasCancel);
    EXPECT_FALSE(hasField);
    // Five steps give a board switch time to begin; the board is the same one, so nothing was
    // loaded.
    Step(5);
    EXPECT_EQ(mApp->mBoard, board);
}

TEST_F(SaveStatesTest, ShiftDigitLoadsTheStateOnceAfterItsTransitionAndKeepsThePlayerCurrent)
{
    // Stores slot 2 directly, without the dialog, while the progress is 0.25, from a scene named
    // "nowhere".
    ASSERT_TRUE(StoreSaveState(2, L"intro", "nowhere"));
    // The progress is raised after the store, so a progress of 0.25 at the end can only come from
    // the state.
    Player().mProgress = 0.75f;
    EXPECT_TRUE(HandleSaveStateKey('2', false, true, "hall"));
    // StepUntil returns -1 on timeout, so the assertion fails only if the LoadState board never
    // settles.
    ASSERT_GE(StepUntil([&] { return dynamic_cast<LoadState*>(mApp->mBoard) != nullptr && !mApp->IsSwitchingBoards(); }), 0);
    Step(20);
    // The flow started from the state's place (a scene without a file: logged, the player stays),
    // once only.
    const int lines = LogCount("nowhere");
    EXPECT_GE(lines, 1);
    Step(20);
    EXPECT_EQ(LogCount("nowhere"), lines);
    EXPECT_NE(dynamic_cast<LoadState*>(mApp->mBoard), nullptr);
    EXPECT_FLOAT_EQ(Player().mProgress, 0.25f) << "the state's progress is loaded";
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Anna");
    // Closing the player's profile saved the progress it had before the load.
    EXPECT_EQ(StoredValue(L"Anna", "Progress").substr(0, 4), "0.75");
}

TEST_F(SaveStatesTest, TheListShowsTitleAndStatesOrNoSavesAndNothingWithBothOrNeitherKey)
{
    // Draws the list onto a blank 400 x 200 image and counts, for each row, the pixels whose top
    // (alpha) byte is not zero.
    auto draw = [&](bool ctrl, bool shift) {
        auto image = std::make_unique<MemoryImage>();
        image->CreateBlank(400, 200);
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(image.get()));
        DrawSaveStateList(*g, ctrl, shift);
        int lit = 0;
        std::vector<int> rows(200, 0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if ((image->GetPixelAt(x, y) >> 24) != 0)
                    ++rows[static_cast<size_t>(y)], ++lit;
        return rows;
    };
    // Each run of lit rows that follows an unlit row counts as one line of text. For example,
    // {0,3,3,0,2} gives 2; a run starting at row 0 is not counted.
    auto textLines = [](const std::vector<int>& rows) {
        int lines = 0;
        for (size_t y = 1; y < rows.size(); ++y)
            lines += rows[y] != 0 && rows[y - 1] == 0;
        return lines;
    };
    const auto none = draw(false, false);
    EXPECT_EQ(textLines(none), 0);
    EXPECT_EQ(textLines(draw(true, true)), 0);
    // Ctrl alone with no states draws the title and "No saves".
    EXPECT_EQ(textLines(draw(true, false)), 2) << "title and No saves";
    ASSERT_TRUE(StoreSaveState(3, L"intro", "hall"));
    ASSERT_TRUE(StoreSaveState(7, L"end", "hall"));
    EXPECT_EQ(textLines(draw(false, true)), 3) << "title and two states";
}

TEST_F(SaveStatesTest, TheKeysAndTheListNeedDeveloperMode)
{
    ASSERT_TRUE(StoreSaveState(2, L"intro", "hall"));
    const int files = ProfileFiles();
    // True as soon as any pixel has a nonzero alpha; this form of DrawSaveStateList receives no
    // modifier flags.
    auto listDrawn = [&] {
        auto image = std::make_unique<MemoryImage>();
        image->CreateBlank(400, 200);
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(image.get()));
        DrawSaveStateList(*g);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if ((image->GetPixelAt(x, y) >> 24) != 0)
                    return true;
        return false;
    };
    // Only the given key has its pressed bit (0x80) set, so holding one key releases the other.
    auto hold = [](int key) {
        BYTE keys[256] = {};
        keys[key] = 0x80;
        SetKeyboardState(keys);
    };
    bool asked = false;
    BaseBoard* board = mApp->mBoard;

    // A player's Ctrl+digit asks nothing and stores nothing; Shift+digit loads nothing.
    mApp->mDeveloperMode = false;
    hold(VK_CONTROL);
    // Records whether a dialog opened; Escape is queued to close one if it does.
    Then([&] { asked = OpenNameDialog() != nullptr; });
    ThenKey(27);
    EXPECT_FALSE(HandleSaveStateKey('3', "hall"));
    EXPECT_FALSE(listDrawn());
    hold(VK_SHIFT);
    EXPECT_FALSE(HandleSaveStateKey('2', "hall"));
    EXPECT_FALSE(listDrawn());
    Step(5);
    EXPECT_FALSE(asked);
    EXPECT_EQ(mApp->mBoard, board);
    EXPECT_EQ(ProfileFiles(), files);
    // The queued check and Escape went unused because no dialog opened; clearing the script keeps
    // them away from the developer's dialog below.
    mApp->mScript.clear();

    // A developer's do both.
    mApp->mDeveloperMode = true;
    // Shift is still held from the player's attempt, so the list draws.
    EXPECT_TRUE(listDrawn());
    hold(VK_CONTROL);
    EXPECT_TRUE(listDrawn());
    TypeChars(L"mid");
    ThenKey(13);
    EXPECT_TRUE(HandleSaveStateKey('3', "hall"));
    EXPECT_TRUE(Has(L"DeveloperProfile3mid"));
    hold(VK_SHIFT);
    EXPECT_TRUE(HandleSaveStateKey('2', "hall"));
    EXPECT_GE(StepUntil([&] { return dynamic_cast<LoadState*>(mApp->mBoard) != nullptr; }), 0);
    mApp->mDeveloperMode = false;
}

TEST_F(SaveStatesTest, TheSceneNameOutlivesABoardThatGoesAwayWhileTheDialogWaits)
{
    // The board's name, freed by a switch of board that a scene action makes during the question.
    auto sceneName = std::make_unique<std::string>("a hall whose board is gone");
    // Queued ahead of the dialog, this frees the string passed by reference while the question is
    // open; the stored "scene:…" value shows that the name given at the call is the one that is
    // saved.
    Then([&] { sceneName.reset(); });
    TypeChars(L"gone");
    ThenKey(13);
    EXPECT_TRUE(HandleSaveStateKey('6', true, false, *sceneName));
    EXPECT_EQ(StoredValue(L"DeveloperProfile6gone", "LastScene"), "scene:a hall whose board is gone");
}

} // namespace
