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
    // Where what an action says for the player goes (a diary record, a bubble): while an end's
    // actions start, the scene that end returns the player to (ReturningPlayerTo); otherwise the
    // scene the player is in, or where none is (a game resumed inside a hidden-object level or a cut
    // scene shows no quest board yet), the scene that holds the action.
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

// For its lifetime, the scene an end returns the player to (a cut scene's return scene, a won
// level's scene) is the player's scene for the actions that end starts: they write where the player
// comes back to, whichever board is up or switching meanwhile. Nests.
class ReturningPlayerTo
{
public:
    explicit ReturningPlayerTo(QstScene* scene);
    ~ReturningPlayerTo();
    ReturningPlayerTo(const ReturningPlayerTo&) = delete;
    ReturningPlayerTo& operator=(const ReturningPlayerTo&) = delete;

private:
    QstScene* mOuter;
};

} // namespace Pavo
