// A store of one kind of level (quest scenes, hidden-object levels): levels made on demand by name,
// kept until the store is cleared, and the cached current level, which the controller can make
// the store forget when a level of another kind becomes current.
#pragma once

#include "framework/base/Delegate.h"

#include <map>
#include <string>

namespace Pavo {

// The store policy of every store: a level stays until the store is cleared.
struct StoreAll
{
};

template <class Level, class Controller, class Policy = StoreAll> class GameControllerDer
{
public:
    // Owned, by name.
    std::map<std::string, Level*> mStore;
    std::string mCurrentName;
    // The current level while this store's kind is the one the player is in; null otherwise.
    Level* mCachedLevel = nullptr;

    GameControllerDer() { Controller::Instance()->RegisterStore(ClearStoreDelegate()); }
    GameControllerDer(const GameControllerDer&) = delete;
    GameControllerDer& operator=(const GameControllerDer&) = delete;

    // Deletes the levels without saving them.
    virtual ~GameControllerDer()
    {
        Controller* controller = Controller::Instance();
        controller->UnregisterStore(ClearStoreDelegate());
        DropCachedLevel();
        DeleteLevels();
    }

    virtual void SetCurrentName(const std::string& name) { mCurrentName = name; }
    // The level stays in the store.
    virtual void ForgetCurrentLevel() { mCachedLevel = nullptr; }
    // Every level writes its state, then all are deleted.
    virtual void ClearStore()
    {
        SaveLevels();
        DropCachedLevel();
        DeleteLevels();
    }
    // Only while a level of this store is current.
    virtual void SaveStore()
    {
        if (mCachedLevel)
            SaveLevels();
    }

    // Made, stored and initialised on first request. Stored before its Init, so a level whose
    // loading reaches back for itself finds it instead of making a second one.
    Level* GetLevel(const std::string& name)
    {
        auto found = mStore.find(name);
        if (found != mStore.end())
            return found->second;
        Level* level = new Level(name);
        mStore.emplace(name, level);
        level->Init();
        return level;
    }

    Level* FindLevel(const std::string& name) const
    {
        auto found = mStore.find(name);
        return found != mStore.end() ? found->second : nullptr;
    }

    // The level of the current name, made on demand and registered with the controller as the one
    // current level; null while no name is set.
    Level* GetCurrentLevel()
    {
        Controller* controller = Controller::Instance();
        while (mCachedLevel && mCachedLevel->mName != mCurrentName) {
            controller->ReleaseCurrentLevel();
            // Only the registered store is told; a cache the controller no longer knows of goes too.
            if (mCachedLevel && mCachedLevel->mName != mCurrentName)
                ForgetCurrentLevel();
        }
        if (mCachedLevel)
            return mCachedLevel;
        if (mCurrentName.empty())
            return nullptr;
        controller->ReleaseCurrentLevel();
        mCachedLevel = GetLevel(mCurrentName);
        controller->SetCurrentLevel(mCachedLevel, Delegate<void()>(this, &GameControllerDer::ForgetCurrentLevel));
        return mCachedLevel;
    }

protected:
    void SaveLevels()
    {
        for (auto& [name, level] : mStore)
            level->SaveState();
    }

    // The controller never keeps a level this store is about to delete.
    void DropCachedLevel()
    {
        Controller* controller = Controller::Instance();
        if (mCachedLevel && controller->mCurrentLevel == mCachedLevel)
            controller->ReleaseCurrentLevel();
        mCachedLevel = nullptr;
    }

    void DeleteLevels()
    {
        std::map<std::string, Level*> levels;
        levels.swap(mStore);
        for (auto& [name, level] : levels)
            delete level;
    }

private:
    Delegate<void()> ClearStoreDelegate() { return Delegate<void()>(this, &GameControllerDer::ClearStore); }
};

} // namespace Pavo
