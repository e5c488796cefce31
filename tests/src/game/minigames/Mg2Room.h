// The room of the lock15, spy-glass and puzzle tests (data/scenes/mg2_room.xml over the layer set
// mg2_room), with the tutorial texts of those games.
#pragma once

#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldLock15.h"

#include "src/Profiles.h"

namespace MinigameTest {

// Every tile of the lock home and still, then the block of `block` turned one place (and settled),
// so that one turn the other way solves it.
inline void OneTurnFromSolved(Pavo::QstFieldLock15* lock, int32_t block, bool clockwise)
{
    for (int32_t p = 0; p < Pavo::QstFieldLock15::kPlaces; ++p) {
        lock->mTiles[p] = Pavo::QstFieldLock15::Tile{};
        lock->mTiles[p].mPart = lock->mPlaces[p];
        lock->mTiles[p].mHome = p;
    }
    lock->Turn(block, clockwise);
    for (int32_t p = 0; p < Pavo::QstFieldLock15::kPlaces; ++p)
        lock->MoveTile(p, true);
    lock->mAnimating = false;
    lock->mAnimT = 0;
}

class Mg2Room : public MinigameHarness
{
protected:
    static constexpr const char* kKey = "mg2_room:l15key";

    void SetUp() override
    {
        MinigameHarness::SetUp();
        WriteLang(L"[Tutor]\r\nlock15=Turn the tiles\r\npuzzle=Join the parts\r\n");
    }
    // The room's XML with one text replaced (a field's attributes changed for a test).
    static std::string RoomXml(const std::string& from = "", const std::string& to = "")
    {
        return ReadMinigameData("scenes/mg2_room.xml", from, to);
    }
    Pavo::QstScene* LoadMg2Room(const std::string& from = "", const std::string& to = "")
    {
        return LoadScene("mg2_room", RoomXml(from, to), "mg2_room");
    }
    // The scene released and loaded again, as a new run of the game does, from the given saved
    // scene state instead of its own: shown, then its state loaded, or with `loadFirst` in the
    // cluster's order (the state read before the scene is shown for the first time).
    Pavo::QstScene* ReloadWithState(const std::string& stateXml, bool loadFirst = false)
    {
        const std::string name = mScene->mName;
        mManager->RemoveChild(mScene);
        mScene = nullptr;
        mStore->ClearStore();
        mApp->SweepDeferredDeletes();
        ::Profiles::Instance()->SetValue("Scenes", name, stateXml);
        ReloadProfile();
        if (loadFirst) {
            if (Pavo::QstScene* scene = mStore->GetScene(name))
                scene->LoadState();
            return ShowScene(name);
        }
        Pavo::QstScene* scene = ShowScene(name);
        if (scene)
            scene->LoadState();
        return scene;
    }
    // A field's saved state, as the scene writes it.
    static std::string StateXml(const std::string& field, const std::string& attributes,
                                const std::string& children = "")
    {
        return "<Scene><Field name=\"" + field + "\" " + attributes + ">" + children + "</Field></Scene>";
    }
};

} // namespace MinigameTest
