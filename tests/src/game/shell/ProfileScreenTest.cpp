// The profile screen and its name dialog on a started headless application with a profile
// folder of the test's own: the first run, the limits, rename and delete with the current
// profile kept right, the ways out, and the dialog's keys. Dialogs wait in a nested loop, so the
// input they need is queued before the action that opens them.
#include "ShellScreensSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/TGameButton.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/shell/MainMenu.h"
#include "src/game/shell/ProfileScreen.h"
#include "src/game/shell/TPsdEditDialog.h"
#include "src/game/shell/TitleScreen.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Pavo;

namespace {

namespace fs = std::filesystem;

struct NameLog
{
    std::vector<std::wstring> names;
    void Changed(const std::wstring& name) { names.push_back(name); }
};

// A level store registered with the controller for the test's time: records under which
// profile it is emptied.
struct StoreProbe
{
    StoreProbe() { GameControllerCommon::Instance()->RegisterStore(mClear); }
    ~StoreProbe() { GameControllerCommon::Instance()->UnregisterStore(mClear); }
    void Clear() { clearedUnder.push_back(Profiles::Instance()->GetCurrentProfileName()); }
    std::vector<std::wstring> clearedUnder;
    Delegate<void()> mClear{this, &StoreProbe::Clear};
};

// What a dialog showed when the script looked at it.
struct Seen
{
    std::wstring text;
    bool hasCancel = false;
    bool hasField = false;
    bool okShown = false;
    // The red less the green of each button's middle (the painted look: positive red, negative green).
    int32_t okRedness = 0;
    int32_t cancelRedness = 0;
};

int32_t Redness(TGameButton* button)
{
    auto* image = button ? dynamic_cast<MemoryImage*>(button->mLayerNormalImage) : nullptr;
    if (!image)
        return 0;
    const uint32_t pixel = image->GetPixelAt(image->mWidth / 2, image->mHeight / 2);
    return static_cast<int32_t>((pixel >> 16) & 0xff) - static_cast<int32_t>((pixel >> 8) & 0xff);
}

class ProfileScreens : public ShellTest::ShellScreens
{
protected:
    ProfileScreen* Open(bool firstRun = false)
    {
        ProfileScreen* screen =
            OpenProfileScreen(mBoard, firstRun, Delegate<void(const std::wstring&)>(&mNames, &NameLog::Changed));
        Step(34);
        return screen;
    }
    TPsdEditDialog* Dialog() const
    {
        auto it = mApp->mDialogMap.find(0);
        return it == mApp->mDialogMap.end() ? nullptr : dynamic_cast<TPsdEditDialog*>(it->second);
    }
    // Queues a look at the open dialog.
    void ThenLook(Seen& seen)
    {
        Then([this, &seen] {
            TPsdEditDialog* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            seen.text = dialog->mText;
            seen.hasCancel = dialog->mCancelButton != nullptr;
            seen.hasField = dialog->mEditField != nullptr;
            seen.okShown = dialog->mOkButton->mVisible;
            seen.okRedness = Redness(dialog->mOkButton);
            seen.cancelRedness = Redness(dialog->mCancelButton);
        });
    }
    // Profiles made and written as earlier runs would have; the first is current.
    void MakeProfiles(const std::vector<std::wstring>& names)
    {
        Profiles* profiles = Profiles::Instance();
        for (const std::wstring& name : names) {
            ASSERT_TRUE(profiles->CreateProfile(name));
            profiles->SelectProfile(name);
            profiles->SaveCurrentProfile();
        }
        profiles->SelectProfile(names.front());
    }
    static std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        Profiles::Instance()->GetProfileNames(names);
        return names;
    }
    fs::path ProfileFolder() const { return fs::path(mApp->mPerUserFolder) / "profiles"; }
    std::vector<std::string> ProfileFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(ProfileFolder()))
            if (entry.path().extension() == ".prf")
                files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string FileOf(const std::string& name) const
    {
        std::ifstream in(ProfileFolder() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::wstring> Shown(ProfileScreen* screen) const
    {
        std::vector<std::wstring> shown;
        for (TProfileItem* entry : screen->mEntries)
            shown.push_back(entry->mName);
        return shown;
    }
    // Runs updates until the screen has gone; false when it never did.
    bool StepUntilGone(ProfileScreen* screen)
    {
        return StepUntil([&] { return !mBoard->HasChild(screen); }) >= 0;
    }

    NameLog mNames;
};

} // namespace

