// Items and their states read from small scenes: the start-state and attribute rules, state
// changes and their callback, bounds, the click, use and hint rules with probe descriptions, the
// links between uses and their targets, and a state drawn outside its scene.
#include "SceneTestSupport.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"

#include <tuple>

using namespace Pavo;
using namespace QuestTest;

namespace {

class ItemTest : public SceneFixture
{
protected:
    // A scene "hall" with the given scene-level items and a main field over the whole room.
    QstScene* Items(const std::string& items, const std::string& fieldItems = "")
    {
        QstScene* scene = LoadScene("<Scene ambient_sounds=\"hall\">" + items + "<Field name=\"main\" mask=\"room/\">" +
                                    fieldItems + "</Field></Scene>");
        // Messages the scene shows reach mMessages, where tests read both the texts and their
        // durations.
        scene->mMessageCallback.Bind(&mMessages, &MessageRecorder::Show);
        return scene;
    }
    // A probe registered in the scene under the name the state's click runs.
    ProbeAction* ProbeClick(QstScene* scene, QstItemState* state, EQstCursorType kind, bool usesText = false,
                            bool conditional = false)
    {
        // The click name is built from the item and state names, so item "a" in state "s" gives
        // "probe.a.s" and probes for different states never share a name in the scene's action
        // table.
        state->mOnClickAction = "probe." + state->mItem->mName + "." + state->mName;
        auto* probe = new ProbeAction(state->mOnClickAction, kind, usesText, conditional);
        // The scene's action table holds the probe after this call. Tests that register a probe
        // erase it from mActionData before deleting it.
        EXPECT_TRUE(scene->AddActionData(probe));
        return probe;
    }

    MessageRecorder mMessages;
};

struct StateChange
{
    // Records each state-change callback as "item>state", for example "a>open".
    void OnChanged(QstItem* item, const std::string& state) { mSeen.push_back(item->mName + ">" + state); }
    std::vector<std::string> mSeen;
};

} // namespace

