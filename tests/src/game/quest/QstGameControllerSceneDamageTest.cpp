// Damaged saved state read from a real profile file: each bad scene or pool entry is reported as
// the store reports it, never crashes, leaves every other scene and pool loading (and, past a
// field or item the scene does not have, the rest of its own scene), and after the next save
// point everything the damage did not touch reads back byte for byte the same; a scene state or a
// pool damaged past reading is kept whole, byte for byte.
#include "QstGameControllerSceneProfileFixture.h"

#include "src/game/quest/QstPoolData.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

const char* const kGoodSceneB = "<Scene draw_fields=\"close\">\n    <Item state=\"taken\" name=\"key\" />\n</Scene>\n";
const char* const kGoodPool = "<Pool>\n    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n</Pool>\n";

struct Damage
{
    const char* name;
    // Null: the entry stays good.
    const char* scene;
    const char* pool;
    // Expected in the trace (a box) or the log; empty: nothing.
    const char* box;
    const char* log;
    // qs2a afterwards.
    const char* key;
    const char* door;
    bool dustVisible;
    std::vector<std::string> stack;
    // Items the pool holds afterwards.
    size_t poolItems;
    // qs2a's entry after the next save point; null: not checked here.
    const char* savedA = nullptr;
    // The pool's entry after the next save point, when the row damages it; null: not checked here.
    const char* savedPool = nullptr;
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

std::string Deep()
{
    std::string text = "<Scene>";
    for (int i = 0; i < 5000; ++i)
        text += "<Field name=\"main\">";
    return text;
}

const std::string kDeep = Deep();

std::string DeepPool()
{
    std::string text = "<Pool>";
    for (int i = 0; i < 100000; ++i)
        text += "<PoolPlace>";
    return text;
}

const std::string kDeepPool = DeepPool();

// One place more than a pool loads, each on a line of its own as the game writes them: the last
// one is on line 1002.
std::string OverfullPool()
{
    std::string text = "<Pool>\n";
    for (int i = 0; i < 1001; ++i)
        text += "    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n";
    return text + "</Pool>\n";
}

const std::string kOverfullPool = OverfullPool();

// A saved pool of two places, the second one damaged as the text shows: the first is good, and still
// nothing of the text is applied.
#define TWO_PLACES(second) \
    "<Pool>\n    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n    " second "\n</Pool>\n"

const Damage kDamages[] = {
    // Damaged past reading: told once, the scene starts anew, and the text outlives the save.
    {"Unparsable", "<Scene><Item name=", nullptr, "saved state of scene \\\"qs2a\\\" in \\\"profile0.prf [Scenes] qs2a\\\" is not XML",
     "saved state is not XML", "normal", "closed", true, {"main"}, 1, "<Scene><Item name="},
    {"CutBeforeItsEnd", "<Scene draw_fields=\"close\"><Item state=\"open\" name=\"door\" />", nullptr, "is not XML",
     "saved state is not XML", "normal", "closed", true, {"main"}, 1,
     "<Scene draw_fields=\"close\"><Item state=\"open\" name=\"door\" />"},
    {"TooDeep", kDeep.c_str(), nullptr, "is not XML", "saved state is not XML", "normal", "closed", true, {"main"}, 1,
     kDeep.c_str()},
    {"WrongRoot", "<Pool draw_fields=\"close\" />", nullptr, "has no root \\\"Scene\\\"", "saved state has no root \"Scene\"",
     "normal", "closed", true, {"main"}, 1, "<Pool draw_fields=\"close\" />"},
    {"MissingField",
     "<Scene draw_fields=\"close\"><Field name=\"main\"><VisibleGroup name=\"dust\" is_visible=\"0\" exception=\"\" />"
     "</Field><Field name=\"gone\" /><Item state=\"taken\" name=\"key\" /></Scene>",
     nullptr, "Try to load from profile field that does not exists: \\\"gone\\\"", "", "taken", "closed", false,
     {"main", "close"}, 1},
    {"MissingItem",
     "<Scene draw_fields=\"close\"><Item state=\"open\" name=\"door\" /><Item state=\"x\" name=\"gone\" />"
     "<Item state=\"taken\" name=\"key\" /></Scene>",
     nullptr, "Try to load from profile item that does not exists: \\\"gone\\\"", "", "taken", "open", true,
     {"main", "close"}, 1},
    // An entry without a name: damaged too, nothing of it applied, and the whole text outlives the
    // save, entries after the nameless one included.
    {"ItemWithoutName",
     "<Scene draw_fields=\"close\"><Item state=\"open\" name=\"door\" /><Item state=\"taken\" />"
     "<Item state=\"taken\" name=\"key\" /></Scene>",
     nullptr, "has an \\\"Item\\\" entry without a name", "saved state has an \"Item\" entry without a name",
     "normal", "closed", true, {"main"}, 1,
     "<Scene draw_fields=\"close\"><Item state=\"open\" name=\"door\" /><Item state=\"taken\" />"
     "<Item state=\"taken\" name=\"key\" /></Scene>"},
    {"FieldWithoutNameFirst",
     "<Scene draw_fields=\"close\"><Field /><Field name=\"main\"><VisibleGroup name=\"dust\" is_visible=\"0\" "
     "exception=\"\" /></Field><Item state=\"open\" name=\"door\" />"
     "<Item state=\"taken\" name=\"key\" /></Scene>",
     nullptr, "has a \\\"Field\\\" entry without a name", "saved state has a \"Field\" entry without a name",
     "normal", "closed", true, {"main"}, 1,
     "<Scene draw_fields=\"close\"><Field /><Field name=\"main\"><VisibleGroup name=\"dust\" is_visible=\"0\" "
     "exception=\"\" /></Field><Item state=\"open\" name=\"door\" />"
     "<Item state=\"taken\" name=\"key\" /></Scene>"},
    // A state a content update renamed: the item starts over, its entry waits for the old file.
    {"UnknownState",
     "<Scene draw_fields=\"close\"><Item state=\"open\" name=\"door\" /><Item state=\"nope\" name=\"key\" /></Scene>",
     nullptr, "", "item \"key\" has no state \"nope\" in \"data\\scenes\\qs2a.xml\"", "normal", "open", true,
     {"main", "close"}, 1,
     "<Scene draw_fields=\"close\">\n    <Item state=\"open\" name=\"door\" />\n    <Item state=\"nope\" name=\"key\" "
     "/>\n</Scene>\n"},
    {"PoolItemMissing", nullptr,
     "<Pool><PoolPlace item=\"qs2b:gone\" item_state=\"normal\" /><PoolPlace item=\"qs2b:key\" item_state=\"taken\" />"
     "</Pool>",
     "", "qs2b:gone", "normal", "closed", true, {"main"}, 1},
    {"PoolSceneMissing", nullptr, "<Pool><PoolPlace item=\"nowhere:key\" item_state=\"taken\" /></Pool>", "",
     "nowhere:key", "normal", "closed", true, {"main"}, 0},
    {"PoolSceneNotPlain", nullptr,
     "<Pool><PoolPlace item=\"../qs2b:key\" item_state=\"taken\" /><PoolPlace item=\"a\\b:key\" "
     "item_state=\"taken\" /></Pool>",
     "", "", "normal", "closed", true, {"main"}, 0},
    // Damaged past reading, or holding what the game never writes: told once, nothing of it applied,
    // and the text outlives the save.
    {"PoolStateMissing", nullptr, "<Pool><PoolPlace item=\"qs2b:key\" /></Pool>",
     "saved pool in \\\"profile0.prf [Pools] attic\\\" has a \\\"PoolPlace\\\" entry without \\\"item_state\\\" (line 1)",
     "Saved pool has a \"PoolPlace\" entry without \"item_state\", kept as it is; the pool starts empty "
     "(\"profile0.prf [Pools] attic\": line 1)",
     "normal", "closed", true, {"main"}, 0, nullptr, "<Pool><PoolPlace item=\"qs2b:key\" /></Pool>"},
    {"PoolUnparsable", nullptr, "<Pool><PoolPlace",
     "saved pool in \\\"profile0.prf [Pools] attic\\\" is not XML",
     "Saved pool is not XML, kept as it is; the pool starts empty (\"profile0.prf [Pools] attic\": ", "normal",
     "closed", true, {"main"}, 0, nullptr, "<Pool><PoolPlace"},
    {"PoolCutBeforeItsEnd", nullptr, "<Pool>\n    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n",
     "is not XML", "Saved pool is not XML, kept as it is", "normal", "closed", true, {"main"}, 0, nullptr,
     "<Pool>\n    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n"},
    {"PoolRootRenamed", nullptr, "<Poom>\n    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n</Poom>\n",
     "has no root \\\"Pool\\\"", "Saved pool has no root \"Pool\", kept as it is", "normal", "closed", true,
     {"main"}, 0, nullptr, "<Poom>\n    <PoolPlace item=\"qs2b:latch\" item_state=\"broken\" />\n</Poom>\n"},
    {"PoolTooDeep", nullptr, kDeepPool.c_str(), "is not XML", "Saved pool is not XML, kept as it is", "normal",
     "closed", true, {"main"}, 0, nullptr, kDeepPool.c_str()},
    {"PoolPlaceTagFlipped", nullptr, TWO_PLACES("<PoolPlacm item=\"qs2b:key\" item_state=\"taken\" />"),
     "has an entry that is not a \\\"PoolPlace\\\" (line 3)", "Saved pool has an entry that is not a \"PoolPlace\"",
     "normal", "closed", true, {"main"}, 0, nullptr,
     TWO_PLACES("<PoolPlacm item=\"qs2b:key\" item_state=\"taken\" />")},
    {"PoolPlaceOpenerFlipped", nullptr, TWO_PLACES("|PoolPlace item=\"qs2b:key\" item_state=\"taken\" />"),
     "has an entry that is not a \\\"PoolPlace\\\" (line 3)", "Saved pool has an entry that is not a \"PoolPlace\"",
     "normal", "closed", true, {"main"}, 0, nullptr,
     TWO_PLACES("|PoolPlace item=\"qs2b:key\" item_state=\"taken\" />")},
    {"PoolItemAttributeFlipped", nullptr, TWO_PLACES("<PoolPlace itel=\"qs2b:key\" item_state=\"taken\" />"),
     "has a \\\"PoolPlace\\\" entry without \\\"item\\\" (line 3)",
     "Saved pool has a \"PoolPlace\" entry without \"item\", kept as it is", "normal", "closed", true, {"main"}, 0,
     nullptr, TWO_PLACES("<PoolPlace itel=\"qs2b:key\" item_state=\"taken\" />")},
    // Whole, but more than a pool loads: taking the first thousand would drop the rest at the save.
    {"PoolOverThePlaceLimit", nullptr, kOverfullPool.c_str(), "has more than 1000 places (line 1002)",
     "Saved pool has more than 1000 places, kept as it is; the pool starts empty (\"profile0.prf [Pools] attic\": "
     "line 1002)",
     "normal", "closed", true, {"main"}, 0, nullptr, kOverfullPool.c_str()},
};

#undef TWO_PLACES

class DamageTest : public ProfileFixture, public ::testing::WithParamInterface<Damage>
{
};

} // namespace

