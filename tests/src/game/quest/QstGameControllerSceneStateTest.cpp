// Saved scene state through a real profile file: what is written (and when nothing is), the
// printed form, and a reload that restores item states, field state and the popups on screen.
#include "QstGameControllerSceneProfileFixture.h"

#include <tinyxml.h>

using namespace Pavo;
using namespace QuestTest;

namespace {

// The stored text parsed back: (tag, attributes in order) of the root's children.
struct Parsed
{
    // Each attribute appears as name=value, joined by single spaces in the order TinyXML keeps
    // them, which is the order they were written, so comparisons on this string also check the
    // writer's attribute order. The string is empty when the root has no attributes.
    std::string rootAttributes;
    // One entry per child element of the root, such as "Field(name=main [VisibleGroup name=dust
    // is_visible=0 exception=])": the tag, its attributes, then each grandchild in brackets.
    // Anything nested deeper is left out of the string.
    std::vector<std::string> children;
};

// Flattens stored scene state into strings so tests can compare it with plain equality. A parse
// error is reported as a test failure carrying the text. Text with no root element, such as the
// empty value written for an unchanged scene, gives an empty Parsed rather than a crash.
Parsed Parse(const std::string& text)
{
    Parsed parsed;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.Error()) << text;
    TiXmlElement* root = doc.RootElement();
    if (!root)
        return parsed;
    // Every saved state checked in these tests has a Scene root; any other root tag fails here but
    // is still flattened.
    EXPECT_EQ(root->ValueStr(), "Scene");
    auto attributes = [](TiXmlElement* e) {
        std::string out;
        for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
            out += std::string(out.empty() ? "" : " ") + a->Name() + "=" + a->Value();
        return out;
    };
    parsed.rootAttributes = attributes(root);
    // Only element children are walked, so text and comment nodes never reach the result.
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string child = e->ValueStr() + "(" + attributes(e);
        for (TiXmlElement* inner = e->FirstChildElement(); inner; inner = inner->NextSiblingElement())
            child += " [" + inner->ValueStr() + " " + attributes(inner) + "]";
        parsed.children.push_back(child + ")");
    }
    return parsed;
}

} // namespace

// Three stages: a scene still in its start states writes no key; a changed item writes text;
// changing it back keeps the key but empties its value. The empty value survives a write and read
// of the profile file, so a later run finds "" rather than the older state.
TEST_F(ProfileFixture, UnchangedSceneWritesNothingAndAChangeBackClearsTheEntry)
{
    WriteRooms({"qs2a"});
    QstScene* scene = mStore->GetScene("qs2a");
    scene->SaveState();
    EXPECT_FALSE(Has("Scenes", "qs2a"));

    // The item starts as "normal" in the room fixture, which is the state it shows before
    // LoadState in the reload test below.
    scene->FindItem("key")->SetState("taken", true);
    scene->SaveState();
    EXPECT_TRUE(Has("Scenes", "qs2a"));
    EXPECT_NE(Value("Scenes", "qs2a"), "");

    scene->FindItem("key")->SetState("normal", true);
    scene->SaveState();
    ASSERT_TRUE(Has("Scenes", "qs2a"));
    EXPECT_EQ(Value("Scenes", "qs2a"), "") << "the old entry is overwritten by an empty value";
    ReloadProfile();
    EXPECT_TRUE(Has("Scenes", "qs2a"));
    EXPECT_EQ(Value("Scenes", "qs2a"), "");
}

// The stored value is TinyXML's default print: four-space indent, a space before "/>", a closing
// newline, and the item's state attribute ahead of its name.
TEST_F(ProfileFixture, ThePrintedFormIsTinyXmlsDefault)
{
    WriteRooms({"qs2a"});
    QstScene* scene = mStore->GetScene("qs2a");
    scene->FindItem("key")->SetState("taken", true);
    scene->SaveState();
    EXPECT_EQ(Value("Scenes", "qs2a"), "<Scene>\n    <Item state=\"taken\" name=\"key\" />\n</Scene>\n");
}

