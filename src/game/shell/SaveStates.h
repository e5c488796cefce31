// Developer save states, in developer mode only: Ctrl+digit stores the game in a numbered slot (a
// profile whose name starts "DeveloperProfile<digit>"), Shift+digit brings it back; the quest board
// lists the slots while one of the two keys is held.
#pragma once

#include "framework/graphics/Color.h"
#include "src/game/ground/BaseBoard.h"

#include <cstdint>
#include <string>

namespace Pavo {

class Graphics;

extern const wchar_t* const kSaveStatePrefix; // L"DeveloperProfile"

// The quest board's key handler hands every key here; in developer mode, digits 0-9 (key codes
// 48-57) with exactly one of Ctrl and Shift held save or load. `sceneName` is the board's scene,
// taken by value: the save's question runs the main loop, in which the board may go away. Returns
// true when the key was taken.
bool HandleSaveStateKey(int32_t keyCode, std::string sceneName);
// The same with the modifiers given (the keyboard state read by the caller), developer mode or not.
bool HandleSaveStateKey(int32_t keyCode, bool ctrl, bool shift, std::string sceneName);

// Slot operations (the name dialog asks for a description when saving).
void SaveStateToSlot(int32_t slot, const std::string& sceneName);
void LoadStateFromSlot(int32_t slot);
// The first profile name beginning with the slot's prefix, or empty.
std::wstring FindSaveState(int32_t slot);
// Saving without the dialog: the slot's state under the description (an old state of another
// description is deleted first), with "LastScene" = the scene and the game's progress. The current
// profile stays current. False when the state profile could not be made.
bool StoreSaveState(int32_t slot, const std::wstring& description, const std::string& sceneName);

// Called by the quest board after its children: in developer mode, the list of states while
// exactly one of Ctrl and Shift is held; nothing otherwise.
void DrawSaveStateList(Graphics& g);
void DrawSaveStateList(Graphics& g, bool ctrl, bool shift);
// The text with a dark outline, at x 100 with y its baseline (the font is the caller's).
void DrawTextWithShadow(Graphics& g, const std::wstring& text, int32_t y, const Color& color);

// The board the load key switches to: loads the state once its transition is over, then restarts
// the game flow from it.
class LoadState : public BaseBoard
{
public:
    std::wstring mSaveStateName;
    uint8_t mLoadPending = 0;

    explicit LoadState(const std::wstring& saveStateName);
    void OnTransitionDone() override;
    void Update() override;
};

} // namespace Pavo
