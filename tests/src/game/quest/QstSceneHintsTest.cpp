// The hint search on a small scene whose items are switched on per case: doors to close-ups with
// and without something inside, a door to a field that is itself the hint, fields that open each
// other, a pool key usable on a lock, a large wall; the cues as real particle effects; the idle
// glint's choice; and the hint-id pass of a new game over a copy of the language file.
#include "QstSceneHintsIni.h"
#include "SceneTestSupport.h"

#include "src/game/quest/HintCandidate.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"

#include "framework/base/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/ParticlesWidget.h"
#include "framework/particles/cGlobalParticles.h"

#include <algorithm>
#include <cstdlib>
#include <set>

using namespace Pavo;
using namespace QuestTest;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A field whose opening is itself the hint, as a puzzle's is.
class PuzzleField : public QstField
{
public:
    using QstField::QstField;
    bool IsHintExcluded() override { return true; }
};

// Every item the fields show: each case switches on only what it needs.
const char* const kFieldItems[] = {"door", "hatch", "safe", "arch", "lamp", "wall",
                                   "lock", "box",   "next", "prev", "gem"};

// The effects the particle tool writes for the fixture's cluster, made once per process.
const std::string& EffectsFolder()
{
    static const std::string folder = [] {
        const std::string out = ScratchDir() + "/qh_effects";
        const std::string command = std::string(PAVO_PTCGEN) + " " + out + " qhcluster";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return out;
    }();
    return folder;
}

class HintsTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The global layer's effects and templates and the library's files are this test's own.
        ShutdownGlobalParticles();
        WriteGameIni("");
        // The library's effects from the tool's output, as the program folder holds them.
        namespace fs = std::filesystem;
        for (const char* name : {"effects.ptc", "glints.png"})
            fs::copy_file(EffectsFolder() + "/res/" + name, std::string("res/") + name,
                          fs::copy_options::overwrite_existing);
        OpenParticleFiles();
    }
    void TearDown() override
    {
        // Cues and glints go before the particle files, and those before the application.
        for (auto& scene : mScenes)
            scene->mPool = nullptr;
        mPool.reset();
        mScenes.clear();
        QstGameControllerScene::Instance()->ClearStore();
        ShutdownGlobalParticles();
        std::filesystem::remove("res/effects.ptc");
        std::filesystem::remove("res/glints.png");
        // Later tests start from an empty game ini, clusters included.
        const std::string ini = ScratchDir() + "/res/qh_game.ini";
        std::ofstream(ini, std::ios::binary).close();
        LoadGameIni(ini);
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
    // The fixture scene on screen: "game" made a puzzle, the scene prepared (so every field's
    // layers know their places), "main" on the stack; only the named items left on, the key in the pool when
    // asked.
    QstScene* Case(const std::set<std::string>& on, bool keyInPool = false)
    {
        QstScene* scene = LoadHints();
        QstField*& game = scene->mFields["game"];
        auto* puzzle = new PuzzleField(scene, &scene->mLayerSet);
        XmlFixture xml("<Field name=\"game\" mask=\"game/\"/>");
        QstXmlElement element = xml.Wrap(xml.Root());
        EXPECT_TRUE(puzzle->InitFromXML(&element, scene->mLayerSet));
        delete game;
        game = puzzle;
        scene->Prepare();
        EXPECT_EQ(scene->mFieldStack, std::vector<QstField*>{scene->FindField("main")});
        for (const char* name : kFieldItems) {
            // The gem starts off: switched on, it shows its "normal" state.
            const char* state = !on.count(name) ? "off" : std::string(name) == "gem" ? "normal" : nullptr;
            if (state) {
                EXPECT_TRUE(scene->FindItem(name)->SetState(state, true)) << name;
            }
        }
        scene->mMessageCallback =
            Delegate<void(const std::wstring&, float)>(&mMessages, &MessageRecorder::Show);
        if (keyInPool) {
            mPool = std::make_unique<QstPoolData>();
            scene->mPool = mPool.get();
            mPool->PutItem(scene->FindItem("key"), "pool", "", nullptr, true, nullptr, nullptr);
        }
        return scene;
    }
    static std::vector<std::string> Names(const HintCandidateList& list)
    {
        std::vector<std::string> names;
        for (const HintCandidate& candidate : list)
            names.push_back(candidate.mItem->mName);
        return names;
    }
    // The cues a field shows, in the order they were added.
    static std::vector<ParticlesWidget*> Cues(QstField* field)
    {
        std::vector<ParticlesWidget*> cues;
        for (Widget* child : field->mChildren)
            if (auto* cue = dynamic_cast<ParticlesWidget*>(child))
                cues.push_back(cue);
        return cues;
    }
    // Where a cue's effect shows after a fifth of a second: the centre of its lit pixels in scene
    // coordinates (the effect draws in application coordinates; the scene sits at 0, 0). Particles
    // scatter evenly about the emitter, so their centre is the start point's neighbourhood.
    static Vector2F LitCentre(ParticlesWidget* cue)
    {
        for (int i = 0; i < 20; ++i)
            cue->mEffect->Update(0.01f);
        MemoryImage target;
        Fill(target, 320, 240, 0xFF000000u);
        Graphics g(&target);
        g.mColor = Color::White;
        cue->mEffect->Draw(&g);
        const std::vector<uint32_t> pixels = Pixels(target);
        double sumX = 0, sumY = 0, weight = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint32_t p = pixels[size_t(y) * 320 + x];
                const double w = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                sumX += w * x;
                sumY += w * y;
                weight += w;
            }
        EXPECT_GT(weight, 0) << "the effect draws something";
        return weight > 0 ? Vector2F(float(sumX / weight), float(sumY / weight)) : Vector2F(-1000, -1000);
    }

    std::unique_ptr<QstPoolData> mPool;
    MessageRecorder mMessages;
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