TEST_P(DamageTest, ReportsLoadsTheRestAndKeepsWhatItDidNotTouch)
{
    const Damage& damage = GetParam();
    WriteRooms({"qs2a", "qs2b"});
    // A real profile file holding the damage beside good entries.
    Set("Scenes", "qs2a", damage.scene ? damage.scene : "");
    Set("Scenes", "qs2b", kGoodSceneB);
    Set("Main", "Pools", "attic");
    Set("Pools", "attic", damage.pool ? damage.pool : kGoodPool);
    Set("Notes", "kept", "a,b , c");
    ReloadProfile();
    mLog.clear();

    // What loading a profile's game runs.
    std::vector<QstScene*> scenes = {mStore->GetScene("qs2a"), mStore->GetScene("qs2b")};
    for (QstScene* scene : scenes)
        scene->LoadState();
    mStore->LoadPools();

    const std::string trace = Trace();
    if (*damage.box) {
        EXPECT_NE(trace.find(damage.box), std::string::npos) << trace;
        EXPECT_EQ(trace.find("message box"), trace.rfind("message box")) << "told once: " << trace;
    } else {
        EXPECT_EQ(trace.find("message box"), std::string::npos) << trace;
    }
    if (*damage.log) {
        EXPECT_EQ(LogCount(damage.log), 1) << mLog;
    }

    QstScene* a = scenes[0];
    EXPECT_EQ(StateOf(a, "key"), damage.key);
    EXPECT_EQ(StateOf(a, "door"), damage.door);
    EXPECT_EQ(a->FindField("main")->mVisibleGroups["dust"].mVisible, damage.dustVisible);
    EXPECT_EQ(Stack(a), damage.stack);
    // The other scene and the pool load.
    EXPECT_EQ(StateOf(scenes[1], "key"), "taken");
    EXPECT_EQ(Stack(scenes[1]), (std::vector<std::string>{"main", "close"}));
    size_t held = 0;
    for (const QstPoolPlace& place : mStore->GetPool("attic")->mPlaces)
        held += place.mItem ? 1 : 0;
    EXPECT_EQ(held, damage.poolItems);
    EXPECT_EQ(mStore->FindLevel("nowhere"), nullptr);
    EXPECT_EQ(mStore->mStore.size(), 2u) << "no scene is made for a damaged name";

    // The next save point, written and read back.
    mStore->ClearStore();
    ReloadProfile();
    EXPECT_EQ(Value("Scenes", "qs2b"), kGoodSceneB);
    if (damage.savedA) {
        EXPECT_EQ(Value("Scenes", "qs2a"), damage.savedA);
    }
    EXPECT_EQ(Value("Notes", "kept"), "a,b , c");
    EXPECT_EQ(Value("Main", "Pools"), "attic");
    if (!damage.pool) {
        EXPECT_EQ(Value("Pools", "attic"), kGoodPool);
    } else if (damage.savedPool) {
        EXPECT_EQ(Value("Pools", "attic"), damage.savedPool);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, DamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });
