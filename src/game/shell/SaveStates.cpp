#include "src/game/shell/SaveStates.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

const wchar_t* const kSaveStatePrefix = L"DeveloperProfile";

bool HandleSaveStateKey(int32_t keyCode, const std::string& sceneName)
{
    return HandleSaveStateKey(keyCode, false, false, sceneName);
}

bool HandleSaveStateKey(int32_t, bool, bool, const std::string&)
{
    PLOG_INFO("Save states: not built yet");
    return false;
}

void SaveStateToSlot(int32_t, const std::string&) {}
void LoadStateFromSlot(int32_t) {}
std::wstring FindSaveState(int32_t) { return {}; }
void DrawSaveStateList(Graphics&) {}
void DrawSaveStateList(Graphics&, bool, bool) {}

LoadState::LoadState(const std::wstring& saveStateName) : BaseBoard(false), mSaveStateName(saveStateName) {}
void LoadState::OnTransitionDone() { mLoadPending = 1; }
void LoadState::Update() { BaseBoard::Update(); }

} // namespace Pavo
