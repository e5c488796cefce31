/*
 * Developer save states are kept as ordinary profiles whose names join the prefix, a slot digit
 * and a description. A digit key with exactly one of Ctrl or Shift passes through
 * HandleSaveStateKey: Ctrl asks for a description, then StoreSaveState writes the state, and Shift
 * switches to a LoadState board. Once that board's transition ends, LoadState loads the state and
 * restarts the game flow. Each path switches profiles only for a moment and selects the player's
 * current profile again afterwards.
 */
#include "src/game/shell/SaveStates.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/WideFormat.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/ResourceManager.h"
#include "platform/win32/WinInput.h"
#include "src/GameApp.h"
#include "src/Profiles.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/TPsdEditDialog.h"

#include <utility>
#include <vector>

namespace Pavo {

// A slot's profile name is this prefix, the slot digit and the description, e.g. slot 3 with
// "boss" gives "DeveloperProfile3boss".
const wchar_t* const kSaveStatePrefix = L"DeveloperProfile";

namespace {

// The longest description the name dialog accepts.
constexpr int32_t kDescriptionLimit = 50;
// What ShowNameDialog returns when OK is chosen; any other result counts as a cancel.
constexpr int32_t kDialogOk = 1000;

std::wstring SlotPrefix(int32_t slot)
{
    return std::wstring(kSaveStatePrefix) + std::to_wstring(slot);
}

// With text shorter than the prefix, compare takes the whole text and finds it unequal, so the
// result is false.
bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// GetKeyState sets its high bit while the key is held down.
bool KeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// False before the app base exists, so a missing app never enables states.
bool SaveStatesAllowed()
{
    return gAppBase && gAppBase->mDeveloperMode;
}

} // namespace

// The first match in the store's order wins; an empty result means the slot holds no state.
std::wstring FindSaveState(int32_t slot)
{
    const std::wstring prefix = SlotPrefix(slot);
    std::vector<std::wstring> names;
    Profiles::Instance()->GetProfileNames(names);
    for (const std::wstring& name : names)
        if (StartsWith(name, prefix))
            return name;
    return std::wstring();
}

bool StoreSaveState(int32_t slot, const std::wstring& description, const std::string& sceneName)
{
    Profiles* profiles = Profiles::Instance();
    const std::wstring oldName = FindSaveState(slot);
    const std::wstring newName = SlotPrefix(slot) + description;
    // Read before any delete: the store's delete moves the current profile on to the next one.
    const std::wstring current = profiles->GetCurrentProfileName();
    // An unchanged name reuses the slot's profile and overwrites it in place.
    if (newName != oldName) {
        if (!oldName.empty())
            profiles->DeleteProfile(oldName);
        if (!profiles->CreateProfile(newName)) {
            PLOG_ERROR("Save state: profile could not be made");
            // On failure the player's profile is selected again before false is returned.
            profiles->SelectProfile(current);
            return false;
        }
    }
    // The state must be current while it is written, so the value, the player record and
    // SaveAllProgress all go into the state's profile.
    profiles->SelectProfile(newName);
    profiles->SetValue("Main", "LastScene", "scene:" + sceneName);
    // The progress record goes along, so a state carries progress, diary and game completion.
    if (PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo())
        player->Save();
    SaveAllProgress();
    profiles->SelectProfile(current);
    return true;
}

void SaveStateToSlot(int32_t slot, const std::string& sceneName)
{
    const std::wstring oldName = FindSaveState(slot);
    std::wstring description;
    int32_t result;
    if (oldName.empty()) {
        result = ShowNameDialog("ProfDlgCreateOk", "ProfDlgCreateCancel", "SaveStateDlgCreateText", &description,
                                true, kDescriptionLimit);
    } else {
        // Pre-fills the dialog with the old description, e.g. "DeveloperProfile3boss" gives
        // "boss".
        description = oldName.substr(SlotPrefix(slot).size());
        result = ShowNameDialog("ProfDlgRenameOk", "ProfDlgRenameCancel", "SaveStateDlgRenameText", &description,
                                true, kDescriptionLimit);
    }
    // A cancel leaves the slot as it was.
    if (result != kDialogOk)
        return;
    StoreSaveState(slot, description, sceneName);
}

void LoadStateFromSlot(int32_t slot)
{
    const std::wstring name = FindSaveState(slot);
    if (name.empty()) {
        ShowNameDialog("ProfDlgNoMoreOk", "", "SaveStateDlgStateNotFound", nullptr, false);
        return;
    }
    // The load itself waits for the LoadState board, not this key press.
    if (gGameApp)
        gGameApp->SwitchBoard(new LoadState(name));
}

bool HandleSaveStateKey(int32_t keyCode, std::string sceneName)
{
    // A player's Shift+digit would carry a developer's state into their profile at the next save
    // point, and Ctrl+digit make profiles they never see.
    if (!SaveStatesAllowed())
        return false;
    return HandleSaveStateKey(keyCode, KeyDown(VK_CONTROL), KeyDown(VK_SHIFT), std::move(sceneName));
}

bool HandleSaveStateKey(int32_t keyCode, bool ctrl, bool shift, std::string sceneName)
{
    // ctrl == shift rejects both held as well as neither. Key codes '0' to '9' are 48 to 57, so
    // '7' with Ctrl saves slot 7.
    if (keyCode < '0' || keyCode > '9' || ctrl == shift)
        return false;
    const int32_t slot = keyCode - '0';
    if (ctrl)
        SaveStateToSlot(slot, sceneName);
    else
        LoadStateFromSlot(slot);
    return true;
}

void DrawTextWithShadow(Graphics& g, const std::wstring& text, int32_t y, const Color& color)
{
    // Four copies offset diagonally by one pixel in black at alpha 153 of 255 outline the text
    // drawn on top.
    g.mColor = Color(0, 0, 0, 153);
    g.DrawText(text, 101, y + 1);
    g.DrawText(text, 101, y - 1);
    g.DrawText(text, 99, y + 1);
    g.DrawText(text, 99, y - 1);
    g.mColor = color;
    g.DrawText(text, 100, y);
}

void DrawSaveStateList(Graphics& g)
{
    if (SaveStatesAllowed())
        DrawSaveStateList(g, KeyDown(VK_CONTROL), KeyDown(VK_SHIFT));
}

void DrawSaveStateList(Graphics& g, bool ctrl, bool shift)
{
    Font* font = FONT_CORBEL;
    if (ctrl == shift || !font)
        return;
    g.mFont = font;
    // The heading's baseline lies 20 pixels below where its ascent ends.
    int32_t y = font->Ascent() + 20;
    DrawTextWithShadow(g, ctrl ? L"Save state" : L"Load state", y, Color(221, 221, 221, 255));
    y += font->LineAdvance();

    const std::wstring prefix(kSaveStatePrefix);
    const Color white(255, 255, 255, 255);
    std::vector<std::wstring> names;
    Profiles::Instance()->GetProfileNames(names);
    bool any = false;
    for (const std::wstring& name : names) {
        // A name equal to the prefix is skipped: it has no slot digit to show.
        if (!StartsWith(name, prefix) || name.size() <= prefix.size())
            continue;
        any = true;
        // The slot digit, then the description, e.g. "DeveloperProfile3boss" shows as "3 - boss".
        const std::wstring line = name.substr(prefix.size(), 1) + L" - " + name.substr(prefix.size() + 1);
        DrawTextWithShadow(g, line, y, white);
        y += font->LineAdvance();
    }
    if (!any)
        DrawTextWithShadow(g, L"No saves", y, white);
}

LoadState::LoadState(const std::wstring& saveStateName) : BaseBoard(false), mSaveStateName(saveStateName) {}

void LoadState::OnTransitionDone()
{
    // Only marks the load; Update performs it on its next run.
    mLoadPending = 1;
}

void LoadState::Update()
{
    BaseBoard::Update();
    if (!mLoadPending)
        return;
    // Cleared first so the load runs once.
    mLoadPending = 0;
    Profiles* profiles = Profiles::Instance();
    const std::wstring current = profiles->GetCurrentProfileName();
    GameControllerCommon* controller = GameControllerCommon::Instance();
    // The player's profile is closed before the state is selected, so Load reads the state's data.
    controller->CloseProfile();
    profiles->SelectProfile(mSaveStateName);
    controller->Load();
    StartGameFlow();
    // The player's own profile stays current: its next save point takes the state's progress.
    profiles->SelectProfile(current);
}

} // namespace Pavo