// Item names in these cases are "a". States are listed in name order, and every item gets an
// implicit "off". The start state is "normal" when the item has one and "off" otherwise; an empty
// start_state counts as none, and a named start_state wins. An item's own "off" replaces the
// implicit one.
TEST_F(ItemTest, StatesAndAttributes)
{
    struct Case
    {
        const char* what;
        std::string item;
        std::vector<std::string> states;
        std::string current;
    };
    const Case cases[] = {
        {"no states: only off", "<Item name=\"a\"/>", {"off"}, "off"},
        {"normal first", "<Item name=\"a\"><State name=\"open\"/><State name=\"normal\"/></Item>",
         {"normal", "off", "open"}, "normal"},
        {"empty start state", "<Item name=\"a\" start_state=\"\"><State name=\"open\"/><State name=\"normal\"/></Item>",
         {"normal", "off", "open"}, "normal"},
        {"no normal: off", "<Item name=\"a\"><State name=\"open\"/></Item>", {"off", "open"}, "off"},
        {"named start state", "<Item name=\"a\" start_state=\"open\"><State name=\"open\"/><State name=\"normal\"/></Item>",
         {"normal", "off", "open"}, "open"},
        {"own off replaces the implicit one", "<Item name=\"a\"><State name=\"off\" image=\"room/key\"/></Item>",
         {"off"}, "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QstItem* item = Items(c.item)->FindItem("a");
        ASSERT_NE(item, nullptr);
        std::vector<std::string> states;
        for (auto& [name, state] : item->mStates)
            states.push_back(name);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(item->mCurrentState->mName, c.current);
        EXPECT_EQ(item->mStartStateName, c.current);
        // An empty state name finds the current state.
        EXPECT_EQ(item->FindState(""), item->mCurrentState);
    }
    // The replacing "off" keeps its own image, which gives one layer.
    EXPECT_EQ(Items("<Item name=\"a\"><State name=\"off\" image=\"room/key\"/></Item>")
                  ->FindItem("a")->FindState("off")->mLayers.size(),
              1u);

    struct Hint
    {
        std::string attributes;
        bool noHint, hasPos;
        int32_t x, y;
    };
    // In these cases no_hint set to "0" or "" turns the hint off and "unchecked" leaves it on.
    // hint_pos skips empty parts ("10,,20" gives 10,20), fills a missing y with 0 ("7" gives 7,0),
    // still counts as a position when empty, and uses only the first two numbers of "3,4,5".
    const Hint hints[] = {
        {"", false, false, 0, 0},
        {"no_hint=\"0\"", true, false, 0, 0},
        {"no_hint=\"\"", true, false, 0, 0},
        {"no_hint=\"unchecked\"", false, false, 0, 0},
        {"hint_pos=\"10,,20\"", false, true, 10, 20},
        {"hint_pos=\"7\"", false, true, 7, 0},
        {"hint_pos=\"\"", false, true, 0, 0},
        {"hint_pos=\"3,4,5\"", false, true, 3, 4},
    };
    for (const Hint& h : hints) {
        SCOPED_TRACE(h.attributes);
        QstItemState* state = Items("<Item name=\"a\"><State name=\"s\" " + h.attributes + "/></Item>")
                                  ->FindItem("a")->FindState("s");
        EXPECT_EQ(state->mNoHint, h.noHint);
        EXPECT_EQ(state->mHasHintPos, h.hasPos);
        EXPECT_EQ(state->mHintX, h.x);
        EXPECT_EQ(state->mHintY, h.y);
    }
    // Parsing these scenes raised no message box.
    EXPECT_TRUE(Boxes().empty()) << Trace();
}

TEST_F(ItemTest, ImageClaimsEveryRecordAndUsesAimAtFullNames)
{
    // The state "two" gets two layers: one from its image attribute and one from its Image child.
    QstScene* scene = Items("<Item name=\"a\"><State name=\"one\" image=\"room/key\"/><State name=\"two\" image=\"room/key\">"
                            "<Image image=\"room/key\"/>"
                            "<OnUse target_item=\"key\" target_item_state=\"x\"/>"
                            "<OnUse target_item=\"key\" target_item_state=\"y\"/>"
                            "<OnUse target_item=\"cellar:key\" target_item_state=\"x\"/></State></Item>");
    QstItem* item = scene->FindItem("a");
    // Names apply their conventions only through "image"; depths stack over earlier users.
    std::vector<int32_t> depths;
    for (const char* name : {"one", "two"})
        for (QstFieldItemLayer* layer : item->FindState(name)->mLayers)
            depths.push_back(layer->GetOrder());
    // Orders rise by one for each layer in load order across states: "one" takes 200, and "two"
    // takes 201 and 202.
    EXPECT_EQ(depths, (std::vector<int32_t>{200, 201, 202}));
    std::vector<std::string> uses;
    for (const QstItemState::OnUseRecord& use : item->FindState("two")->mOnUse)
        uses.push_back(use.mActionName + " " + use.mTargetItem + " " + use.mTargetState);
    // Action names are "<item>.<state>_OnUse" plus a two-digit index. An unqualified target gets
    // this scene's prefix ("key" becomes "hall:key"), and a qualified target is kept as written.
    EXPECT_EQ(uses, (std::vector<std::string>{"a.two_OnUse00 hall:key x", "a.two_OnUse01 hall:key y",
                                              "a.two_OnUse02 cellar:key x"}));
    EXPECT_TRUE(Boxes().empty()) << Trace();

}

TEST_F(ItemTest, SetStateActivatesAndCallsBack)
{
    QstScene* scene = Items("<Item name=\"a\"><State name=\"normal\" image=\"room/key\"/>"
                            "<State name=\"open\" image=\"room/door_open\"/></Item>");
    QstItem* item = scene->FindItem("a");
    StateChange changes;
    item->mStateChanged.Bind(&changes, &StateChange::OnChanged);
    QstLayer* normal = item->FindState("normal")->mLayers[0]->mLayer;
    QstLayer* open = item->FindState("open")->mLayers[0]->mLayer;
    // At load only the current state's layer is visible: alpha 1 for normal, 0 for open.
    EXPECT_EQ(normal->mAlpha, 1.0f);
    EXPECT_EQ(open->mAlpha, 0.0f);

    // Setting the state that is already current returns true and fires no callback. An unknown
    // name returns false and leaves the state unchanged.
    EXPECT_TRUE(item->SetState("normal", true));
    EXPECT_TRUE(changes.mSeen.empty());
    EXPECT_FALSE(item->SetState("gone", true));
    EXPECT_EQ(item->mCurrentState->mName, "normal");

    // A fading change: targets move, alphas follow with time.
    EXPECT_TRUE(item->SetState("open", false));
    // The callback fires at once, and the active flags switch, but with no time passed the alphas
    // still hold their old values.
    EXPECT_EQ(changes.mSeen, (std::vector<std::string>{"a>open"}));
    EXPECT_FALSE(normal->mActive);
    EXPECT_TRUE(open->mActive);
    EXPECT_EQ(normal->mAlpha, 1.0f);
    EXPECT_EQ(open->mAlpha, 0.0f);
    // An immediate change back leaves the alphas at 1 and 0 again and does not move the start
    // state.
    EXPECT_TRUE(item->SetState("normal", true));
    EXPECT_EQ(normal->mAlpha, 1.0f);
    EXPECT_EQ(open->mAlpha, 0.0f);
    EXPECT_EQ(item->mStartStateName, "normal");

    // Three saved records in turn: "open" is applied, a record without a state attribute and one
    // naming an unknown state both give "normal", and LoadState still returns true for each.
    XmlFixture saved("<Items><Item name=\"a\" state=\"open\"/><Item name=\"a\"/><Item name=\"a\" state=\"bad\"/></Items>");
    TiXmlElement* e = saved.Root()->FirstChildElement();
    for (const char* expected : {"open", "normal", "normal"}) {
        QstXmlElement element = saved.Wrap(e);
        EXPECT_TRUE(item->LoadState(&element));
        EXPECT_EQ(item->mCurrentState->mName, expected);
        e = e->NextSiblingElement();
    }
    // The third record fires no callback because the item is already "normal", so the four entries
    // are two from SetState and two from LoadState.
    EXPECT_EQ(changes.mSeen, (std::vector<std::string>{"a>open", "a>normal", "a>open", "a>normal"}));
}

// Bounds are the union of the state's layers. Key 10,5 to 16,9 and door_open 18,8 to 26,16 give
// 10,5 to 26,16, which is a width of 16 and a height of 11.
TEST_F(ItemTest, BoundsUniteLayersInFieldCoordinates)
{
    QstScene* scene = Items("<Item name=\"a\"><State name=\"s\" image=\"room/key\"><Image image=\"room/door_open\"/></State>"
                            "<State name=\"ignored\" image=\"room/key\" is_ignore_brect=\"1\"/>"
                            "<State name=\"bare\"/></Item>");
    QstItem* item = scene->FindItem("a");
    QstItemState* state = item->FindState("s");
    // Sizes are known only once the image data is loaded, so every layer is loaded before bounds
    // are taken.
    for (QstFieldItemLayer* layer : state->mLayers)
        layer->mLayer->mData->EnsureLoaded();
    // key 10,5 6x4; door_open 18,8 8x8.
    EXPECT_EQ(state->GetBounds(), RectF(10, 5, 16, 11));
    state->mLayers[0]->mField = scene->FindField("main");
    scene->FindField("main")->mX = 100;
    scene->FindField("main")->mY = 50;
    // With the key's layer placed in a field at 100,50 it covers 110,55 to 116,59. United with the
    // door at 18,8 to 26,16 this gives 18,8 with a width of 98 and a height of 51.
    EXPECT_EQ(state->GetBounds(), RectF(18, 8, 98, 51));
    // A state marked is_ignore_brect, or one with no layers, gives an empty rectangle.
    EXPECT_EQ(item->FindState("ignored")->GetBounds(), RectF(0, 0, 0, 0));
    EXPECT_EQ(item->FindState("bare")->GetBounds(), RectF(0, 0, 0, 0));
    // The field pointer is cleared so that the layer holds no link to the field past this test.
    state->mLayers[0]->mField = nullptr;
}

TEST_F(ItemTest, ClickShowsTheStateTextOrRunsTheAction)
{
    // Hint text is looked up under "<scene>.<image>" keys; the door's key exists but its text is
    // empty.
    WriteLang(L"[Hint]\r\nhall.room/key=A brass key\r\nhall.room/door=\r\n");
    QstScene* scene = Items("", "<Item name=\"a\"><State name=\"s\" image=\"room/key\"/></Item>"
                                "<Item name=\"b\"><State name=\"s\" image=\"room/door\"/></Item>"
                                "<Item name=\"c\"><State name=\"s\" image=\"room/doormat\"/></Item>");
    QstItemState* a = scene->FindItem("a")->FindState("s");
    struct Case
    {
        const char* what;
        bool action;
        EQstCursorType kind;
        bool usesText;
        bool shown;
    };
    const Case cases[] = {
        {"no action", false, CursorNone, false, true},
        {"kind 0", true, CursorNone, false, true},
        {"an action", true, CursorAction, false, false},
        {"an action that defers to the text", true, CursorPopupField, true, true},
        {"leaving", true, CursorLeave, false, false},
    };
    // Text is shown with no action, and also with an action of kind CursorNone or one that defers
    // to the text. A plain action or a leave shows nothing. In every case with a probe the action
    // is created once, for the clicked item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mMessages.mTexts.clear();
        a->mOnClickAction.clear();
        ProbeAction* probe = c.action ? ProbeClick(scene, a, c.kind, c.usesText) : nullptr;
        a->mItem->mName = "a";
        a->OnClick();
        EXPECT_EQ(mMessages.mTexts, c.shown ? std::vector<std::wstring>{L"A brass key"} : std::vector<std::wstring>{});
        if (probe) {
            EXPECT_EQ(probe->mCreated, std::vector<QstItem*>{a->mItem});
            // The probe is taken out of the action table before it is deleted, so the table never
            // points at freed memory.
            scene->mActionData.erase(probe->mName);
            delete probe;
        }
    }
    // Hint texts are shown with a duration of -1.
    EXPECT_EQ(mMessages.mSeconds.back(), -1.0f);
    EXPECT_EQ(a->mHintId, "hall.room/key");

    // An empty text clears the id: nothing is shown. A key the table lacks shows the id itself.
    mMessages.mTexts.clear();
    // An empty text clears the id and shows nothing. For the doormat the table has no key, so its
    // id is shown as the text.
    scene->FindItem("b")->FindState("s")->OnClick();
    EXPECT_EQ(scene->FindItem("b")->FindState("s")->mHintId, "");
    scene->FindItem("c")->FindState("s")->OnClick();
    EXPECT_EQ(mMessages.mTexts, std::vector<std::wstring>{L"hall.room/doormat"});

    // A click name nobody registered: logged, no text, and the scene says it cannot create it.
    mMessages.mTexts.clear();
    // An unregistered click name writes two log lines and shows no text, even though a click with
    // no action would have shown the hint.
    a->mOnClickAction = "nobody";
    a->OnClick();
    EXPECT_TRUE(mMessages.mTexts.empty());
    EXPECT_EQ(LogCount("Action data not found: \"nobody\""), 1);
    EXPECT_EQ(LogCount("Try to create action with type \"nobody\" that doesn't exists"), 1);
}

