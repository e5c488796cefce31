// The level store of the editor's scene copies, apart from the game's own scenes, with inventory
// pools of its own, so nothing done in the editor reaches the player's scenes or inventory.
#pragma once

#include "src/game/editor/QstSceneEditor.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GameControllerDer.h"

#include <map>
#include <string>

namespace Pavo {

class QstPoolData;

class QstGameControllerSceneEditor : public GameControllerDer<QstSceneEditor, GameControllerCommon, StoreAll>
{
public:
    // Owned, by pool name.
    std::map<std::string, QstPoolData*> mPoolData;

    // Made on the first call, which the game's initialisation makes after the common controller's.
    static QstGameControllerSceneEditor* Instance();
    // At exit, before the common controller goes.
    static void DestroyInstance();

    ~QstGameControllerSceneEditor() override;

    // The copy of the scene named by the current name: loaded once, then kept; it becomes the
    // common controller's current level. Null while no name is set.
    QstSceneEditor* GetCurrentEditor();
    // The store's own pool of that name, made empty on first request.
    QstPoolData* GetPool(const std::string& name);
    // Scenes, then pools.
    void ClearStore() override;

private:
    QstGameControllerSceneEditor();
    void DeletePools();
};

// Set while the store exists.
extern QstGameControllerSceneEditor* gQstGameControllerSceneEditor;

} // namespace Pavo
