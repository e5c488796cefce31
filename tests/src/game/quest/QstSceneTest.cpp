// Scenes loaded from files beside the tests over generated layer sets: what the loader builds
// (items, fields, layer depths and claims, registered actions), every scene-level error with its
// exact box text and element path, the error report's own form, and the scene's lookups.
#include "SceneTestSupport.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/SceneDistortion.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include "framework/base/FileNumber.h"
#include "framework/widgets/WidgetManager.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

// (layer name, depth) of a list of field layers.
std::vector<std::pair<std::string, int32_t>> Describe(const std::vector<QstFieldLayer*>& layers)
{
    // Describe keeps the input order, so every comparison against it also checks the order of the
    // layers and not only which ones are present.
    std::vector<std::pair<std::string, int32_t>> out;
    for (QstFieldLayer* layer : layers)
        out.emplace_back(layer->mLayer->mData->GetName(), layer->GetOrder());
    return out;
}

using SceneTest = SceneFixture;

} // namespace

TEST_F(SceneTest, HallLoadsItemsFieldsLayersAndActions)
{
    // An empty box list means the hall fixture loads without a single error dialog; Trace() is
    // printed only on failure, to show what was reported.
    QstScene* scene = LoadScene(ReadFixture("hall.xml"));
    EXPECT_TRUE(Boxes().empty()) << Trace();
    ASSERT_NE(scene->mDistortion, nullptr);
    EXPECT_NE(scene->mAmbientSounds, nullptr);

    // Scene-level items first, then the fields' items in document order.
    std::vector<std::string> items;
    // Each entry joins the map key, the current state's name and the full name (for example
    // door=closed:hall:door), so a wrong start state or a missing scene prefix both show up in one
    // string.
    for (auto& [name, item] : scene->mItems)
        items.push_back(name + "=" + item->mCurrentState->mName + ":" + item->mFullName);
    EXPECT_EQ(items, (std::vector<std::string>{"door=closed:hall:door", "key=normal:hall:key",
                                               "latch=normal:hall:latch", "note=normal:hall:note"}));

    // The close-up comes first by name, so it takes every item layer of the door records; the
    // doormat matches both masks and is a static layer of each field.
    ASSERT_EQ(scene->mFields.size(), 2u);
    using Layers = std::vector<std::pair<std::string, int32_t>>;
    // Equal depths keep their list order here: door at 300 comes before door_open at 300, the
    // later door records follow at 301 and 302, and the doormat closes the list at 400.
    EXPECT_EQ(Describe(scene->FindField("close")->mLayers),
              (Layers{{"room/door", 300}, {"room/door_open", 300}, {"room/door", 301}, {"room/door", 302},
                      {"room/doormat", 400}}));
    // None of the door records appear in main, because the close-up field already claimed them;
    // main runs from the back at depth 0 to the exit at 600.
    EXPECT_EQ(Describe(scene->FindField("main")->mLayers),
              (Layers{{"room/back", 0}, {"room/key", 200}, {"room/doormat", 400}, {"room/_dust_fx", 500},
                      {"room/exit", 600}}));
    // The note's layer is covered by no mask: the scene keeps it.
    EXPECT_EQ(Describe(scene->mLayers), (Layers{{"pool/note", 700}}));
    // Once loading ends, no record in the layer set still has users; the record's name is printed
    // for any that does.
    for (const PsdLayerRecord& record : scene->mLayerSet.mLayerRecords)
        EXPECT_TRUE(record.mUsers.empty()) << record.mName;

    // Only the dust layer is in the main view's group; the naming rules made it inert.
    const QstField::VisibleGroup& dust = scene->FindField("main")->mVisibleGroups.at("dust");
    // The group holds only the dust layer even though main has other layers, so membership comes
    // from the group's own mask and not from the field's.
    EXPECT_EQ(Describe(dust.mLayers), (Layers{{"room/_dust_fx", 500}}));
    EXPECT_TRUE(dust.mLayers[0]->mLayer->mData->mDisabled);
    EXPECT_FALSE(dust.mLayers[0]->mLayer->mData->mMouseVisible);

    // The expected names show how actions are named: item.state_Event, a two-digit index for each
    // OnUse (OnUse00, OnUse01), an _NN suffix for nested children, and "named" where the file gave
    // an explicit name.
    std::vector<std::string> actions;
    for (auto& [name, data] : scene->mActionData)
        actions.push_back(name);
    EXPECT_EQ(actions, (std::vector<std::string>{"door.closed_OnUse00", "door.closed_OnUse00_00",
                                                 "door.closed_OnUse01", "door.open_OnClick", "key.normal_OnClick",
                                                 "key.normal_OnClick_00", "key.normal_OnClick_01", "named"}));
    // The cast confirms that the click action was built as a group and not as a single action.
    auto* group = dynamic_cast<QstActionsGroupData*>(scene->FindActionData("key.normal_OnClick"));
    ASSERT_NE(group, nullptr);
    std::vector<std::string> children;
    // A child with no data of its own refers to another action by name. Here door.open_OnClick is
    // referenced and not owned, while the other children carry their data.
    for (const QstActionsGroupData::Child& child : group->mChildren)
        children.push_back(child.mName + (child.mData ? "" : " (by name)"));
    EXPECT_EQ(children, (std::vector<std::string>{"key.normal_OnClick_00", "named", "key.normal_OnClick_01",
                                                  "door.open_OnClick (by name)"}));

    // States: the implicit "off", hint data, the exit layer, uses aimed at full names.
    QstItem* key = scene->FindItem("key");
    // Three states means normal and taken from the file plus the implicit "off" state.
    EXPECT_EQ(key->mStates.size(), 3u);
    QstItemState* normal = key->FindState("normal");
    EXPECT_TRUE(normal->mHasHintPos);
    EXPECT_EQ(normal->mHintX, 10);
    EXPECT_EQ(normal->mHintY, 20);
    EXPECT_FALSE(normal->mNoHint);
    EXPECT_TRUE(key->FindState("taken")->mNoHint);
    EXPECT_EQ(normal->mOnClickAction, "key.normal_OnClick");

    QstItem* door = scene->FindItem("door");
    QstItemState* closed = door->FindState("closed");
    ASSERT_NE(closed->mExitLayer, nullptr);
    EXPECT_EQ(closed->mLayers.size(), 2u);
    // The exit layer is appended after the state's own image, so it is the last of the state's two
    // layers; it is forced to load but starts hidden.
    EXPECT_EQ(closed->mLayers[1], closed->mExitLayer);
    EXPECT_TRUE(closed->mExitLayer->mLayer->mData->mForceLoad);
    EXPECT_FALSE(closed->mExitLayer->mLayer->mData->mVisible);
    ASSERT_EQ(closed->mOnUse.size(), 2u);
    EXPECT_EQ(closed->mOnUse[0].mActionName, "door.closed_OnUse00");
    // The target is stored qualified with the scene name. The equal-uses case below shows that "b"
    // and "hall:b" count as the same target.
    EXPECT_EQ(closed->mOnUse[0].mTargetItem, "hall:key");
    EXPECT_EQ(closed->mOnUse[0].mTargetState, "normal");
    EXPECT_FALSE(closed->mOnUse[0].mNoHint);
    EXPECT_EQ(closed->mOnUse[1].mTargetState, "taken");
    EXPECT_TRUE(closed->mOnUse[1].mNoHint);
    // Only the current state's layers are active.
    EXPECT_TRUE(closed->mLayers[0]->mLayer->mActive);
    // The door starts closed, so none of the open state's layers may be active after loading.
    for (QstFieldItemLayer* layer : door->FindState("open")->mLayers)
        EXPECT_FALSE(layer->mLayer->mActive);
    EXPECT_TRUE(door->FindState("open")->mIgnoreBounds);
}

