// What a delay actor needs of the minigame it acts for: starting the minigame's win actions.
#pragma once

namespace Pavo {

class WinActionsRunner
{
public:
    virtual void RunOnWinActions() = 0;

protected:
    ~WinActionsRunner() = default;
};

} // namespace Pavo
