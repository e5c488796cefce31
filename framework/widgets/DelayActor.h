// A widget that is never shown: a won minigame hands one to the application's deferred delete, and
// deleting it (after the current update step) starts the minigame's win actions.
#pragma once

#include "framework/widgets/Widget.h"

namespace Pavo {

class WinActionsRunner;

class DelayActor : public Widget
{
public:
    // Not owned.
    WinActionsRunner* mMinigame = nullptr;

    explicit DelayActor(WinActionsRunner* minigame);
    ~DelayActor() override;
};

} // namespace Pavo