TEST_F(SceneTest, ConstructionDefaultsAndFocus)
{
    // The glint timer is drawn at random, so twenty constructions give the range check [4, 8] a
    // fair chance to catch a value outside it. Construction alone builds the file path from the
    // name and reads no fields.
    for (int i = 0; i < 20; ++i) {
        QstScene scene("hall");
        EXPECT_GE(scene.mGlintTimer, 4.0f);
        EXPECT_LE(scene.mGlintTimer, 8.0f);
        EXPECT_EQ(scene.mColor, Color(255, 255, 255, 255));
        EXPECT_EQ(scene.mFileName, "data\\scenes\\hall.xml");
        EXPECT_NE(scene.mActor, nullptr);
        EXPECT_TRUE(scene.mFields.empty());
    }
    QstScene* scene = LoadScene(ReadFixture("hall.xml"));
    WidgetManager* manager = mApp->mWidgetManager;
    // Adding the scene makes it the manager's focus widget, yet its own mHasFocus flag stays
    // false. It is removed afterwards so that later tests find the manager as it was.
    manager->AddChild(scene);
    EXPECT_EQ(manager->mFocusWidget, scene);
    EXPECT_FALSE(scene->mHasFocus);
    manager->RemoveChild(scene);
}

TEST_F(SceneTest, SceneLevelErrorsAndTheirPaths)
{
    struct Case
    {
        // what names the case in the trace. boxes lists the exact dialog texts in order. loaded is
        // what Load() returns. items and fields count what the scene kept, even after a failure.
        const char* what;
        std::string xml;
        std::vector<std::string> boxes;
        bool loaded;
        size_t items, fields;
    };
    // Every case except the one that checks it needs the ambient_sounds attribute; main is the
    // smallest field that satisfies a scene.
    const std::string head = "<Scene ambient_sounds=\"hall\">";
    const std::string main = "<Field name=\"main\" mask=\"room/\"/>";
    // Each box text is the message, a newline, then the element path, with a name in parentheses
    // where the element has one. Duplicates keep the first entry: the duplicate item leaves one
    // item and fails the load. A duplicate field stops the loading, so "later" is never read.
    // Field faults without a name or mask still keep the field and let loading succeed.
    const Case cases[] = {
        {"no root", "<Place/>", {"Root \"Scene\" element not found"}, false, 0, 0},
        {"no ambient set",
         "<Scene><Item name=\"a\"/>" + main + "</Scene>",
         {"Attribute \"ambient_sounds\" not found\nScene"}, false, 0, 0},
        {"duplicate field stops",
         head + main + "<Field name=\"main\" mask=\"x\"/><Field name=\"later\" mask=\"y\"/></Scene>",
         {"Field \"main\" already exists\nScene/Field(\"main\")"}, false, 0, 1},
        {"field without mask is kept",
         head + main + "<Field name=\"nomask\"/></Scene>",
         {"Attribute \"mask\" not found\nScene/Field(\"nomask\")"}, true, 0, 2},
        {"field without name or mask is kept under the empty name",
         head + main + "<Field/></Scene>",
         {"Attribute \"name\" not found\nScene/Field"}, true, 0, 2},
        {"unknown minigame makes a plain field",
         head + "<Field name=\"main\" mask=\"room/\" type=\"slot\"/></Scene>",
         {"Can't create minigame of type \"slot\"\nScene/Field(\"main\")"}, true, 0, 1},
        {"a known minigame type makes its game, which reads its own attributes",
         head + "<Field name=\"main\" mask=\"room/\" type=\"chain\"><OnWin/></Field></Scene>",
         {"Attribute \"chain_item_name\" not found\nScene/Field(\"main\")"}, true, 0, 1},
        {"empty item name",
         head + "<Item name=\"\"/>" + main + "</Scene>", {"Empty item name not allowed\nScene/Item(\"\")"}, false, 0, 0},
        {"item without name", head + "<Item/>" + main + "</Scene>",
         {"Attribute \"name\" not found\nScene/Item"}, false, 0, 0},
        {"duplicate item",
         head + "<Item name=\"a\"/><Item name=\"a\"/>" + main + "</Scene>",
         {"Item \"a\" already exists\nScene/Item(\"a\")"}, false, 1, 0},
        {"duplicate state",
         head + "<Item name=\"a\"><State name=\"s\"/><State name=\"s\"/></Item></Scene>",
         {"State \"s\" already exists\nScene/Item(\"a\")/State(\"s\")"}, false, 0, 0},
        {"empty state name",
         head + "<Item name=\"a\"><State name=\"\"/></Item></Scene>",
         {"Empty state name not allowed\nScene/Item(\"a\")/State(\"\")"}, false, 0, 0},
        {"unknown start state",
         head + "<Item name=\"a\" start_state=\"x\"><State name=\"s\"/></Item></Scene>",
         {"Start state \"x\" not found in item states\nScene/Item(\"a\")"}, false, 0, 0},
        {"missing image loads",
         head + "<Item name=\"a\"><State name=\"s\" image=\"nope\"/></Item>" + main + "</Scene>",
         {"Image \"nope\" not found\nScene/Item(\"a\")/State(\"s\")"}, true, 1, 1},
        {"missing exit loads",
         head + "<Item name=\"a\"><State name=\"s\" exit=\"nope\"/></Item>" + main + "</Scene>",
         {"Image for \"exit\" not found: \"nope\"\nScene/Item(\"a\")/State(\"s\")"}, true, 1, 1},
        {"use without target",
         head + "<Item name=\"a\"><State name=\"s\"><OnUse target_item_state=\"x\"/></State></Item></Scene>",
         {"Attribute \"target_item\" not found\nScene/Item(\"a\")/State(\"s\")/OnUse"}, false, 0, 0},
        {"use without target state",
         head + "<Item name=\"a\"><State name=\"s\"><OnUse target_item=\"b\"/></State></Item></Scene>",
         {"Attribute \"target_item_state\" not found\nScene/Item(\"a\")/State(\"s\")/OnUse"}, false, 0, 0},
        {"equal uses",
         head + "<Item name=\"a\"><State name=\"s\"><OnUse target_item=\"b\" target_item_state=\"x\"/>"
                "<OnUse target_item=\"hall:b\" target_item_state=\"x\"/></State></Item></Scene>",
         {"Found 2 equal OnUse actions\n(target_item=\"hall:b\", target_item_state=\"x\"\n"
          "Scene/Item(\"a\")/State(\"s\")/OnUse"},
         false, 0, 0},
        {"a taken action name keeps the first",
         head + "<Item name=\"a\"><State name=\"s\"><OnClick name=\"go\"/></State>"
                "<State name=\"t\"><OnClick name=\"go\"/></State></Item>" + main + "</Scene>",
         {"Action \"go\" already exists"}, true, 1, 1},
        {"layer child that fails fails the item",
         head + "<Item name=\"a\"><State name=\"s\" image=\"room/key\"><Image image=\"nope\"/></State></Item>" + main +
             "</Scene>",
         {"Image \"data\\scenes\\hall\\nope\"not found in psd\nScene/Item(\"a\")/State(\"s\")/Image"}, false, 0, 0},
        {"a text layer that fails after taking its painted layer fails the item",
         head + "<Item name=\"a\"><State name=\"s\"><Text image=\"room/key\" text_tag=\"greeting\" align=\"middle\"/>"
                "</State></Item>" + main + "</Scene>",
         {"Attribute \"align\" have wrong value\nScene/Item(\"a\")/State(\"s\")/Text"}, false, 0, 0},
        {"a field item's text layer that fails ends that field's items; the field is built",
         head + "<Field name=\"main\" mask=\"room/\"><Item name=\"a\"><State name=\"s\">"
                "<Text image=\"room/key\" text_tag=\"greeting\" font=\"FONT_NOPE\"/></State></Item>"
                "<Item name=\"b\"><State name=\"s\" image=\"room/door\"/></Item></Field></Scene>",
         {"Font \"FONT_NOPE\" not found\nScene/Field(\"main\")/Item(\"a\")/State(\"s\")/Text"}, true, 0, 1},
        {"a field's bad item ends that field only",
         head + "<Field name=\"main\" mask=\"room/\"><Item name=\"\"/><VisibleGroup name=\"g\" mask=\"m\"/></Field>"
                "<Field name=\"second\" mask=\"room/\"><VisibleGroup name=\"\" mask=\"m\"/></Field></Scene>",
         {"Empty item name not allowed\nScene/Field(\"main\")/Item(\"\")",
          "Name must not be empty\nScene/Field(\"second\")/VisibleGroup(\"\")"},
         true, 0, 2},
    };
    // Deleting the trace file before each case means Boxes() sees only this case's dialogs and not
    // those of earlier cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(mTrace);
        WriteScene("hall", c.xml);
        // A fresh scene on the stack reads the rewritten hall file, so nothing loaded in an
        // earlier case carries over.
        QstScene scene("hall");
        EXPECT_EQ(scene.Load(), c.loaded);
        EXPECT_EQ(Boxes(), c.boxes) << Trace();
        EXPECT_EQ(scene.mItems.size(), c.items);
        EXPECT_EQ(scene.mFields.size(), c.fields);
        // Whatever was read, every item layer has an owner and none has a state that is gone.
        for (auto& [name, field] : scene.mFields) {
            for (QstFieldLayer* layer : field->mLayers) {
                // This is an invariant check: a field's item layer must point to an item the scene
                // still holds, by identity. A rejected item whose layers lingered in a field would
                // fail it.
                if (auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer)) {
                    EXPECT_EQ(scene.FindItem(itemLayer->mState->mItem->mName), itemLayer->mState->mItem);
                }
            }
        }
    }
}

