// Action groups read from XML: the naming of unnamed children, UseAction children, skipped tags,
// a failing child, the factory's tags, the cursor rule over children and the registration visit.
#include "SceneTestSupport.h"

#include "src/game/quest/QstItem.h"
#include "src/game/quest/actions/CreateActionData.h"
#include "src/game/quest/actions/QstActionsGroupData.h"
#include "src/game/quest/actions/QstActor.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

// Every description of a tree, for the tests that own what they read.
struct Collected
{
    // Visitor callback: it stores every description it is given so that the destructor can free
    // it, and it returns true for each one.
    bool Add(QstActionData* data)
    {
        mAll.push_back(data);
        return true;
    }
    // Deletes each collected description, so a tree visited into a Collected must not be freed
    // anywhere else as well.
    ~Collected()
    {
        for (QstActionData* data : mAll)
            delete data;
    }
    std::vector<QstActionData*> mAll;
};

// Lists each child's name and appends "*" when the child has no data of its own. UseAction
// children come out this way, for example "elsewhere*".
std::vector<std::string> ChildNames(const QstActionsGroupData* group)
{
    std::vector<std::string> names;
    for (const auto& child : group->mChildren)
        names.push_back(child.mName + (child.mData ? "" : "*"));
    return names;
}

using GroupTest = SceneFixture;

} // namespace

