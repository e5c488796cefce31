// What the scene store's tests share: fixture scenes written under chosen names, the store emptied
// and forgotten after each test, and the game ini's clusters set by the test.
#pragma once

#include "SceneTestSupport.h"

#include "src/game/quest/QstGameControllerScene.h"

#include <fstream>
#include <sstream>

namespace QuestTest {

inline std::string ReadQs2Fixture(const std::string& name)
{
    std::ifstream in(std::string(PAVO_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StoreFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mStore = Pavo::QstGameControllerScene::Instance();
        // Scenes other tests left behind (looked up through the store) go first.
        mStore->ClearStore();
    }
    void TearDown() override
    {
        mStore->ClearStore();
        mStore->mCurrentName.clear();
        Pavo::GameControllerCommon::Instance()->ReleaseCurrentLevel();
        SceneFixture::TearDown();
    }
    // The room fixture under each name.
    static void WriteRooms(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            WriteScene(name, ReadQs2Fixture("qs2_room.xml"));
    }

    Pavo::QstGameControllerScene* mStore = nullptr;
};

} // namespace QuestTest