TEST_F(SceneTest, InitReportsMissingMainOnlyAfterALoadThatWorked)
{
    // The load succeeds but has no main field, so the missing-main box appears. The second load
    // fails on the ambient attribute, and no main box follows, because that check is skipped after
    // a failed load.
    LoadScene("<Scene ambient_sounds=\"hall\"><Field name=\"other\" mask=\"room/\"/></Scene>");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Field \"main\" not found"}));
    std::filesystem::remove(mTrace);
    LoadScene("<Scene><Field name=\"other\" mask=\"room/\"/></Scene>");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Attribute \"ambient_sounds\" not found\nScene"}));
}

TEST_F(SceneTest, FileErrorsAndRefusedNames)
{
    // The scene is made from a name with no file, so only the generic box appears. The trace keeps
    // the caption with its quotes and backslashes escaped, which is why the search string doubles
    // them.
    QstScene* missing = MakeScene("nowhere");
    EXPECT_TRUE(missing->mItems.empty());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Can't load file"}));
    EXPECT_NE(Trace().find("caption=\"Xml error (\\\"data\\\\scenes\\\\nowhere.xml\\\")!\""), std::string::npos)
        << Trace();

    // A file that would be found through a name leaving the folder is never read.
    WriteScene("hall", ReadFixture("hall.xml"));
    // Each name holds a separator of either kind or a ".." part. Every one is refused before any
    // read, with one log line that quotes the name exactly, and the total count of refusals grows
    // by exactly one.
    for (const std::string name : {"../scenes/hall", "x/../hall", "sub\\hall", "..", "a/b"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(mTrace);
        const int before = LogCount("Scene name refused");
        QstScene scene(name);
        EXPECT_FALSE(scene.Load());
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"Can't load file"}));
        EXPECT_EQ(LogCount("Scene name refused: \"" + name + "\""), 1);
        EXPECT_EQ(LogCount("Scene name refused"), before + 1);
        EXPECT_TRUE(scene.mItems.empty());
    }

    std::filesystem::remove(mTrace);
    // The Item element is never closed. The parser's own message is passed through unchanged as
    // the only box.
    WriteScene("broken", "<Scene ambient_sounds=\"x\"><Item name=\"a\"></Scene>");
    QstScene broken("broken");
    EXPECT_FALSE(broken.Load());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Error reading end tag.");

    // Nesting deep enough to exhaust TinyXML's recursion is refused before parsing.
    std::filesystem::remove(mTrace);
    // A hundred thousand nested elements make the load fail with exactly one box. Only the count
    // is checked, not the text.
    std::string deep = "<Scene ambient_sounds=\"x\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    WriteScene("deep", deep);
    QstScene deepScene("deep");
    EXPECT_FALSE(deepScene.Load());
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SceneTest, ErrorReportForm)
{
    WriteScene("hall", ReadFixture("hall.xml"));
    QstScene scene("hall");
    XmlFixture xml("<Scene><Field name=\"main\" id=\"7\"><Item id=\"3\"><State/></Item></Field></Scene>");
    const size_t logBefore = mLog.size();
    // OnXmlError returns false, so a reader can return its result directly as the failure. A null
    // element gives a report with no path.
    EXPECT_FALSE(scene.OnXmlError("Broken", xml.Find("State")));
    EXPECT_FALSE(scene.OnXmlError("Plain", nullptr));
    // The search starts at logBefore, so only lines written by these two calls can match. The path
    // uses the name attribute where it exists and id="3" where it does not, and a bare State has
    // no suffix at all.
    EXPECT_NE(mLog.find("(file: \"data\\scenes\\hall.xml; \"Scene/Field(\"main\")/Item(id=\"3\")/State): Broken\n",
                        logBefore),
              std::string::npos)
        << mLog;
    EXPECT_NE(mLog.find("(file: \"data\\scenes\\hall.xml\"): Plain\n", logBefore), std::string::npos) << mLog;
    // The box has the same form as the log: the message, then the path on the next line. With no
    // element it is the message alone.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Broken\nScene/Field(\"main\")/Item(id=\"3\")/State", "Plain"}));
}

