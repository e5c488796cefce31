/*
 * Holds the single controller in a function-local static and owns the four shared layouts, loaded
 * from fixed folders. Instance publishes the pointer in gGameControllerCommon, and the destructor
 * clears it.
 */
#include "src/game/shell/GameControllerCommon.h"

#include "src/game/shell/GuiLayout.h"

#include <memory>

namespace Pavo {

GameControllerCommon* gGameControllerCommon = nullptr;

const char* const GameControllerCommon::kFrameFolder = "data/gui/ramka/";
const char* const GameControllerCommon::kDiaryFolder = "data/gui/notebook/";
const char* const GameControllerCommon::kInGameMenuFolder = "data/gui/ingamemenu/";
const char* const GameControllerCommon::kOptionsFolder = "data/gui/options/";

GameControllerCommon* GameControllerCommon::Instance()
{
    static std::unique_ptr<GameControllerCommon> instance(new GameControllerCommon());
    // This runs on every call, not only the first, and always stores the same pointer.
    gGameControllerCommon = instance.get();
    return instance.get();
}

GameControllerCommon::~GameControllerCommon()
{
    FreeSharedLayouts();
    // The global is cleared only while it still points at this object.
    if (gGameControllerCommon == this)
        gGameControllerCommon = nullptr;
}

void GameControllerCommon::LoadSharedLayouts()
{
    // Freeing first means a second call replaces the layouts rather than leaking them.
    FreeSharedLayouts();
    mFrameLayout = new GuiLayout(kFrameFolder, true);
    mDiaryLayout = new GuiLayout(kDiaryFolder, true);
    mInGameMenuLayout = new GuiLayout(kInGameMenuFolder, true);
    mOptionsLayout = new GuiLayout(kOptionsFolder, true);
}

void GameControllerCommon::FreeSharedLayouts()
{
    // Each pointer is set to null after the delete, so a second FreeSharedLayouts is harmless; the
    // destructor calls it again after any earlier explicit call.
    for (GuiLayout** layout : {&mFrameLayout, &mDiaryLayout, &mInGameMenuLayout, &mOptionsLayout}) {
        delete *layout;
        *layout = nullptr;
    }
}

} // namespace Pavo