TEST_F(GroupTest, ChildNamesAndSkippedTags)
{
    struct Case
    {
        const char* what;
        std::string xml;
        std::string name;
        std::vector<std::string> children;
        std::vector<std::string> errors;
    };
    // Unnamed children get the group's name plus a two-digit count, and a named child does not use
    // up a number, so "first" is followed by "g_00". A failing child keeps the children read
    // before it and drops the rest. A failure inside "outer" fails "outer" too, which leaves "g"
    // with no children, and the error path names the element chain down to the failing one.
    const Case cases[] = {
        {"unnamed children count", "<OnClick><Action/><Action/></OnClick>", "g", {"g_00", "g_01"}, {}},
        {"a named child uses no number", "<OnClick><Action name=\"first\"/><Action/></OnClick>", "g", {"first", "g_00"}, {}},
        {"the element renames the group", "<OnClick name=\"renamed\"><Action/></OnClick>", "renamed", {"renamed_00"}, {}},
        {"unknown and unbuilt tags are skipped", "<OnClick><Sound sound_name=\"x\"/><Bogus/><Action/></OnClick>", "g",
         {"g_00"}, {}},
        {"by name", "<OnClick><UseAction name=\"elsewhere\"/><Action/></OnClick>", "g", {"elsewhere*", "g_00"}, {}},
        {"a failing child ends the reading", "<OnClick><Action/><UseAction/><Action/></OnClick>", "g", {"g_00"},
         {"Attribute \"name\" not found @ OnClick/UseAction"}},
        {"a nested failure fails its group in turn",
         "<OnClick><Action name=\"outer\"><Action/><UseAction/></Action><Action/></OnClick>", "g", {},
         {"Attribute \"name\" not found @ OnClick/Action(\"outer\")/UseAction"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlFixture xml(c.xml);
        QstXmlElement element = xml.Wrap(xml.Root());
        // "g" is only the default name: a name attribute on the element replaces it. The group is
        // returned even when a child fails, which is why the checks below can dereference it.
        QstActionsGroupData* group = QstActionsGroupData::CreateFromXML(&element, "g");
        Collected owned;
        // Hands the visited descriptions to owned, which deletes them at the end of each case.
        group->Visit(QstActionVisitor(&owned, &Collected::Add));
        EXPECT_EQ(group->mName, c.name);
        EXPECT_EQ(ChildNames(group), c.children);
        EXPECT_EQ(xml.mRecorder.mErrors, c.errors);
    }
}

TEST_F(GroupTest, Factory)
{
    // Only the exact tag "Action" builds a group, and it takes the given name. Other cases of the
    // same word, an empty tag, UseAction and unknown tags all yield null.
    std::unique_ptr<QstActionData> group(CreateActionData("Action", "dflt"));
    ASSERT_NE(dynamic_cast<QstActionsGroupData*>(group.get()), nullptr);
    EXPECT_EQ(group->mName, "dflt");
    for (const char* tag : {"action", "ACTION", "", "UseAction", "Bogus"})
        EXPECT_EQ(CreateActionData(tag, "x"), nullptr) << tag;
}

TEST_F(GroupTest, CursorRuleAndStateText)
{
    QstScene scene("hall");
    QstActor* actor = scene.mActor;
    // Each probe is added to the scene, which then owns it. The returned pointer is not kept by
    // the calls below.
    auto registered = [&](const std::string& name, EQstCursorType kind, bool usesText = false, bool conditional = false) {
        auto* probe = new ProbeAction(name, kind, usesText, conditional);
        scene.AddActionData(probe);
        return probe;
    };
    registered("leave", CursorLeave);
    registered("hog", CursorHiddenObject);
    registered("popup", CursorPopupField);
    registered("act", CursorAction);
    registered("none", CursorNone);
    registered("hint", CursorHint);
    registered("texty", CursorNone, true);
    registered("cond", CursorAction, false, true);
    struct Case
    {
        std::vector<std::string> children;
        EQstCursorType kind;
        bool conditional, usesText;
    };
    // The cases show the rule. Leave and hidden-object children win, and the first of them in
    // order decides. Otherwise a popup child beats an action child whatever the order. Hint counts
    // as none. Children the scene cannot resolve, here "missing" and "self", add nothing.
    const Case cases[] = {
        {{}, CursorNone, false, false},
        {{"none", "hint"}, CursorNone, false, false},
        {{"act", "popup"}, CursorPopupField, false, false},
        {{"act", "none"}, CursorAction, false, false},
        {{"popup", "leave", "hog"}, CursorLeave, false, false},
        {{"act", "hog", "leave"}, CursorHiddenObject, false, false},
        {{"none", "texty"}, CursorNone, false, true},
        {{"cond"}, CursorAction, true, false},
        {{"missing", "act"}, CursorAction, false, false},
        {{"self", "act"}, CursorAction, false, false},
    };
    for (const Case& c : cases) {
        QstActionsGroupData group("self");
        for (const std::string& child : c.children)
            group.mChildren.push_back({child, nullptr});
        std::string text;
        // Starts at true so the check proves that the group clears the flag when no child is
        // conditional.
        bool conditional = true;
        EXPECT_EQ(group.GetCursorType(actor, &text, &conditional, nullptr), c.kind) << c.children.size();
        EXPECT_EQ(conditional, c.conditional);
        EXPECT_EQ(group.UsesStateText(actor, nullptr, nullptr), c.usesText);
        // The same without the optional outputs.
        EXPECT_EQ(group.GetCursorType(actor, nullptr, nullptr, nullptr), c.kind);
    }
    // Children read from elements answer directly, registered or not.
    QstActionsGroupData outer("outer");
    // A child that holds its own data answers from that data, without the actor or the scene.
    ProbeAction inner("inner", CursorPopupField);
    outer.mChildren.push_back({"inner", &inner});
    EXPECT_EQ(outer.GetCursorType(nullptr, nullptr, nullptr, nullptr), CursorPopupField);
}

TEST_F(GroupTest, RegistrationThroughTheItem)
{
    QstScene scene("hall");
    QstItem item(&scene);
    // Outer "a" holds an unnamed child, which is named "a_00" from its parent, and a second "a"
    // follows it at the top level.
    XmlFixture xml("<OnClick><Action name=\"a\"><Action/></Action><Action name=\"a\"/></OnClick>");
    QstXmlElement element = xml.Wrap(xml.Root());
    QstActionsGroupData* group = QstActionsGroupData::CreateFromXML(&element, "grp");
    RegisterActionTree(group, &item);
    std::vector<std::string> names;
    for (auto& [name, data] : scene.mActionData)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a_00", "grp"}));
    // The second "a" is reported, kept and freed by the scene.
    ASSERT_EQ(scene.mUnregisteredActionData.size(), 1u);
    EXPECT_EQ(scene.mUnregisteredActionData[0], group->mChildren[1].mData);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Action \"a\" already exists"}));
}
