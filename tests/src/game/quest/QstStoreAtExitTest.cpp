// An exit() from inside a library (Xlib's, when the X server goes away) runs none of the program's
// own exit path, only the destructors of the statics, in whatever order they were made: a store
// holding a scene with its ambient set and a pool with an item must end without touching a static
// that died before it.
#include "QstGameControllerSceneStoreFixture.h"

#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"

#include <cstdlib>

using namespace Pavo;
using namespace QuestTest;

namespace {

// Each run is a process of its own, so the store is made before the pool registry and the ambient
// sets' list, and outlives both in a destruction by reverse order.
class StoreAtExitTest : public StoreFixture
{
};

} // namespace

TEST_F(StoreAtExitTest, AnExitFromALibraryWithAScenePoolAndAmbientSetEndsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string xml = ReadQs2Fixture("qs2_room.xml");
            const std::string none = "ambient_sounds=\"\"";
            xml.replace(xml.find(none), none.size(), "ambient_sounds=\"hall\"");
            WriteScene("qs2exit", xml);
            QstScene* scene = mStore->GetScene("qs2exit");
            scene->Prepare();
            mStore->GetPool("attic")->PutItem(scene->FindItem("key"), "taken", "", nullptr, true, nullptr, nullptr);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}
