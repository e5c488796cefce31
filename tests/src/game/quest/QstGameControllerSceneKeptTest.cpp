// Saved state the game cannot apply is kept, never wiped by the next save: a scene whose file
// fails to load leaves its [Scenes] entry and the pool entries of its items as they were, so the
// file coming back brings everything back; entries naming fields, groups, items or item states a
// content update removed are carried over as they were.
#include "QstGameControllerSceneProfileFixture.h"

#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"

#include <filesystem>

using namespace Pavo;
using namespace QuestTest;

namespace {

// qs2a as a player left it: two items moved on, a group hidden, a close-up open.
const char* const kSavedA = "<Scene draw_fields=\"close\">\n"
                            "    <Field name=\"main\">\n"
                            "        <VisibleGroup name=\"dust\" is_visible=\"0\" exception=\"\" />\n"
                            "    </Field>\n"
                            "    <Item state=\"open\" name=\"door\" />\n"
                            "    <Item state=\"taken\" name=\"key\" />\n"
                            "</Scene>\n";
// qs2a's coin between two items of qs2b.
const char* const kSavedPool = "<Pool>\n"
                               "    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n"
                               "    <PoolPlace item=\"qs2a:coin\" item_state=\"gone\" />\n"
                               "    <PoolPlace item=\"qs2b:key\" item_state=\"taken\" />\n"
                               "</Pool>\n";

// Full names of the items in place order.
std::vector<std::string> PoolItems(QstPoolData* pool)
{
    std::vector<std::string> names;
    for (const QstPoolPlace& place : pool->mPlaces)
        if (place.mItem && place.mItem->mItem)
            names.push_back(place.mItem->mItem->mFullName + "/" + place.mItem->mStateDraw->mState->mName);
    return names;
}

struct Breakage
{
    const char* name;
    // The room file's text made bad; null: the file is gone.
    std::string (*damage)(const std::string& good);
};

void PrintTo(const Breakage& breakage, std::ostream* out)
{
    *out << breakage.name;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

const Breakage kBreakages[] = {
    {"Missing", nullptr},
    {"Cut", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    // A scene-level error: nothing after it is read.
    {"NoAmbientSounds", [](const std::string& good) { return Replaced(good, "ambient_sounds=\"\"", ""); }},
    // An error inside a field: the rest of the scene loads, without the key.
    {"ItemWithoutName", [](const std::string& good) { return Replaced(good, "<Item name=\"key\">", "<Item>"); }},
};

class KeptTest : public ProfileFixture, public ::testing::WithParamInterface<Breakage>
{
protected:
    // What loading a profile's game runs for the two rooms.
    void LoadGame()
    {
        for (const char* name : {"qs2a", "qs2b"})
            mStore->GetScene(name)->LoadState();
        mStore->LoadPools();
    }
};

} // namespace

TEST_P(KeptTest, ASceneThatFailsToLoadKeepsItsSavedStateUntilItsFileComesBack)
{
    const Breakage& breakage = GetParam();
    WriteRooms({"qs2a", "qs2b"});
    Set("Scenes", "qs2a", kSavedA);
    Set("Main", "Pools", "attic");
    Set("Pools", "attic", kSavedPool);
    ReloadProfile();

    const std::string file = ScratchDir() + "/data/scenes/qs2a.xml";
    if (breakage.damage)
        std::ofstream(file, std::ios::binary) << breakage.damage(ReadQs2Fixture("qs2_room.xml"));
    else
        std::filesystem::remove(file);
    LoadGame();
    EXPECT_NE(Trace().find("qs2a.xml"), std::string::npos) << "the scene's error box";
    std::vector<std::string> held = PoolItems(mStore->GetPool("attic"));
    EXPECT_EQ(std::count(held.begin(), held.end(), "qs2b:latch/broken"), 1);
    EXPECT_EQ(std::count(held.begin(), held.end(), "qs2b:key/taken"), 1);

    // The next save point leaves both entries as they were.
    mStore->ClearStore();
    ReloadProfile();
    EXPECT_EQ(Value("Scenes", "qs2a"), kSavedA);
    EXPECT_EQ(Value("Pools", "attic"), kSavedPool);

    // The good file again: everything is back.
    WriteRooms({"qs2a"});
    mLog.clear();
    LoadGame();
    QstScene* a = mStore->GetScene("qs2a");
    EXPECT_EQ(StateOf(a, "door"), "open");
    EXPECT_EQ(StateOf(a, "key"), "taken");
    EXPECT_FALSE(a->FindField("main")->mVisibleGroups["dust"].mVisible);
    EXPECT_EQ(Stack(a), (std::vector<std::string>{"main", "close"}));
    EXPECT_EQ(PoolItems(mStore->GetPool("attic")),
              (std::vector<std::string>{"qs2b:latch/broken", "qs2a:coin/gone", "qs2b:key/taken"}));
    mStore->ClearStore();
    EXPECT_EQ(Value("Scenes", "qs2a"), kSavedA);
    EXPECT_EQ(Value("Pools", "attic"), kSavedPool);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptTest, ::testing::ValuesIn(kBreakages),
                         [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

TEST_F(ProfileFixture, EntriesForWhatAContentUpdateRemovedAreCarriedOver)
{
    WriteRooms({"qs2a"});
    Set("Scenes", "qs2a",
        "<Scene draw_fields=\"close\">\n"
        "    <Field name=\"gone\" CloseHidden=\"1\" />\n"
        "    <Field name=\"main\">\n"
        "        <VisibleGroup name=\"smoke\" is_visible=\"1\" exception=\"room/pipe\" />\n"
        "        <VisibleGroup name=\"dust\" is_visible=\"0\" exception=\"\" />\n"
        "    </Field>\n"
        "    <Item state=\"x\" name=\"lost\" />\n"
        "    <Item state=\"taken\" name=\"key\" />\n"
        "</Scene>\n");
    Set("Main", "Pools", "attic");
    Set("Pools", "attic",
        "<Pool>\n"
        "    <PoolPlace item=\"qs2a:lost\" item_state=\"normal\" />\n"
        "    <PoolPlace item=\"qs2a:latch\" item_state=\"broken\" />\n"
        "    <PoolPlace item=\"qs2a:coin\" item_state=\"melted\" />\n"
        "</Pool>\n");
    ReloadProfile();

    QstScene* scene = mStore->GetScene("qs2a");
    scene->LoadState();
    mStore->LoadPools();
    // Each is reported, and what follows it still loads.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Try to load from profile field that does not exists: \"gone\"\nScene/Field(\"gone\")",
                           "Try to load from profile visible group that does not exists: \"smoke\"\n"
                           "Scene/Field(\"main\")/VisibleGroup(\"smoke\")",
                           "Try to load from profile item that does not exists: \"lost\"\nScene/Item(\"lost\")",
                       }));
    EXPECT_FALSE(scene->FindField("main")->mVisibleGroups["dust"].mVisible);
    EXPECT_EQ(StateOf(scene, "key"), "taken");
    EXPECT_EQ(Stack(scene), (std::vector<std::string>{"main", "close"}));
    QstPoolData* pool = mStore->GetPool("attic");
    EXPECT_EQ(PoolItems(pool), (std::vector<std::string>{"qs2a:latch/broken"}));

    // The player goes on; the next save keeps the unknown entries beside the new state, the pool's
    // in their places, unless the pool holds that item again.
    scene->FindItem("door")->SetState("open", true);
    pool->PutItem(scene->FindItem("key"), "taken", "", nullptr, true, nullptr, nullptr);
    pool->PutItem(scene->FindItem("coin"), "gone", "", nullptr, true, nullptr, nullptr);
    mStore->ClearStore();
    ReloadProfile();
    EXPECT_EQ(Value("Scenes", "qs2a"), "<Scene draw_fields=\"close\">\n"
                                       "    <Field name=\"gone\" CloseHidden=\"1\" />\n"
                                       "    <Field name=\"main\">\n"
                                       "        <VisibleGroup name=\"dust\" is_visible=\"0\" exception=\"\" />\n"
                                       "        <VisibleGroup name=\"smoke\" is_visible=\"1\" exception=\"room/pipe\" />\n"
                                       "    </Field>\n"
                                       "    <Item state=\"gone\" name=\"coin\" />\n"
                                       "    <Item state=\"open\" name=\"door\" />\n"
                                       "    <Item state=\"taken\" name=\"key\" />\n"
                                       "    <Item state=\"x\" name=\"lost\" />\n"
                                       "</Scene>\n");
    EXPECT_EQ(Value("Pools", "attic"), "<Pool>\n"
                                       "    <PoolPlace item=\"qs2a:lost\" item_state=\"normal\" />\n"
                                       "    <PoolPlace item=\"qs2a:latch\" item_state=\"broken\" />\n"
                                       "    <PoolPlace item=\"qs2a:key\" item_state=\"taken\" />\n"
                                       "    <PoolPlace item=\"qs2a:coin\" item_state=\"gone\" />\n"
                                       "</Pool>\n");
}

// A content update renames one state of an item by one bit: the item shows its start state, the
// saved entry outlives every save until the old file is back, and the player moving the item on
// under the update is what then counts.
TEST_F(ProfileFixture, ASavedItemStateTheSceneNoLongerHasIsCarriedUntilThePlayerMovesTheItem)
{
    const std::string update =
        Replaced(ReadQs2Fixture("qs2_room.xml"), "<State name=\"taken\"/>", "<State name=\"takeo\"/>");
    WriteScene("qs2a", update);
    Set("Scenes", "qs2a", kSavedA);
    ReloadProfile();
    mLog.clear();
    QstScene* scene = mStore->GetScene("qs2a");
    scene->LoadState();
    EXPECT_EQ(StateOf(scene, "key"), "normal");
    EXPECT_EQ(StateOf(scene, "door"), "open");
    EXPECT_EQ(LogCount("Scene \"qs2a\": item \"key\" has no state \"taken\" in \"" + scene->mFileName + "\""),
              1)
        << mLog;
    EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
    mStore->ClearStore();
    ReloadProfile();
    EXPECT_EQ(Value("Scenes", "qs2a"), kSavedA);

    // The old file back: the key is taken again.
    WriteRooms({"qs2a"});
    scene = mStore->GetScene("qs2a");
    scene->LoadState();
    EXPECT_EQ(StateOf(scene, "key"), "taken");
    mStore->ClearStore();
    EXPECT_EQ(Value("Scenes", "qs2a"), kSavedA);

    // Under the update again the player takes the key: the new state replaces the carried one.
    WriteScene("qs2a", update);
    scene = mStore->GetScene("qs2a");
    scene->LoadState();
    ASSERT_EQ(StateOf(scene, "key"), "normal");
    ASSERT_TRUE(scene->FindItem("key")->SetState("takeo", true));
    mStore->ClearStore();
    ReloadProfile();
    EXPECT_EQ(Value("Scenes", "qs2a"), Replaced(kSavedA, "state=\"taken\"", "state=\"takeo\""));
}
