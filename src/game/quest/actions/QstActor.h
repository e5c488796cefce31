// The scene's agent for running actions: what actions ask about items and states goes through it.
// It knows its scene; the pool of the scene's cluster is looked up on first use and kept.
#pragma once

#include "framework/graphics/Vector2F.h"

#include <string>

namespace Pavo {

class QstItem;
class QstPoolData;
class QstScene;

class QstActor
{
public:
    QstScene* mScene = nullptr;
    // Null until first looked up.
    QstPoolData* mPool = nullptr;

    QstActor(QstScene* scene, QstPoolData* pool);
    QstActor(const QstActor&) = delete;
    QstActor& operator=(const QstActor&) = delete;
    virtual ~QstActor();

    QstScene* GetScene() const { return mScene; }
    // Where what an action says for the player goes (a diary record, a bubble): the scene the player
    // is in, which a cut scene's end has already made its return scene; where none is (a game
    // resumed inside a hidden-object level or a cut scene shows no quest board yet), the scene that
    // holds the action, which a level's won group returns to.
    QstScene* PlayersScene() const;

    // "item" of this scene, or "scene:item" of a scene of the store.
    QstItem* ResolveItem(const std::string& name);
    // The item's current state name; empty when there is no such item.
    std::string GetItemState(const std::string& name);
    // The pool of the scene's cluster, through the scene store on first use.
    QstPoolData* GetPool();
    // The named item (the own item when the name is empty) into the pool; a missing item is logged.
    // `flyFromPos` may be null.
    void ToPool(QstItem* ownItem, const std::string& itemName, const std::string& newState,
                const std::string& arrivalActionName, const std::string& dstItemName, bool noFly,
                const std::string& flyFromItemName, const Vector2F* flyFromPos);
    void RemoveFromPool(QstItem* ownItem, const std::string& itemName);
    // The pool's entry of the item shows its current state again.
    void UpdatePoolItem(const std::string& itemName);
};

} // namespace Pavo