// The base field alone saves nothing. Each popup opened over it is listed bottom first in
// draw_fields, separated by commas. A field closed with CloseTopField stays on the stack while it
// fades out, yet it is already left out of the list.
TEST_F(ProfileFixture, DrawFieldsOnlyWithAPopupOpen)
{
    WriteRooms({"qs2a"});
    QstScene* scene = mStore->GetScene("qs2a");
    ASSERT_EQ(Stack(scene), (std::vector<std::string>{"main"}));
    EXPECT_EQ(scene->SaveStateXml(), "");
    scene->OpenField("close", true);
    EXPECT_EQ(Parse(scene->SaveStateXml()).rootAttributes, "draw_fields=close");
    scene->OpenField("mat", true);
    EXPECT_EQ(Parse(scene->SaveStateXml()).rootAttributes, "draw_fields=close,mat");
    // One on its way out (a won game closes its close-up) is closed by the step that closes it: a
    // restart must not open it again.
    scene->CloseTopField();
    ASSERT_EQ(Stack(scene), (std::vector<std::string>{"main", "close", "mat"})) << "still fading out";
    EXPECT_EQ(Parse(scene->SaveStateXml()).rootAttributes, "draw_fields=close");
}

// Round trip: three item states, one hidden group, a disabled close and two popups, written out
// and then restored from the profile file.
TEST_F(ProfileFixture, SceneStateSurvivesAReloadOfTheProfileFile)
{
    WriteRooms({"qs2a"});
    mStore->SetCurrentLevel("qs2a");
    QstScene* scene = mStore->GetCurrentScene();
    scene->FindItem("key")->SetState("taken", true);
    scene->FindItem("door")->SetState("open", true);
    scene->FindItem("latch")->SetState("broken", true);
    scene->FindField("main")->SetGroupVisible("dust", false, true);
    scene->FindField("close")->DisableClose();
    scene->OpenField("close", true);
    scene->OpenField("mat", true);

    // The save point a profile switch or the end of the program runs.
    mStore->ClearStore();
    // ClearStore put the scene's state into the profile as it emptied the store, and that entry is
    // what is parsed here.
    const Parsed saved = Parse(Value("Scenes", "qs2a"));
    EXPECT_EQ(saved.rootAttributes, "draw_fields=close,mat");
    // Fields come before items. Items follow name order (door, key, latch), not the order they
    // were changed. "coin" is absent because it never left its start state, and DisableClose shows
    // as CloseHidden=1.
    EXPECT_EQ(saved.children, (std::vector<std::string>{
                                  "Field(CloseHidden=1 name=close)",
                                  "Field(name=main [VisibleGroup name=dust is_visible=0 exception=])",
                                  "Item(state=open name=door)",
                                  "Item(state=taken name=key)",
                                  "Item(state=broken name=latch)",
                              }));

    ReloadProfile();
    QstScene* again = mStore->GetScene("qs2a");
    ASSERT_NE(again, nullptr);
    // GetScene builds the scene from its file alone, so the key is back in its start state until
    // LoadState applies the saved entry.
    EXPECT_EQ(StateOf(again, "key"), "normal");
    again->LoadState();
    EXPECT_EQ(StateOf(again, "key"), "taken");
    EXPECT_EQ(StateOf(again, "door"), "open");
    EXPECT_EQ(StateOf(again, "latch"), "broken");
    // An item with no saved record keeps its start state after LoadState.
    EXPECT_EQ(StateOf(again, "coin"), "normal");
    EXPECT_FALSE(again->FindField("main")->mVisibleGroups["dust"].mVisible);
    EXPECT_TRUE(again->FindField("close")->mCloseDisabled);
    // The popups come back in their saved order on top of the base field.
    EXPECT_EQ(Stack(again), (std::vector<std::string>{"main", "close", "mat"}));
    // Written again unchanged.
    EXPECT_EQ(Parse(again->SaveStateXml()).children, saved.children);
}

// Loading closes the open "mat" first. Each saved name is then handled in turn: "main" is the base
// field and is logged, the empty entry is dropped, the second "close" is logged, and "gone" is
// dropped. The result is main, close, mat.
TEST_F(ProfileFixture, ReopeningSkipsTheBaseViewRepeatsAndUnknownNames)
{
    WriteRooms({"qs2a"});
    QstScene* scene = mStore->GetScene("qs2a");
    scene->OpenField("mat", true);
    // The log is cleared so that the counts below see only lines written by this load.
    mLog.clear();
    EXPECT_TRUE(scene->LoadStateXml("<Scene draw_fields=\"main,close,,close,gone,mat\"/>"));
    EXPECT_EQ(Stack(scene), (std::vector<std::string>{"main", "close", "mat"}))
        << "the open popup closed first, then each saved name opened once";
    EXPECT_EQ(LogCount("saved field \"main\" is already on screen"), 1);
    EXPECT_EQ(LogCount("saved field \"close\" is already on screen"), 1);
    // Only the two "already on screen" lines carry this prefix, so the unknown name "gone" is
    // dropped without a line of this form.
    EXPECT_EQ(LogCount("Scene \"qs2a\": saved field"), 2) << "each line names the scene";
}