TEST_F(ProfileScreens, FirstRunAsksForANameWithoutCancelAndLoadsTheNewProfile)
{
    ASSERT_TRUE(Profiles::Instance()->HasNoProfiles());
    Seen asked, typed;
    ThenLook(asked);
    // Neither an empty Enter nor Escape (there is no cancel) ends the question.
    ThenKey(13);
    ThenKey(27);
    // A space is refused as it is typed.
    ThenType(L"Ма рия");
    ThenLook(typed);
    ThenKey(13);
    ProfileScreen* screen = OpenProfileScreen(mBoard, true, Delegate<void(const std::wstring&)>(&mNames, &NameLog::Changed));
    // The first-run form shows only the darkening and the dialog.
    for (ScaleButton* button : screen->mButtons)
        EXPECT_FALSE(button->mVisible);
    for (TProfileItem* entry : screen->mEntries)
        EXPECT_FALSE(entry->mVisible);
    ASSERT_TRUE(StepUntilGone(screen));

    EXPECT_EQ(asked.text, L"Your name?");
    EXPECT_FALSE(asked.hasCancel);
    EXPECT_TRUE(asked.hasField);
    EXPECT_FALSE(asked.okShown) << "OK waits for a name";
    EXPECT_TRUE(typed.okShown);
    EXPECT_EQ(mNames.names, std::vector<std::wstring>{L"Мария"});
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Мария");
    // Written at once: a new run reads the Cyrillic name back from the file.
    ASSERT_EQ(ProfileFiles().size(), 1u);
    // The exit's save names her in "settings.ini" as the current player.
    Profiles::Instance()->SaveAll();
    std::ifstream in(fs::path(mApp->mPerUserFolder) / "settings.ini", std::ios::binary);
    const std::string settings{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(settings.find(ShellTest::Utf16File(L"Мария").substr(2)), std::string::npos);
    Profiles::Instance()->PreloadProfiles();
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Мария"});
}

TEST_F(ProfileScreens, ASixthProfileIsRefusedAndAnExistingNameToo)
{
    MakeProfiles({L"Ann", L"Bob", L"Cid", L"Dan", L"Eve"});
    ProfileScreen* screen = Open();
    Seen refused;
    ThenLook(refused);
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kCreateButton], false);
    EXPECT_EQ(refused.text, L"No more");
    EXPECT_FALSE(refused.hasField);
    EXPECT_EQ(ProfileFiles().size(), 5u);
    EXPECT_EQ(Names().size(), 5u);

    ASSERT_TRUE(Profiles::Instance()->DeleteProfile(L"Eve"));
    Profiles::Instance()->SelectProfile(L"Ann");
    Seen asked, taken;
    ThenLook(asked);
    ThenType(L"Bob");
    ThenKey(13);
    ThenLook(taken);
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kCreateButton], false);
    EXPECT_TRUE(asked.hasCancel) << "profiles exist, so the question may be cancelled";
    EXPECT_EQ(taken.text, L"Taken");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid", L"Dan"}));
    Step();
    EXPECT_EQ(screen->mProgress.mAppearTarget, 1.0f) << "the screen stays open";
}

TEST_F(ProfileScreens, DeveloperStatesDoNotCountTowardsTheFiveProfiles)
{
    MakeProfiles({L"Ann", L"Bob", L"Cid", L"Dan", L"DeveloperProfile1start", L"DeveloperProfile2end"});
    ProfileScreen* screen = Open();
    Seen asked, refused;
    ThenLook(asked);
    ThenType(L"Eve");
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kCreateButton], false);
    EXPECT_EQ(asked.text, L"Your name?");
    EXPECT_TRUE(Profiles::Instance()->HasProfile(L"Eve"));
    EXPECT_EQ(Shown(screen), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid", L"Dan", L"Eve"}));

    // Five players: the sixth is refused, whatever the states.
    ProfileScreen* again = Open();
    ThenLook(refused);
    ThenKey(13);
    Click(again->mButtons[ProfileScreen::kCreateButton], false);
    EXPECT_EQ(refused.text, L"No more");
    EXPECT_EQ(Names().size(), 7u);
}

