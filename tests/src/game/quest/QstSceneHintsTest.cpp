// The hint search on a small scene whose items are switched on per case: doors to close-ups with
// and without something inside, a door to a field that is itself the hint, fields that open each
// other, a pool key usable on a lock, a large wall; the cues as real particle effects; the idle
// glint's choice; and the hint-id pass of a new game over a copy of the language file.
#include "SceneTestSupport.h"

#include "src/game/quest/HintCandidate.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

using namespace Pavo;
using namespace QuestTest;

namespace QuestTest {
// QstSceneHintsIni.cpp: the game ini's reader and the language table's do not share a file.
void LoadGameIni(const std::string& path);
} // namespace QuestTest

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HintsTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        WriteGameIni("");
    }
    void TearDown() override
    {
        WriteGameIni("");
        SceneFixture::TearDown();
    }
    // The game ini: the fixture scene's cluster and the test's own lines.
    static void WriteGameIni(const std::string& lines)
    {
        const std::string ini = ScratchDir() + "/res/qh_game.ini";
        std::ofstream(ini, std::ios::binary) << "[Clusters]\r\nqhcluster=qh_hints\r\n" << lines;
        LoadGameIni(ini);
    }
    QstScene* LoadHints()
    {
        WriteScene("qh_hints", ReadFile(std::string(PAVO_TEST_DATA) + "/qh_hints.xml"), "qh_hints");
        return MakeScene("qh_hints");
    }
    static QstItemState* State(QstScene* scene, const std::string& item, const std::string& state)
    {
        QstItem* found = scene->FindItem(item);
        EXPECT_NE(found, nullptr) << item;
        return found ? found->FindState(state) : nullptr;
    }
};

} // namespace

TEST_F(HintsTest, HintIdsWaitForTheGameIniAndLinkUsesAlways)
{
    QstScene* scene = LoadHints();
    const std::string langBefore = ReadFile("res/lang.ini");
    QstScene::GenerateHintIds({scene});

    // The key's use is linked to the lock whatever the ini says.
    QstItemState* locked = State(scene, "lock", "locked");
    ASSERT_EQ(locked->mIncomingUses.size(), 1u);
    EXPECT_EQ(locked->mIncomingUses[0].mFullItemName, "qh_hints:key");
    EXPECT_EQ(locked->mIncomingUses[0].mStateName, "pool");
    // No ids, nothing marked done, and the language file untouched.
    for (auto& [itemName, item] : scene->mItems)
        for (auto& [stateName, state] : item->mStates) {
            EXPECT_EQ(state->mHintId, "") << itemName << "." << stateName;
            EXPECT_FALSE(state->mHintIdDone) << itemName << "." << stateName;
        }
    EXPECT_EQ(ReadFile("res/lang.ini"), langBefore);

    // Any value but 1 keeps them off.
    WriteGameIni("[Game]\r\nGenerateHintIds=0\r\n");
    QstScene::GenerateHintIds({scene});
    EXPECT_EQ(locked->mHintId, "");
    EXPECT_EQ(ReadFile("res/lang.ini"), langBefore);
}

TEST_F(HintsTest, HintIdsMadeWhenAskedAddMissingKeysAndEmptyTextsClear)
{
    // The key's text is switched off by its translator; the lock's key is not there yet.
    WriteLang(L"[Hint]\r\nqh_hints.pool/key=\r\n");
    WriteGameIni("[Game]\r\nGenerateHintIds=1\r\n");
    QstScene* scene = LoadHints();
    QstScene::GenerateHintIds({scene});

    EXPECT_EQ(State(scene, "lock", "locked")->mHintId, "qh_hints.room/lock");
    EXPECT_TRUE(State(scene, "lock", "locked")->mHintIdDone);
    EXPECT_EQ(State(scene, "key", "normal")->mHintId, "") << "an empty text clears the id";
    EXPECT_EQ(State(scene, "key", "pool")->mHintId, "");
    // A use aimed at it makes a clicked state qualify (even a use kept out of the hints).
    EXPECT_EQ(State(scene, "lamp", "normal")->mHintId, "qh_hints.room/lamp");
    // Flagged no_hint, or a click that neither asks a condition nor shows the state's text.
    EXPECT_EQ(State(scene, "lock", "open")->mHintId, "");
    EXPECT_EQ(State(scene, "lamp", "lit")->mHintId, "");
    EXPECT_EQ(State(scene, "door", "closed")->mHintId, "");

    // The file gained the missing key with the placeholder text; the switched-off one stays empty.
    Lang::Instance()->Reload();
    ASSERT_TRUE(Lang::Instance()->HasString("Hint", "qh_hints.room/lock"));
    EXPECT_EQ((*Lang::Instance())("Hint", "qh_hints.room/lock"), L"???");
    EXPECT_EQ((*Lang::Instance())("Hint", "qh_hints.pool/key"), L"");
    EXPECT_FALSE(Lang::Instance()->HasString("Hint", "qh_hints.room/door"));

    // A translator empties the lock's text: regenerating the scene's ids clears it.
    WriteLang(L"[Hint]\r\nqh_hints.pool/key=\r\nqh_hints.room/lock=\r\n");
    scene->RegenerateHintIds();
    EXPECT_EQ(State(scene, "lock", "locked")->mHintId, "");
    EXPECT_TRUE(State(scene, "lock", "locked")->mHintIdDone);
}
