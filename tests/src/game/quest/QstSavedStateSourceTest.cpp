// Damaged saved state read from a real profile file: every line the store writes about it names the
// profile's file and entry, and the line inside the saved text where there is an element.
#include "QstGameControllerSceneProfileFixture.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

// One damaged-state case: the text stored under the scene entry or the pool entry, and the log
// line expected for it.
struct SavedStateFault
{
    // Printed for the parameter and used as the test-name suffix, so each must be unique and a
    // valid identifier.
    const char* name;
    // Null: the entry stays empty.
    const char* scene;
    // Like the scene, null leaves the pool entry empty; every case sets only one of the two.
    const char* pool;
    // For the cases whose text is not XML, the expected line stops at the colon after the entry
    // and carries no line number.
    const char* line;
};

// Makes failure output show the case's name instead of its raw pointer fields.
void PrintTo(const SavedStateFault& fault, std::ostream* out)
{
    *out << fault.name;
}

const SavedStateFault kSavedStateFaults[] = {
    {"SceneNotXml", "<Scene><Item name=", nullptr,
     "Scene \"qs2a\": saved state is not XML, kept as it is; the scene starts anew (\"profile0.prf [Scenes] "
     "qs2a\": "},
    {"SceneWrongRoot", "<Pool/>", nullptr,
     "Scene \"qs2a\": saved state has no root \"Scene\", kept as it is; the scene starts anew "
     "(\"profile0.prf [Scenes] qs2a\")"},
    {"SceneBaseFieldReopened", "<Scene draw_fields=\"main\"/>", nullptr,
     "Scene \"qs2a\": saved field \"main\" is already on screen, not opened again "
     "(\"profile0.prf [Scenes] qs2a\", line 1)"},
    {"PoolItemGone", nullptr, "<Pool>\n<PoolPlace item=\"qs2b:gone\" item_state=\"normal\"/>\n</Pool>",
     "QstPoolData::LoadXml: saved item \"qs2b:gone\" not found; kept unshown "
     "(\"profile0.prf [Pools] attic\", line 2)"},
    {"PoolStateGone", nullptr, "<Pool>\n\n<PoolPlace item=\"qs2b:key\" item_state=\"nope\"/>\n</Pool>",
     "QstPoolData::LoadXml: saved item \"qs2b:key\" has no state \"nope\"; kept unshown "
     "(\"profile0.prf [Pools] attic\", line 3)"},
    {"PoolAttributeMissing", nullptr, "<Pool>\n<PoolPlace item=\"qs2b:key\"/>\n</Pool>",
     "Saved pool has a \"PoolPlace\" entry without \"item_state\", kept as it is; the pool starts empty "
     "(\"profile0.prf [Pools] attic\": line 2)"},
    {"PoolNotXml", nullptr, "<Pool>\n<PoolPlace item=\"qs2b:key\" item_state=\"taken\"/>\n",
     "Saved pool is not XML, kept as it is; the pool starts empty (\"profile0.prf [Pools] attic\": "},
};

class SavedStateSourceTest : public ProfileFixture, public ::testing::WithParamInterface<SavedStateFault>
{
};

} // namespace

TEST_P(SavedStateSourceTest, LinesNameTheProfileEntryAndLine)
{
    const SavedStateFault& fault = GetParam();
    // The pool cases refer to items of "qs2b".
    WriteRooms({"qs2a", "qs2b"});
    Set("Scenes", "qs2a", fault.scene ? fault.scene : "");
    // Names "attic" as the pool, so its saved text comes from [Pools] attic.
    Set("Main", "Pools", "attic");
    Set("Pools", "attic", fault.pool ? fault.pool : "");
    ReloadProfile();
    // Every expected line names "profile0.prf".
    ASSERT_EQ(Profiles::Instance()->GetCurrentProfileFile(), "profile0.prf");
    // Drops what the reload logged, so only the two loads below are counted.
    mLog.clear();

    // Both loads run in every case; the entry left empty must not add the line a second time.
    mStore->GetScene("qs2a")->LoadState();
    mStore->LoadPools();
    // The whole log is printed when the count is not exactly one.
    EXPECT_EQ(LogCount(fault.line), 1) << mLog;
}

INSTANTIATE_TEST_SUITE_P(Faults, SavedStateSourceTest, ::testing::ValuesIn(kSavedStateFaults),
                         [](const ::testing::TestParamInfo<SavedStateFault>& info) {
                             return info.param.name;
                         });