TEST_F(ProfileScreens, RenamingKeepsTheCurrentProfileCurrent)
{
    MakeProfiles({L"Ann", L"Bob"});
    ProfileScreen* screen = Open();
    EXPECT_EQ(Shown(screen), (std::vector<std::wstring>{L"Ann", L"Bob", L"", L"", L""}));
    EXPECT_TRUE(screen->mEntries[0]->mIsSelected);

    // Another profile renamed: the current one stays.
    Click(screen->mEntries[1]);
    EXPECT_EQ(screen->mSelected, L"Bob");
    Seen asked;
    ThenLook(asked);
    for (int i = 0; i < 3; ++i)
        ThenKey(8);
    ThenType(L"Cid");
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kRenameButton], false);
    EXPECT_TRUE(asked.okShown) << "the field starts with the old name";
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Ann", L"Cid"}));
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Ann");
    EXPECT_EQ(screen->mSelected, L"Cid");

    // The current one renamed: still current, under the new name.
    Click(screen->mEntries[0]);
    for (int i = 0; i < 3; ++i)
        ThenKey(8);
    ThenType(L"Amy");
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kRenameButton], false);
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Amy");
    EXPECT_EQ(screen->mCurrentAtOpen, L"Amy");

    mManager->OnKeyDown(27);
    ASSERT_TRUE(StepUntilGone(screen));
    EXPECT_EQ(mNames.names, std::vector<std::wstring>{L"Amy"});
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Amy");
}

// Rename opens with the old name selected, so what the player types replaces it; capitals are
// typed with Shift held, as the window gets them: Shift's key, the letter's key, its character.
TEST_F(ProfileScreens, RenameStartsWithTheOldNameSelectedAndTypingMixedCaseReplacesIt)
{
    MakeProfiles({L"Ann", L"Bob"});
    ProfileScreen* screen = Open();
    Click(screen->mEntries[1]);
    ASSERT_EQ(screen->mSelected, L"Bob");

    int32_t cursor = -1, anchor = -1;
    Then([&] {
        TPsdEditDialog* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->mEditField, nullptr);
        EXPECT_EQ(dialog->mEditField->mText, L"Bob");
        cursor = dialog->mEditField->mCursor;
        anchor = dialog->mEditField->mAnchor;
    });
    for (const wchar_t c : std::wstring(L"McKay")) {
        const bool capital = c >= L'A' && c <= L'Z';
        const WPARAM key = capital ? c : c - L'a' + L'A';
        Then([this, c, capital, key] {
            if (capital)
                PostMessageW(mApp->mHWnd, WM_KEYDOWN, VK_SHIFT, 0x002A0001);
            PostMessageW(mApp->mHWnd, WM_KEYDOWN, key, 1);
            PostMessageW(mApp->mHWnd, WM_CHAR, static_cast<WPARAM>(c), 1);
            PostMessageW(mApp->mHWnd, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
            if (capital)
                PostMessageW(mApp->mHWnd, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC02A0001u));
        });
    }
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kRenameButton], false);
    EXPECT_EQ(anchor, 0) << "the whole old name is selected";
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Ann", L"McKay"}));
    EXPECT_EQ(screen->mSelected, L"McKay");
}

TEST_F(ProfileScreens, DeletingTheCurrentProfileClosesItFirstAndLeavesNoneCurrent)
{
    MakeProfiles({L"Ann", L"Bob"});
    // A store of the game: it must be emptied while the deleted player is still current.
    StoreProbe store;
    const std::vector<std::string> files = ProfileFiles();
    ASSERT_EQ(files.size(), 2u);
    ProfileScreen* screen = Open();

    Seen asked;
    ThenLook(asked);
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kDeleteButton], false);
    EXPECT_TRUE(asked.hasCancel);
    // The question names whom it deletes; its Delete is the red button, its Keep the green one.
    EXPECT_EQ(asked.text, L"Delete Ann?");
    EXPECT_GT(asked.okRedness, 20);
    EXPECT_LT(asked.cancelRedness, -20);
    EXPECT_EQ(store.clearedUnder, std::vector<std::wstring>{L"Ann"});
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Bob"});
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"") << "the player chooses the next one";
    EXPECT_EQ(screen->mSelected, L"");
    EXPECT_EQ(Shown(screen), (std::vector<std::wstring>{L"Bob", L"", L"", L"", L""}));

    // Leaving now (the exit's close) writes nothing into the other profile.
    const std::string bob = FileOf(ProfileFiles().front());
    GameControllerCommon::Instance()->CloseProfile();
    EXPECT_EQ(FileOf(ProfileFiles().front()), bob);

    // Without a choice the backdrop keeps the screen open, each time asked.
    Seen choose;
    ThenLook(choose);
    ThenKey(13);
    ThenKey(13);
    ClickAt(5, 5);
    Step();
    ClickAt(5, 5);
    Step(3);
    EXPECT_EQ(choose.text, L"Choose one");
    EXPECT_TRUE(mApp->mScript.empty()) << "asked twice";
    EXPECT_EQ(screen->mProgress.mAppearTarget, 1.0f);

    // Picking Bob and leaving by the backdrop loads him.
    Click(screen->mEntries[0]);
    ClickAt(5, 5);
    ASSERT_TRUE(StepUntilGone(screen));
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Bob");
    EXPECT_EQ(mNames.names, std::vector<std::wstring>{L"Bob"});
}

TEST_F(ProfileScreens, DeletingAnotherProfileKeepsTheCurrentOneAndTheLastAsksForANewOne)
{
    MakeProfiles({L"Ann", L"Bob"});
    ProfileScreen* screen = Open();
    Click(screen->mEntries[1]);
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kDeleteButton], false);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Ann"});
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Ann");

    // The last one deleted: a new one is asked for, with no way to cancel.
    Click(screen->mEntries[0]);
    Seen asked;
    ThenKey(13);
    ThenLook(asked);
    ThenType(L"Eve");
    ThenKey(13);
    Click(screen->mButtons[ProfileScreen::kDeleteButton], false);
    EXPECT_EQ(asked.text, L"Your name?");
    EXPECT_FALSE(asked.hasCancel);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Eve"});
    ASSERT_TRUE(StepUntilGone(screen));
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Eve");
}

TEST_F(ProfileScreens, LongNamesAreLeftOutAndTheListClosesUp)
{
    MakeProfiles({L"Ann", L"DeveloperProfile3intro", L"Zed"});
    ProfileScreen* screen = Open();
    EXPECT_EQ(Shown(screen), (std::vector<std::wstring>{L"Ann", L"Zed", L"", L"", L""}));
    EXPECT_EQ(ProfileFiles().size(), 3u);
}

TEST_F(ProfileScreens, AnEntryIsHitOnItsPaintAndSoundsOnlyWithAName)
{
    MakeProfiles({L"Ann"});
    ProfileScreen* screen = Open();
    TProfileItem* named = screen->mEntries[0];
    TProfileItem* empty = screen->mEntries[1];
    // The painted button's rounded corner is transparent; its middle is not.
    EXPECT_FALSE(named->HitTest(0, 0));
    EXPECT_TRUE(named->HitTest(named->mWidth / 2, named->mHeight / 2));
    mApp->mUiSounds.clear();
    const Point e = empty->GetScreenPosition();
    mManager->OnMouseMove(e.mX + empty->mWidth / 2, e.mY + empty->mHeight / 2);
    EXPECT_TRUE(mApp->mUiSounds.empty());
    const Point n = named->GetScreenPosition();
    mManager->OnMouseMove(n.mX + named->mWidth / 2, n.mY + named->mHeight / 2);
    EXPECT_EQ(mApp->mUiSounds, std::vector<int32_t>{1});
}