TEST_F(ItemTest, HintIds)
{
    WriteLang(L"[Hint]\r\nhall.room/key=A brass key\r\nhall.room/door=\r\n");
    QstScene* scene =
        Items("", "<Item name=\"a\"><State name=\"s\" image=\"room/_dust_fx\"><Image image=\"room/doormat\" disabled=\"1\"/>"
                  "<Image image=\"room/back\" mouse_visible=\"0\"/><Image image=\"room/key\"/><Image image=\"room/door_open\"/></State></Item>"
                  "<Item name=\"b\"><State name=\"s\" image=\"room/door\"/></Item>"
                  "<Item name=\"c\"><State name=\"s\" image=\"room/key\" no_hint=\"1\"/></Item>"
                  "<Item name=\"d\"><State name=\"s\" image=\"room/door_open\"/></Item>");
    auto state = [&](const char* item) { return scene->FindItem(item)->FindState("s"); };
    struct Case
    {
        const char* what;
        const char* item;
        int action; // -1 none, else the probe's kind
        bool usesText, conditional, incoming;
        std::string id;
    };
    // The id is kept with no action, with a conditional action, with an action that defers to the
    // text, or when other items' uses point at the state. A plain CursorAction clears it. For "a"
    // the id lands on the key image, not on the state's own image, the disabled doormat or the
    // mouse-invisible back.
    const Case cases[] = {
        {"no action: the first enabled, mouse-visible layer", "a", -1, false, false, false, "hall.room/key"},
        {"an empty text clears it", "b", -1, false, false, false, ""},
        {"no hint", "c", -1, false, false, false, ""},
        {"an unknown key keeps it", "d", -1, false, false, false, "hall.room/door_open"},
        {"a plain action does not qualify", "a", CursorAction, false, false, false, ""},
        {"a conditional action does", "a", CursorAction, false, true, false, "hall.room/key"},
        {"one that defers to the text does", "a", CursorAction, true, false, false, "hall.room/key"},
        {"incoming uses do", "a", CursorAction, false, false, true, "hall.room/key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QstItemState* s = state(c.item);
        s->mHintId.clear();
        s->mOnClickAction.clear();
        s->mIncomingUses.clear();
        if (c.incoming)
            s->mIncomingUses.push_back({"hall:x", "normal"});
        ProbeAction* probe =
            c.action >= 0 ? ProbeClick(scene, s, static_cast<EQstCursorType>(c.action), c.usesText, c.conditional) : nullptr;
        // Regenerating recomputes the id and marks the state done.
        s->mItem->RegenerateHintIds();
        EXPECT_TRUE(s->mHintIdDone);
        EXPECT_EQ(s->mHintId, c.id);
        if (probe) {
            scene->mActionData.erase(probe->mName);
            delete probe;
        }
    }
    // An unregistered click name counts as a plain action.
    QstItemState* a = state("a");
    a->mHintId.clear();
    a->mIncomingUses.clear();
    a->mOnClickAction = "nobody";
    a->mHintIdDone = false;
    // The scene-wide pass reaches "a", whose done flag was reset. Its unregistered click name
    // counts as a plain action, so the id comes out empty, and the other states end up done as
    // well.
    scene->GenerateItemHintIds();
    EXPECT_EQ(a->mHintId, "");
    EXPECT_TRUE(state("d")->mHintIdDone);
    // The pass without clearing leaves done states alone.
    a->mOnClickAction.clear();
    // With the click name cleared, a second pass gives "a" the key id again.
    scene->GenerateItemHintIds();
    EXPECT_EQ(a->mHintId, "hall.room/key");
}

TEST_F(ItemTest, UsesLinksAndTargets)
{
    QstScene* scene = Items("<Item name=\"key\"><State name=\"normal\" image=\"room/key\">"
                            "<OnUse target_item=\"door\" target_item_state=\"closed\"/>"
                            "<OnUse target_item=\"door\" target_item_state=\"open\" no_hint=\"1\"/>"
                            "<OnUse target_item=\"hall:lamp\" target_item_state=\"lit\"/>"
                            "<OnUse target_item=\"door\" target_item_state=\"nope\"/></State></Item>"
                            "<Item name=\"door\" start_state=\"closed\"><State name=\"closed\"/><State name=\"open\"/></Item>");
    QstItemState* key = scene->FindItem("key")->FindState("normal");
    // Probes stand in for the use groups: hint-only, then a real action.
    auto* hintOnly = new ProbeAction("probe.hint", CursorHint);
    auto* opens = new ProbeAction("probe.open", CursorAction);
    auto* none = new ProbeAction("probe.none", CursorNone);
    scene->AddActionData(hintOnly);
    scene->AddActionData(opens);
    scene->AddActionData(none);
    key->mOnUse[0].mActionName = "probe.none";
    key->mOnUse[1].mActionName = "probe.open";
    key->mOnUse[2].mActionName = "probe.hint";
    key->mOnUse[3].mActionName = "probe.open";

    // Uses go to the first entry that matches and whose action does something.
    EXPECT_FALSE(key->UseItem("hall:door", "closed"));
    EXPECT_TRUE(key->UseItem("hall:door", "open"));
    EXPECT_EQ(opens->mCreated.size(), 1u);
    // A hint-only action still counts as doing something: the lamp use returns true and creates
    // the probe.
    EXPECT_TRUE(key->UseItem("hall:lamp", "lit"));
    EXPECT_EQ(hintOnly->mCreated.size(), 1u);
    // "ajar" matches no entry. The bare name "door" also fails, because targets are stored
    // qualified as "hall:door".
    EXPECT_FALSE(key->UseItem("hall:door", "ajar"));
    EXPECT_FALSE(key->UseItem("door", "open"));

    std::vector<QstItemState::UseTarget> targets;
    // Only the two entries whose action has kind CursorAction are collected: door open, which
    // carries no_hint, and door nope. Each text is the probe's description "probe:<name>".
    key->CollectUseTargets(targets);
    std::vector<std::string> seen;
    for (const auto& t : targets)
        seen.push_back(t.mTargetItem + " " + t.mTargetState + " " + t.mText + (t.mNoHint ? " no hint" : ""));
    EXPECT_EQ(seen, (std::vector<std::string>{"hall:door open probe:probe.open no hint",
                                              "hall:door nope probe:probe.open"}));

    // The scene's hit test: the description's kind, or 0 with a line for a missing one.
    std::string text;
    // The hit test returns the kind from the action's description and fills the text. An unknown
    // name returns CursorNone and writes a log line.
    EXPECT_EQ(scene->DoItemActionHitTest(key->mItem, "probe.open", text, nullptr), CursorAction);
    EXPECT_EQ(text, "probe:probe.open");
    EXPECT_EQ(scene->DoItemActionHitTest(key->mItem, "ghost", text, nullptr), CursorNone);
    EXPECT_EQ(LogCount("Try to create action with type \"ghost\" that doesn't exists"), 1);

    // Links: targets that resolve get the pair; the rest are skipped with one line each.
    scene->LinkItemUses();
    QstItem* door = scene->FindItem("door");
    auto incoming = [&](const char* state) {
        std::vector<std::string> pairs;
        for (const auto& use : door->FindState(state)->mIncomingUses)
            pairs.push_back(use.mFullItemName + "/" + use.mStateName);
        return pairs;
    };
    EXPECT_EQ(incoming("closed"), (std::vector<std::string>{"hall:key/normal"}));
    EXPECT_EQ(incoming("open"), (std::vector<std::string>{"hall:key/normal"}));
    EXPECT_EQ(LogCount("target \"hall:lamp\" state \"lit\" not found"), 1);
    EXPECT_EQ(LogCount("target \"hall:door\" state \"nope\" not found"), 1);
    scene->LinkItemUses();
    // A second pass appends again, so each resolving link appears twice.
    EXPECT_EQ(incoming("open").size(), 2u);
}

TEST_F(ItemTest, StateDrawnOutsideTheScene)
{
    QstScene* scene = Items("<Item name=\"a\"><State name=\"s\" image=\"room/key\"><Image image=\"room/door\"/></State>"
                            "<State name=\"hollow\" image=\"nope\"/></Item>");
    QstItem* item = scene->FindItem("a");
    item->SetState("s", true);
    // An empty state name draws the item's current state. The draw holds its own copies of that
    // state's layers.
    QstItemStateDraw draw(item, "");
    EXPECT_EQ(draw.mState, item->FindState("s"));
    ASSERT_EQ(draw.mCopies.size(), 2u);
    // key 10,5 6x4 and door 20,10 4x4: bounds 10,5 14x9.
    EXPECT_EQ(draw.mWidth, 14.0f);
    EXPECT_EQ(draw.mHeight, 9.0f);
    draw.mX = 2;
    draw.mY = 3;
    MemoryImage target;
    // Every drawing in this test starts from a 20x16 image filled with opaque black.
    Fill(target, 20, 16, 0xFF000000);
    Graphics g(&target);
    g.mColor = Color(255, 255, 255, 255);
    draw.Draw(&g);
    // The reference: each picture blitted where its layer sits relative to the bounds.
    auto picture = [&](int i) { return static_cast<QstImageLayerData*>(draw.mCopies[i]->mData)->mImage; };
    auto reference = [&](std::initializer_list<std::tuple<int, float, float>> blits) {
        MemoryImage ref;
        Fill(ref, 20, 16, 0xFF000000);
        for (const auto& [i, x, y] : blits)
            ref.BlitImageSubPixel(picture(i), x, y, Rect(0, 0, picture(i)->mWidth, picture(i)->mHeight),
                                  Rect(0, 0, 20, 16), Color(255, 255, 255, 255), 0);
        return Pixels(ref);
    };
    // At 2,3 the key lands at its offset from the bounds plus 2,3, so 0+2,0+3 gives 2,3. The door
    // lands at 10+2,5+3, so 12,8.
    EXPECT_EQ(Pixels(target), reference({{0, 2, 3}, {1, 12, 8}}));
    // The key's top-left pixel is not black, so the comparison above is not black against black.
    EXPECT_NE(target.GetPixelAt(2, 3), 0xFF000000u);

    // Drawn through the owner's transform: each copy centred where the callback says.
    struct Placer
    {
        DrawTransform Place(QstItemStateDraw*, QstLayer* copy)
        {
            DrawTransform t;
            // The translation is half of the copy's size.
            t.Translate(copy->mData->mWidth * 0.5f, copy->mData->mHeight * 0.5f);
            return t;
        }
    } placer;
    Fill(target, 20, 16, 0xFF000000);
    draw.DrawWith(&g, QstItemStateDrawTransform(&placer, &Placer::Place));
    // Each copy is centred on the callback's point, so a translation by half its size puts its
    // top-left at 0,0 for both pictures.
    EXPECT_EQ(Pixels(target), reference({{0, 0, 0}, {1, 0, 0}}));

    // A state whose image is missing draws nothing and stays 0 in size.
    draw.SetState("hollow");
    // A state whose image does not load has no size and draws nothing.
    EXPECT_EQ(draw.mWidth, 0.0f);
    Fill(target, 20, 16, 0xFF000000);
    draw.Draw(&g);
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(20 * 16, 0xFF000000));

    draw.SetState("gone");
    // An unknown state leaves the draw with no state and no copies and writes one log line.
    // Drawing afterwards changes no pixel.
    EXPECT_EQ(draw.mState, nullptr);
    EXPECT_TRUE(draw.mCopies.empty());
    EXPECT_EQ(LogCount("Try to set state \"gone\" for QstItemStateDraw, that doesn't exists (item=\"a\")"), 1);
    draw.Draw(&g);
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(20 * 16, 0xFF000000));
}