TEST_F(SceneTest, NumbersBeyondAnyScreenAreBoundedBeforeTheFieldIsPlaced)
{
    // A painted layer three billion pixels away, a particles layer at 1e39 and "nan" and a hint
    // cue as far: whatever the files hold, the field is placed with integers made from bounded
    // numbers.
    WriteScene("far", R"(<Scene ambient_sounds="">
  <Field name="main" mask="room/">
    <Item name="spark"><State name="normal" hint_pos="3000000000,-5">
      <Particles particles_name="none" x="1e39" y="nan" insert_after="room/back"/>
    </State></Item>
  </Field>
</Scene>
)");
    // The layer index written beside the scene is edited in place. The doormat's first two
    // numbers, 5 and 25, become 3000000000 and -3000000000, both beyond what an int32 can hold.
    const std::string index = ScratchDir() + "/data/scenes/far/layers.ini";
    std::ifstream in(index, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string doormat = "room/doormat=5 25 ";
    const size_t at = text.find(doormat);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, doormat.size(), "room/doormat=3000000000 -3000000000 ");
    std::ofstream(index, std::ios::binary) << text;

    QstScene* scene = MakeScene("far");
    QstItem* spark = scene->FindItem("spark");
    ASSERT_NE(spark, nullptr);
    ASSERT_EQ(spark->mCurrentState->mLayers.size(), 1u);
    const QstLayer* particles = spark->mCurrentState->mLayers[0]->mLayer;
    // An x of 1e39 is beyond any float and is clamped to kFileNumberLimit, while a y of "nan"
    // becomes 0.
    EXPECT_EQ(particles->mX, kFileNumberLimit);
    EXPECT_EQ(particles->mY, 0.0f);
    // The hint x of 3000000000 is also clamped to the limit before the cast; a hint y of -5 is in
    // range and stays as written.
    EXPECT_EQ(spark->mCurrentState->mHintX, static_cast<int32_t>(kFileNumberLimit));
    EXPECT_EQ(spark->mCurrentState->mHintY, -5);

    // Prepare computes the field's placement from the union of its layers, so the clamped doormat
    // position is what the expected extents are built from.
    scene->Prepare();
    // The union runs from the back (0, 0, 40 x 30) to the doormat (4 x 2) at the limit, right and up.
    const QstField* main = scene->FindField("main");
    const int32_t limit = static_cast<int32_t>(kFileNumberLimit);
    EXPECT_EQ(main->mX, -20);
    EXPECT_EQ(main->mY, -limit - 25 - main->mTopMargin);
    // The width is written in terms of the limit and not 3000000000. That shows the doormat was
    // clamped before the union and that the sum still fits in int32.
    EXPECT_EQ(main->mWidth, limit + 4 + 40 + 1);
    EXPECT_EQ(main->mHeight, limit + 30 + 50 + main->mTopMargin + main->mBottomMargin + 1);
}