// The name field clips its text to its bounds: the tails of g, y and j (and of Cyrillic д, у, щ)
// show whole, as the same line drawn unclipped at the same place.
TEST_F(ProfileScreens, TheNameFieldShowsTheTailsOfItsLetters)
{
    for (const wchar_t* typed : {L"Gwendolyn", L"Щукиндуj"}) {
        std::wstring name = typed;
        auto* dialog = new TPsdEditDialog("ProfDlgCreateOk", "ProfDlgCreateCancel", "ProfDlgCreateText", &name, true);
        EditWidget* field = dialog->mEditField;
        ASSERT_NE(field, nullptr);
        field->mAnchor = -1;
        const int32_t w = field->mWidth + 40, h = field->mHeight + 40;
        auto inkRows = [&](const std::function<void(Graphics&)>& draw) {
            MemoryImage canvas;
            std::vector<uint32_t> clear(static_cast<size_t>(w) * h, 0);
            canvas.SetPixels(clear.data(), w, h, true);
            {
                Graphics g(&canvas);
                g.mTransX = 20;
                g.mTransY = 20;
                draw(g);
            }
            int32_t top = h, bottom = -1;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (canvas.GetPixels()[static_cast<size_t>(y) * w + x] >> 24) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return std::pair<int32_t, int32_t>(top, bottom);
        };
        const auto inField = inkRows([&](Graphics& g) { field->Draw(g); });
        const auto whole = inkRows([&](Graphics& g) {
            g.mFont = FONT_BUTTON;
            g.mColor = Color(255, 255, 255, 255);
            g.DrawText(field->mText, 4, (field->mHeight - FONT_BUTTON->Height()) / 2 + FONT_BUTTON->Ascent());
        });
        ASSERT_GE(whole.second, 0);
        EXPECT_EQ(inField, whole) << "rows " << inField.first << ".." << inField.second << " of "
                                  << whole.first << ".." << whole.second << " shown";
        // And the line stays in the painted box.
        const Rect box = dialog->mLayout->GetLayerRect("profile_name", false);
        EXPECT_GE(field->mY, box.mY);
        EXPECT_LE(field->mY + field->mHeight, box.mY + box.mHeight);
        delete dialog;
    }
}

TEST_F(ProfileScreens, TheNameDialogMovesALoneOkToTheMiddleAndTakesOnlyTheLeftButton)
{
    std::wstring name;
    auto* dialog = new TPsdEditDialog("ProfDlgCreateOk", "", "ProfDlgCreateText", &name, false);
    // OK at 125 and Cancel at 315, both 160 wide: OK moves right by 95.
    EXPECT_EQ(dialog->mOkButton->mX, 220);
    EXPECT_EQ(dialog->mLayout->FindLayer("left_button")->mX, 115 + 95);
    EXPECT_FALSE(dialog->mLayout->FindLayer("right_button")->mVisible);
    EXPECT_FALSE(dialog->mLayout->FindLayer("profile_name")->mVisible);
    EXPECT_TRUE(dialog->mLayout->FindLayer("profile_bar")->mVisible);
    // The text check: spaces and more than the limit refused, OK only with a name.
    EXPECT_FALSE(dialog->mOkButton->mVisible);
    EXPECT_FALSE(dialog->AcceptsText(0, L"a b"));
    EXPECT_FALSE(dialog->AcceptsText(0, L"abcdefghijk"));
    EXPECT_TRUE(dialog->AcceptsText(0, L"abcdefghij"));
    EXPECT_EQ(name, L"abcdefghij");
    EXPECT_TRUE(dialog->mOkButton->mVisible);
    EXPECT_TRUE(dialog->mLayout->FindLayer("left_button")->mVisible);
    EXPECT_TRUE(dialog->AcceptsText(0, L""));
    EXPECT_FALSE(dialog->mOkButton->mVisible);
    EXPECT_FALSE(dialog->mLayout->FindLayer("left_button")->mVisible);
    dialog->mMaxLength = 50;
    EXPECT_TRUE(dialog->AcceptsText(0, L"abcdefghijk"));
    // A question's OK is the green button, its Cancel the red one.
    EXPECT_LT(Redness(dialog->mOkButton), -20);
    delete dialog;

    // A message alone shows no empty name box.
    dialog = new TPsdEditDialog("ProfDlgNoMoreOk", "", "ProfDlgNoMoreText", nullptr, false);
    EXPECT_FALSE(dialog->mLayout->FindLayer("profile_bar")->mVisible);
    EXPECT_FALSE(dialog->mLayout->FindLayer("profile_name")->mVisible);
    delete dialog;

    // The right button does not press; Escape cancels when there is a cancel button.
    std::wstring kept = L"Bob";
    Then([this] {
        TPsdEditDialog* open = Dialog();
        ASSERT_NE(open, nullptr);
        ASSERT_NE(open->mCancelButton, nullptr);
        open->OnButtonReleased(TPsdEditDialog::kOkButton, 1);
    });
    ThenKey(27);
    EXPECT_EQ(ShowNameDialog("ProfDlgRenameOk", "ProfDlgRenameCancel", "ProfDlgRenameText", &kept, true),
              TPsdEditDialog::kCancelButton);
    EXPECT_TRUE(mApp->mScript.empty());
}