TEST_F(HintsTest, TheNewGamePassTakesEveryClusterSceneFromTheStore)
{
    WriteScene("qh_hints", ReadFile(std::string(PAVO_TEST_DATA) + "/qh_hints.xml"), "qh_hints");
    WriteGameIni("[Game]\r\nGenerateHintIds=1\r\n");
    QstScene::GenerateHintIds();
    // The store made the cluster's scene once; its uses are linked and its ids made.
    QstScene* scene = QstGameControllerScene::Instance()->GetScene("qh_hints");
    ASSERT_NE(scene, nullptr);
    QstItemState* locked = State(scene, "lock", "locked");
    EXPECT_EQ(locked->mIncomingUses.size(), 1u);
    EXPECT_EQ(locked->mHintId, "qh_hints.room/lock");
}

TEST_F(HintsTest, DoorsAreOfferedOnlyWhenSomethingUsefulWaitsBehindThem)
{
    struct Row
    {
        const char* what;
        std::set<std::string> on;
        bool keyInPool;
        std::vector<std::string> clicks;
        std::vector<std::string> uses;
    };
    const Row rows[] = {
        {"a close-up with a box inside", {"door", "box"}, false, {"door"}, {}},
        {"an empty close-up", {"door"}, false, {}, {}},
        {"a close-up with nothing of its own", {"hatch"}, false, {}, {}},
        {"a puzzle is itself the hint", {"safe"}, false, {"safe"}, {}},
        {"fields opening each other with nothing inside", {"arch", "next", "prev"}, false, {}, {}},
        {"the same with a gem at the far end", {"arch", "next", "prev", "gem"}, false, {"arch"}, {}},
        // Those that open a field go first, each before the ones found earlier.
        {"openers first, latest first",
         {"door", "box", "arch", "next", "gem", "lamp"},
         false,
         {"arch", "door", "lamp"},
         {}},
        // A use that opens a field counts only when something waits there.
        {"a use opening the box's close-up", {"hatch", "box"}, true, {}, {"hatch"}},
        {"a use opening it when the box is gone", {"hatch"}, true, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QstScene* scene = Case(row.on, row.keyInPool);
        HintCandidateList clicks, uses;
        scene->CollectHintCandidates(clicks, uses);
        EXPECT_EQ(Names(clicks), row.clicks);
        EXPECT_EQ(Names(uses), row.uses);
        // The hint cues the first one, or says nothing is left.
        mMessages.mTexts.clear();
        const bool any = !row.clicks.empty() || !row.uses.empty();
        EXPECT_EQ(scene->ShowHint(), any);
        EXPECT_EQ(Cues(scene->FindField("main")).size(), any ? 1u : 0u);
        EXPECT_EQ(mMessages.mTexts.size(), any ? 0u : 1u);
        scene->mPool = nullptr;
        mPool.reset();
        mScenes.clear();
    }
}

TEST_F(HintsTest, NothingLeftShowsTheMessageAndReportsFalse)
{
    WriteLang(L"[Interface]\r\nNoMoreHints=Nothing more to find here\r\n");
    // The lock waits for the key, which is not in the pool; the lamp's own use is kept out.
    QstScene* scene = Case({"lock"});
    EXPECT_FALSE(scene->ShowHint());
    ASSERT_EQ(mMessages.mTexts.size(), 1u);
    EXPECT_EQ(mMessages.mTexts[0], L"Nothing more to find here");
    EXPECT_EQ(mMessages.mSeconds[0], -1.0f) << "the text's own duration";
    EXPECT_TRUE(Cues(scene->FindField("main")).empty());
}

TEST_F(HintsTest, APoolUseIsHintedWhenNothingIsLeftToClick)
{
    // The lamp's use is flagged no_hint, so only the lock counts.
    QstScene* scene = Case({"lock"}, true);
    HintCandidateList clicks, uses;
    scene->CollectHintCandidates(clicks, uses);
    EXPECT_TRUE(clicks.empty());
    ASSERT_EQ(Names(uses), std::vector<std::string>{"lock"});
    EXPECT_EQ(uses[0].mPoolEntry.mItem, scene->FindItem("key"));
    EXPECT_EQ(uses[0].mPoolEntry.mState, State(scene, "key", "pool"));

    EXPECT_TRUE(scene->ShowHint());
    EXPECT_TRUE(mMessages.mTexts.empty());
    // The cue sits on the lock; the key glints in the pool and holds the panel up for 3 s.
    const std::vector<ParticlesWidget*> cues = Cues(scene->FindField("main"));
    ASSERT_EQ(cues.size(), 1u);
    const Vector2F at = LitCentre(cues[0]);
    EXPECT_NEAR(at.mX, 103, 12);
    EXPECT_NEAR(at.mY, 43, 12);
    EXPECT_EQ(mPool->mHighlightedItem, scene->FindItem("key"));
    EXPECT_EQ(mPool->mHighlightTimer, 3.0f);
    EXPECT_NE(mPool->mPlaces[0].mItem->mGlint, nullptr);

    // A click, when there is one, comes first and leaves the pool alone.
    mPool->StopHighlight();
    scene->FindItem("lamp")->SetState("normal", true);
    EXPECT_TRUE(scene->ShowHint());
    EXPECT_EQ(mPool->mHighlightedItem, nullptr);
    EXPECT_EQ(Cues(scene->FindField("main")).size(), 2u);
}

TEST_F(HintsTest, ALargeItemIsHintedButNeverGlinted)
{
    QstScene* scene = Case({"wall"});
    QstField* main = scene->FindField("main");
    const RectF wall = State(scene, "wall", "normal")->GetBounds();
    ASSERT_GT(wall.mWidth * wall.mHeight, QstScene::kIdleGlintMaxArea);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        gMersenneRandom.Seed(seed);
        scene->ShowIdleGlint();
    }
    EXPECT_TRUE(Cues(main).empty());
    EXPECT_TRUE(scene->ShowHint());
    EXPECT_EQ(Cues(main).size(), 1u);
}