TEST_F(SceneTest, LogLinesAboutAnElementNameTheFileAndLine)
{
    // Faults that only write the process log (no box): each line names the scene file, and the
    // element's line where the reader holds one.
    struct Case
    {
        const char* what;
        const char* xml; // after the Scene element's own line
        const char* line;
    };
    const Case cases[] = {
        {"anim mask",
         "<Field name=\"main\" mask=\"room/\">\n<Item name=\"a\"><State name=\"s\">\n"
         "<Anim anim_mask=\"nothing/\"/></State></Item></Field>",
         "No one layer match mask: \"nothing/\" (\"data\\scenes\\qsrc.xml\", line 4; layer set "
         "\"data\\scenes\\qsrc\\\")"},
        {"spy glass",
         "<Field name=\"main\" mask=\"room/\"/>\n\n<Field name=\"spy\" mask=\"spy/\" type=\"spy_glass\" "
         "time_out=\"5\" num_parts=\"100000\"/>",
         "Spy glass \"spy\": 100000 lens triangles; 360 are drawn (\"data\\scenes\\qsrc.xml\", line 4)"},
        {"use target",
         "<Field name=\"main\" mask=\"room/\"><Item name=\"b\"><State name=\"s\">"
         "<OnUse target_item=\"ghost\" target_item_state=\"x\"><Wait "
         "time=\"1\"/></OnUse></State></Item></Field>",
         "OnUse of \"qsrc:b\" state \"s\": target \"qsrc:ghost\" state \"x\" not found "
         "(\"data\\scenes\\qsrc.xml\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log and the held scenes gives each case a count that starts from zero and a
        // scene read anew from the rewritten file.
        mLog.clear();
        mScenes.clear();
        WriteScene("qsrc", std::string("<Scene ambient_sounds=\"\">\n") + c.xml + "\n</Scene>\n");
        QstScene* scene = MakeScene("qsrc");
        // The use-target line is written only when uses are linked, so the link step runs for
        // every case, including those that log during the load.
        scene->LinkItemUses();
        EXPECT_EQ(LogCount(c.line), 1) << mLog;
    }
}

TEST_F(SceneTest, DistortionOnlyForOne)
{
    // Only the exact text "1" turns distortion on; "true", "0" and an empty value all leave it
    // off.
    for (const auto& [value, expected] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"true", false}, {"0", false}, {"", false}}) {
        QstScene* scene = LoadScene("<Scene ambient_sounds=\"hall\" distortion=\"" + value + "\">" +
                                    "<Field name=\"main\" mask=\"room/\"/></Scene>");
        EXPECT_EQ(scene->mDistortion != nullptr, expected) << value;
        if (scene->mDistortion) {
            // When distortion exists, it takes the application's logical screen size.
            EXPECT_EQ(scene->mDistortion->mWidth, mApp->GetLogicalWidth());
            EXPECT_EQ(scene->mDistortion->mHeight, mApp->GetLogicalHeight());
        }
    }
}