TEST_F(ProfileScreens, EveryEntryShowsItsOwnProfilesTimePlayed)
{
    MakeProfiles({L"Bob", L"Cid", L"Ann"});
    Profiles* profiles = Profiles::Instance();
    profiles->SelectProfile(L"Bob");
    profiles->SetValue("Levels", "TimePlayed", "61.5");
    profiles->SaveCurrentProfile();
    // The current player's time runs in the game and is written at the next save point.
    profiles->SelectProfile(L"Ann");
    PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
    player->mTimePlayed = 3725.5f;
    ProfileScreen* screen = Open();
    player->mTimePlayed = 0;
    ASSERT_EQ(Shown(screen), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid", L"", L""}));
    EXPECT_FLOAT_EQ(screen->mEntries[0]->mTimePlayed, 3725.5f);
    EXPECT_FLOAT_EQ(screen->mEntries[1]->mTimePlayed, 61.5f);
    EXPECT_FLOAT_EQ(screen->mEntries[2]->mTimePlayed, 0.0f);
    // Listing them loaded no one and changed who is current.
    EXPECT_EQ(profiles->GetCurrentProfileName(), L"Ann");
    screen->Close();
    StepUntilGone(screen);
}

TEST_F(ProfileScreens, ADamagedCurrentProfileIsToldAndTheMenuOffersTheOthers)
{
    MakeProfiles({L"Ann", L"Bob"});
    const fs::path trace = fs::path(mRoot) / "trace.txt";
    ::setenv("PAVO_TRACE", trace.c_str(), 1);
    // Ann's file changed behind the game's back; a new run finds her current.
    const std::string damaged = FileOf("profile0.prf") + "\r\n[Levels]\r\nhall=1,0.000";
    std::ofstream(ProfileFolder() / "profile0.prf", std::ios::binary) << damaged;
    Profiles::Instance()->PreloadProfiles();
    Profiles::Instance()->SelectProfile(L"Ann");
    ShowMainMenuAfterTitle();
    auto openScreen = [&]() -> ProfileScreen* {
        if (!mApp->mBoard)
            return nullptr;
        for (Widget* child : mApp->mBoard->mChildren)
            if (auto* screen = dynamic_cast<ProfileScreen*>(child))
                return screen->mOpened ? screen : nullptr;
        return nullptr;
    };
    ASSERT_GE(StepUntil([&] { return openScreen() != nullptr; }, 2000), 0);
    ProfileScreen* screen = openScreen();
    ::unsetenv("PAVO_TRACE");
    std::ifstream in(trace, std::ios::binary);
    const std::string traced{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(traced.find("The profile \\\"Ann\\\" is damaged"), std::string::npos) << traced;
    EXPECT_EQ(FileOf("profile0.prf.damaged"), damaged);
    // The screen itself, to choose another: the other player listed, no one chosen yet.
    EXPECT_FALSE(screen->mFirstRun);
    EXPECT_TRUE(screen->mButtons[ProfileScreen::kBackButton]->mVisible);
    EXPECT_EQ(Shown(screen), (std::vector<std::wstring>{L"Bob", L"", L"", L"", L""}));
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"");
    Click(screen->mEntries[0]);
    Click(screen->mButtons[ProfileScreen::kBackButton], false);
    BaseBoard* menu = mApp->mBoard;
    ASSERT_GE(StepUntil([&] { return !menu->HasChild(screen); }), 0);
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Bob");
    EXPECT_TRUE(Profiles::Instance()->LoadCurrentProfile());
}

TEST_F(ProfileScreens, AnotherProfileChosenIsAppliedOnceWhenTheScreenHasGone)
{
    MakeProfiles({L"Ann", L"Bob"});
    StoreProbe store;
    ProfileScreen* screen = Open();
    Click(screen->mEntries[1]);
    Click(screen->mButtons[ProfileScreen::kBackButton], false);
    for (int i = 0; i < 100 && mBoard->HasChild(screen); ++i) {
        mApp->DoUpdateFrames();
        Sleep(10);
    }
    ASSERT_FALSE(mBoard->HasChild(screen));
    // Updated again before the deferred delete: the old profile is not closed a second time.
    screen->Update();
    mApp->SweepDeferredDeletes();
    EXPECT_EQ(store.clearedUnder, std::vector<std::wstring>{L"Ann"});
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Bob");
    EXPECT_EQ(mNames.names, std::vector<std::wstring>{L"Bob"});
}

namespace {

std::vector<uint32_t> Drawn(Widget* widget)
{
    MemoryImage image;
    image.CreateBlank(widget->mWidth, widget->mHeight);
    std::unique_ptr<Graphics> g(CreateGraphicsForImage(&image));
    widget->Draw(*g);
    return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + widget->mWidth * widget->mHeight);
}

bool RowsEqual(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t width, int32_t from,
               int32_t to)
{
    return std::equal(a.begin() + from * width, a.begin() + to * width, b.begin() + from * width);
}

} // namespace

