/*
 * Default board behaviour: most hooks do nothing. Update drives each frame, stepping the shared
 * frame timer and passing its smoothed time to the process list when mRunProcesses is set, then to
 * Tick. It also updates the children and invalidates the board.
 */
#include "src/game/ground/BaseBoard.h"

#include "framework/widgets/Process.h"
#include "src/game/ground/BoardFrameTimer.h"

namespace Pavo {

BaseBoard::BaseBoard(bool needsLoading) : mNeedsLoading(needsLoading ? 1 : 0) {}

void BaseBoard::Init() {}

std::string BaseBoard::GetBoardId()
{
    return std::string();
}

std::string BaseBoard::GetMusicId()
{
    // With no override, the music id is the board id, which is empty here.
    return GetBoardId();
}

void BaseBoard::OnTransitionDone() {}

int32_t BaseBoard::GetImagesToLoad()
{
    return 0;
}

void BaseBoard::LoadImages() {}

void BaseBoard::OnActivate() {}

void BaseBoard::OnLeave() {}

void BaseBoard::Tick(float) {}

void BaseBoard::OnAppDeactivated() {}

void BaseBoard::OnAppActivated() {}

void BaseBoard::OnScreenModeChanged(bool) {}

bool BaseBoard::HasEndToCome() const
{
    return false;
}

void BaseBoard::Update()
{
    // The timer is stepped exactly once per board update, before anything uses the frame time.
    const float frameTime = BoardFrameTimer::Instance().Step();
    if (mRunProcesses)
        Process::UpdateAll(frameTime);
    Tick(frameTime);
    Widget::Update();
    Invalidate();
}

void ActivateBoard(BaseBoard* board)
{
    // The reset must come before OnActivate, so time spent loading does not count as a frame.
    BoardFrameTimer::Instance().Reset();
    board->OnActivate();
}

} // namespace Pavo