TEST_F(SceneTest, Lookups)
{
    QstScene* hall = LoadScene(ReadFixture("hall.xml"));
    QstScene* cellar = LoadScene("<Scene ambient_sounds=\"x\"><Item name=\"key\"/>"
                                 "<Field name=\"main\" mask=\"room/\"/></Scene>",
                                 "cellar");
    EXPECT_EQ(hall->FindItem("door"), hall->mItems.at("door"));
    // Lookup is case-sensitive: "Door" does not find "door".
    EXPECT_EQ(hall->FindItem("Door"), nullptr);
    EXPECT_EQ(hall->FindActionData("named"), hall->mActionData.at("named"));
    EXPECT_EQ(hall->FindActionData("nope"), nullptr);

    // The process's scene store, made by earlier tests, would answer otherwise.
    QstScene::SetSceneLookup(nullptr);
    // The cellar pointer is held in a static so that the lambda below can reach it without
    // capturing anything.
    static QstScene* sCellar = nullptr;
    sCellar = cellar;
    // An empty text finds nothing. A bare name or one qualified with this scene's own name
    // resolves locally. Any other scene's prefix needs the installed lookup.
    const std::pair<std::string, QstItem*> cases[] = {
        {"", nullptr},
        {"key", hall->mItems.at("key")},
        {"hall:key", hall->mItems.at("key")},
        {"hall:nope", nullptr},
        {"cellar:key", nullptr}, // no scene store installed
    };
    for (const auto& [text, item] : cases)
        EXPECT_EQ(hall->ResolveItem(text), item) << text;
    QstScene::SetSceneLookup([](const std::string& name) { return name == "cellar" ? sCellar : nullptr; });
    EXPECT_EQ(hall->ResolveItem("cellar:key"), cellar->mItems.at("key"));
    EXPECT_EQ(hall->ResolveItem("attic:key"), nullptr);
    // The lookup is cleared again so that later tests do not see this test's cellar.
    QstScene::SetSceneLookup(nullptr);
}