TEST_F(HintsTest, TheIdleGlintPicksBySeededGeneratorAmongSmallClicksAndUses)
{
    // Candidates after the area limit: the lamp (click), then the lock (use); the wall is dropped.
    QstScene* scene = Case({"lamp", "lock", "wall"}, true);
    QstField* main = scene->FindField("main");
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        MersenneRandom copy(seed);
        const int expected = int(copy.Next() % 2);
        seen.insert(expected);
        gMersenneRandom.Seed(seed);
        scene->ShowIdleGlint();
        const std::vector<ParticlesWidget*> cues = Cues(main);
        ASSERT_EQ(cues.size(), 1u) << "seed " << seed;
        // The cluster's flash at the centre of the chosen item's bounds.
        const Vector2F at = LitCentre(cues[0]);
        EXPECT_NEAR(at.mX, expected == 0 ? 104 : 103, 10) << "seed " << seed;
        EXPECT_NEAR(at.mY, expected == 0 ? 14 : 43, 10) << "seed " << seed;
        main->RemoveChild(cues[0]);
        delete cues[0];
        EXPECT_TRUE(main->GetParticlesWidgets().empty());
    }
    EXPECT_EQ(seen.size(), 2u) << "both candidates chosen over the seeds";
    // No pool glint and no hold of the panel from a glint.
    EXPECT_EQ(mPool->mHighlightedItem, nullptr);
    EXPECT_EQ(mPool->mPlaces[0].mItem->mGlint, nullptr);
}

