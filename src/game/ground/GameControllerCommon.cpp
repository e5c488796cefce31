#include "src/game/ground/GameControllerCommon.h"

#include "src/Profiles.h"
#include "src/game/ground/GameHost.h"
#include "src/game/ground/GuiLayout.h"

#include <algorithm>
#include <memory>

namespace Pavo {

GameControllerCommon* gGameControllerCommon = nullptr;

const char* const GameControllerCommon::kFrameFolder = "data/gui/ramka/";
const char* const GameControllerCommon::kDiaryFolder = "data/gui/notebook/";
const char* const GameControllerCommon::kInGameMenuFolder = "data/gui/ingamemenu/";
const char* const GameControllerCommon::kOptionsFolder = "data/gui/options/";

GameControllerCommon::GameControllerCommon() : mPlayerInfo(std::make_unique<PlayerInfo>())
{
    mPlayerInfoBase = mPlayerInfo.get();
}

GameControllerCommon* GameControllerCommon::Instance()
{
    // Never destroyed: the level controllers registered with it may be reached at any time before
    // the process ends, whatever order the statics die in.
    static GameControllerCommon* const instance = new GameControllerCommon();
    gGameControllerCommon = instance;
    return instance;
}

GameControllerCommon::~GameControllerCommon()
{
    FreeSharedLayouts();
    if (gGameControllerCommon == this)
        gGameControllerCommon = nullptr;
}

void GameControllerCommon::LoadSharedLayouts()
{
    FreeSharedLayouts();
    mFrameLayout = new GuiLayout(kFrameFolder, true);
    mDiaryLayout = new GuiLayout(kDiaryFolder, true);
    mInGameMenuLayout = new GuiLayout(kInGameMenuFolder, true);
    mOptionsLayout = new GuiLayout(kOptionsFolder, true);
}

void GameControllerCommon::FreeSharedLayouts()
{
    for (GuiLayout** layout : {&mFrameLayout, &mDiaryLayout, &mInGameMenuLayout, &mOptionsLayout}) {
        delete *layout;
        *layout = nullptr;
    }
}

void GameControllerCommon::CloseProfile()
{
    // Before the stores save: a step cut off by the exit, a switch or deletion of player or a
    // developer state's load is written whole. Every one of them comes through here.
    if (GameHost* host = GameHost::Get())
        host->EndStepUnderWay();
    ReleaseCurrentLevel();
    // A copy: a store may unregister while it is cleared.
    for (const Delegate<void()>& clearStore : std::vector<Delegate<void()>>(mStoreClearers))
        clearStore();
    if (Profiles::Instance()->LoadCurrentProfile())
        Save();
}

void GameControllerCommon::RegisterStore(const Delegate<void()>& clearStore)
{
    mStoreClearers.push_back(clearStore);
}

void GameControllerCommon::UnregisterStore(const Delegate<void()>& clearStore)
{
    mStoreClearers.erase(std::remove(mStoreClearers.begin(), mStoreClearers.end(), clearStore),
                         mStoreClearers.end());
}

} // namespace Pavo