TEST_F(SceneTest, RegistrationRenamingAndLayerReplacement)
{
    QstScene* scene = LoadScene(ReadFixture("hall.xml"));
    auto* first = new ProbeAction("probe", CursorAction);
    auto* second = new ProbeAction("probe", CursorLeave);
    // The second action shares the name, so it is refused, the first stays registered, and the
    // usual duplicate box is shown.
    EXPECT_TRUE(scene->AddActionData(first));
    EXPECT_FALSE(scene->AddActionData(second));
    EXPECT_EQ(scene->FindActionData("probe"), first);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Action \"probe\" already exists"}));

    QstItem* key = scene->FindItem("key");
    EXPECT_FALSE(scene->IsItemNameFree("key"));
    // Renaming to a taken name fails. A rename that succeeds moves the map entry, which frees the
    // old name. An unknown old name fails and is logged once with that name.
    EXPECT_FALSE(scene->OnItemNameChanged(key, "key", "door"));
    EXPECT_TRUE(scene->OnItemNameChanged(key, "key", "brass_key"));
    EXPECT_EQ(scene->FindItem("brass_key"), key);
    EXPECT_EQ(scene->FindItem("key"), nullptr);
    EXPECT_TRUE(scene->IsItemNameFree("key"));
    EXPECT_FALSE(scene->OnItemNameChanged(key, "ghost", "spirit"));
    EXPECT_EQ(LogCount("ghost"), 1);

    // State renames follow the same rules within the item. A null state with an unknown old name
    // is logged with the item's name.
    EXPECT_FALSE(key->OnItemStateNameChanged(key->FindState("taken"), "taken", "normal"));
    EXPECT_TRUE(key->OnItemStateNameChanged(key->FindState("taken"), "taken", "gone"));
    EXPECT_TRUE(key->IsStateNameFree("taken"));
    EXPECT_FALSE(key->IsStateNameFree("gone"));
    EXPECT_FALSE(key->OnItemStateNameChanged(nullptr, "ghost", "spirit"));
    EXPECT_EQ(LogCount("\"ghost\" of item \"key\""), 1);

    QstFieldLayer* note = scene->mLayers.at(0);
    auto* replacement = new QstFieldLayer(note->mLayer->Clone());
    // The replacement takes the old layer's place in the scene's list. The test deletes the old
    // layer itself, so ReplaceLayer does not free it.
    scene->ReplaceLayer(note, replacement);
    EXPECT_EQ(scene->mLayers, (std::vector<QstFieldLayer*>{replacement}));
    delete note;
}

TEST_F(SceneTest, MessagesAndDiaryNewsGoToTheBoundCallbacks)
{
    QstScene scene("hall");
    // Unbound: nothing happens.
    scene.ShowMessage(L"hello", 2.0f);
    scene.FireDiaryRecordAdded();
    MessageRecorder messages;
    struct Diary
    {
        void Added() { ++mCount; }
        int mCount = 0;
    } diary;
    scene.mMessageCallback.Bind(&messages, &MessageRecorder::Show);
    scene.mDiaryCallback.Bind(&diary, &Diary::Added);
    // An empty text with a negative time is not forwarded. Only "hello" with its 2 seconds reaches
    // the recorder.
    scene.ShowMessage(L"", -1);
    scene.ShowMessage(L"hello", 2.0f);
    scene.FireDiaryRecordAdded();
    EXPECT_EQ(messages.mTexts, std::vector<std::wstring>{L"hello"});
    EXPECT_EQ(messages.mSeconds, std::vector<float>{2.0f});
    EXPECT_EQ(diary.mCount, 1);
}
