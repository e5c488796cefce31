// A level the player can be in (a quest scene or a hidden-object level), kept by name in a level
// store that creates it, initialises it once and saves and restores its state in the profile.
#pragma once

#include <string>

namespace Pavo {

class LevelBase
{
public:
    std::string mName;

    explicit LevelBase(const std::string& name);
    LevelBase(const LevelBase&) = delete;
    LevelBase& operator=(const LevelBase&) = delete;
    virtual ~LevelBase();

    // Called once by the store right after construction; a plain level has nothing to load.
    virtual void Init();
    virtual void SaveState() = 0;
    virtual void LoadState() = 0;
};

} // namespace Pavo