TEST_F(ProfileScreens, AnEntryShowsItsNameAndTimeOrTheEmptyTextAndTheFirstRunFormDrawsNothing)
{
    MakeProfiles({L"Ann"});
    ProfileScreen* screen = Open();
    TProfileItem* named = screen->mEntries[1];
    ASSERT_EQ(named->mName, L"");
    const std::vector<uint32_t> emptyPixels = Drawn(named);
    // Named as the empty text reads, the entry writes the same name but adds its time below.
    named->mName = L"Empty";
    named->mTimePlayed = 3725.9f;
    const std::vector<uint32_t> namedPixels = Drawn(named);
    const int32_t w = named->mWidth;
    const int32_t timeRow = named->mTextRect.mY + named->mTextRect.mHeight - 25;
    EXPECT_TRUE(RowsEqual(namedPixels, emptyPixels, w, 0, timeRow));
    EXPECT_FALSE(RowsEqual(namedPixels, emptyPixels, w, timeRow, named->mHeight));
    // The time is the truncated seconds: 1 h 2 min 5 s, drawn exactly as the text itself.
    named->mTimePlayed = 3725.0f;
    EXPECT_EQ(Drawn(named), namedPixels);
    named->mTimePlayed = 3726.0f;
    EXPECT_NE(Drawn(named), namedPixels);

    ProfileScreen* firstRun = OpenProfileScreen(mBoard, true, Delegate<void(const std::wstring&)>());
    for (uint32_t pixel : Drawn(firstRun))
        ASSERT_EQ(pixel, 0u);
    firstRun->mProgress.mAppear = 1.0f;
    for (uint32_t pixel : Drawn(firstRun))
        ASSERT_EQ(pixel, 0u);
    firstRun->Close();
    screen->Close();
    StepUntil([&] { return mBoard->mChildren.empty(); });
}
