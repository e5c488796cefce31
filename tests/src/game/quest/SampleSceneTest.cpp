// The sample content's scenes load as the program would read them: the scene file and its painted
// layer set from the program folder, the particle effects beside them, and no error box.
#include "SceneTestSupport.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/AmbientSound.h"

#include <set>
#include <typeinfo>

using namespace Pavo;
using namespace QuestTest;

namespace {

using SampleSceneTest = SceneFixture;

void CopyFromGame(const std::string& relative)
{
    namespace fs = std::filesystem;
    const fs::path to = fs::path(ScratchDir()) / relative;
    fs::remove_all(to);
    fs::create_directories(to.parent_path());
    fs::copy(fs::path(PAVO_GAME_DIR) / relative, to, fs::copy_options::recursive);
}

} // namespace

TEST_F(SampleSceneTest, HallLoadsWithoutAnError)
{
    CopyFromGame("data/scenes/hall.xml");
    CopyFromGame("data/scenes/hall");
    CopyFromGame("data/particles");
    CopyFromGame("data/ambient");
    // The sign's text, as the sample content's language table will carry it.
    WriteLang(L"hall_sign=The old hall\r\n");
    QstScene* hall = MakeScene("hall");
    EXPECT_TRUE(Boxes().empty()) << Trace();
    EXPECT_EQ(LogCount("not found"), 0) << mLog;
    ASSERT_NE(hall->FindField("main"), nullptr);
    ASSERT_NE(hall->FindField("chest"), nullptr);
    EXPECT_NE(hall->mDistortion, nullptr);
    ASSERT_NE(hall->mAmbientSounds, nullptr);
    EXPECT_EQ(hall->mAmbientSounds->sounds.size(), 2u);
    EXPECT_EQ(hall->mItems.size(), 8u);
    // Every layer kind of a scene file is there.
    std::set<std::string> kinds;
    for (auto& [name, field] : hall->mFields)
        for (QstFieldLayer* layer : field->mLayers)
            kinds.insert(typeid(*layer->mLayer).name());
    EXPECT_EQ(kinds.size(), 5u); // image, sea, anim, particles and text
    // The pool picture of the letter belongs to no field.
    ASSERT_EQ(hall->mLayers.size(), 1u);
    EXPECT_EQ(hall->mLayers[0]->mLayer->mData->GetName(), "pool/letter");
    hall->LinkItemUses();
    EXPECT_EQ(hall->FindItem("chest")->FindState("open")->mIncomingUses.size(), 1u);
    EXPECT_TRUE(Boxes().empty()) << Trace();
}
