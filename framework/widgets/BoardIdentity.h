// What a board transition needs of a board beyond its widget: the name under which the board
// stands in the [ScreenEffect] keys of the game ini. The game's boards implement it.
#pragma once

#include <string>

namespace Pavo {

class BoardIdentity
{
public:
    // Empty for boards that have no name there.
    virtual std::string GetBoardId() = 0;

protected:
    ~BoardIdentity() = default;
};

} // namespace Pavo