TEST_F(HintsTest, CuesStartWhereTheStateSaysAndLeaveTheFieldWhenDone)
{
    QstScene* scene = Case({"door", "box", "lamp"});
    QstField* main = scene->FindField("main");
    HintCandidateList clicks, uses;
    scene->CollectHintCandidates(clicks, uses);
    ASSERT_EQ(Names(clicks), (std::vector<std::string>{"door", "lamp"}));

    // "Hint" at the door's hint position; the cluster's flash at the lamp's centre.
    ASSERT_TRUE(clicks[0].ShowCue(true));
    ASSERT_TRUE(clicks[1].ShowCue(false));
    const std::vector<ParticlesWidget*> cues = Cues(main);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(main->GetParticlesWidgets(), std::set<ParticlesWidget*>(cues.begin(), cues.end()));
    Vector2F at = LitCentre(cues[0]);
    EXPECT_NEAR(at.mX, 25, 12);
    EXPECT_NEAR(at.mY, 60, 12);
    at = LitCentre(cues[1]);
    EXPECT_NEAR(at.mX, 104, 10);
    EXPECT_NEAR(at.mY, 14, 10);

    // Not looping: each runs out, leaves the field and, once deleted, its set.
    for (int step = 0; step < 100000 && !main->mChildren.empty() && !Cues(main).empty(); ++step)
        for (ParticlesWidget* cue : Cues(main))
            cue->Update();
    EXPECT_TRUE(Cues(main).empty());
    mApp->SweepDeferredDeletes();
    EXPECT_TRUE(main->GetParticlesWidgets().empty());

    // A field off screen gets none.
    QstField* close = scene->FindField("close");
    ASSERT_EQ(close->mParent, nullptr);
    HintCandidate inside = clicks[0];
    inside.mField = close;
    EXPECT_FALSE(inside.ShowCue(true));
    EXPECT_TRUE(Cues(close).empty());
    EXPECT_TRUE(close->GetParticlesWidgets().empty());
}

TEST_F(HintsTest, AHintOnAFieldOffScreenStillCounts)
{
    QstScene* scene = Case({"lamp"});
    QstField* main = scene->FindField("main");
    scene->RemoveChild(main);
    EXPECT_TRUE(scene->ShowHint());
    EXPECT_TRUE(Cues(main).empty());
    EXPECT_TRUE(mMessages.mTexts.empty());
    scene->AddChild(main);
}

TEST_F(HintsTest, TheDeveloperViewCuesEveryCandidateAndGlintsWithoutHolding)
{
    QstScene* scene = Case({"door", "box", "lamp", "lock"}, true);
    scene->ShowAllHintCues();
    // Door and lamp clicked, the lock used on.
    EXPECT_EQ(Cues(scene->FindField("main")).size(), 3u);
    EXPECT_TRUE(Cues(scene->FindField("close")).empty()) << "the box is behind the door, not on screen";
    EXPECT_NE(mPool->mPlaces[0].mItem->mGlint, nullptr);
    EXPECT_EQ(mPool->mHighlightedItem, nullptr);
    EXPECT_EQ(mPool->mHighlightTimer, 0.0f);
}

TEST_F(HintsTest, TheSceneUpdateRunsTheGlintWhenItsTimerRunsOut)
{
    QstScene* scene = Case({"lamp"});
    QstField* main = scene->FindField("main");
    scene->mGlintTimer = 0.005f;
    scene->Update(0.01f);
    ASSERT_EQ(Cues(main).size(), 1u);
    const Vector2F at = LitCentre(Cues(main)[0]);
    EXPECT_NEAR(at.mX, 104, 10);
    EXPECT_NEAR(at.mY, 14, 10);
    EXPECT_GE(scene->mGlintTimer, 4.0f);
    EXPECT_LE(scene->mGlintTimer, 8.0f);
}

TEST_F(HintsTest, ReachabilityAsksForThisScenesItemInTheNamedField)
{
    QstScene* scene = Case({"lamp", "door", "box"});
    HintCandidateList clicks, uses;
    scene->CollectHintCandidates(clicks, uses);
    ASSERT_EQ(Names(clicks), (std::vector<std::string>{"door", "lamp"}));
    const HintCandidate& lamp = clicks[1];
    EXPECT_TRUE(scene->IsReachable(lamp, "main", clicks, uses));
    EXPECT_FALSE(scene->IsReachable(lamp, "close", clicks, uses)) << "not in that field";
    // The same candidate seen from a scene it does not belong to.
    WriteScene("qh_other", ReadFile(std::string(PAVO_TEST_DATA) + "/qh_hints.xml"), "qh_hints");
    QstScene* other = MakeScene("qh_other");
    EXPECT_FALSE(other->IsReachable(lamp, "main", clicks, uses));
    // The door counts through what the search found in its close-up: the box, there only.
    HintCandidate box = lamp;
    box.mItem = scene->FindItem("box");
    box.mState = box.mItem->mCurrentState;
    box.mField = scene->FindField("close");
    EXPECT_TRUE(scene->IsReachable(box, "close", clicks, uses));
    EXPECT_FALSE(scene->IsReachable(clicks[0], "main", {lamp}, uses));
    EXPECT_TRUE(scene->IsReachable(clicks[0], "main", {lamp, box}, uses));
}
