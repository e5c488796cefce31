/*
 * All of its work is in the destructor: deleting it runs the minigame's win actions, if a minigame
 * was given.
 */
#include "framework/widgets/DelayActor.h"

#include "framework/widgets/WinActionsRunner.h"

namespace Pavo {

DelayActor::DelayActor(WinActionsRunner* minigame) : mMinigame(minigame) {}

DelayActor::~DelayActor()
{
    if (mMinigame)
        mMinigame->RunOnWinActions();
}

} // namespace Pavo
