// The player's progress record as the level controller sees it: something that reads itself from
// the current profile and writes itself back.
#pragma once

namespace Pavo {

class PlayerInfoBase
{
public:
    PlayerInfoBase() = default;
    PlayerInfoBase(const PlayerInfoBase&) = delete;
    PlayerInfoBase& operator=(const PlayerInfoBase&) = delete;
    virtual ~PlayerInfoBase();

    virtual void Save() = 0;
    virtual void Load() = 0;
};

} // namespace Pavo
