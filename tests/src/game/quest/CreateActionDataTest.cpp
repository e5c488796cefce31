// Action descriptions read from their elements: every tag of the factory, in its order, to the
// fields it reads or the exact error it reports; nested groups and their names; the questions the
// engine asks a description (cursor kind, conditional flag, text key, scenes, state text).
#include "SceneTestSupport.h"

#include "src/game/quest/actions/CreateActionData.h"
#include "src/game/quest/actions/QstActionDataAddParticles.h"
#include "src/game/quest/actions/QstActionDataAddPopupField.h"
#include "src/game/quest/actions/QstActionDataCheckState.h"
#include "src/game/quest/actions/QstActionDataDisablePopupClose.h"
#include "src/game/quest/actions/QstActionDataMsgBook.h"
#include "src/game/quest/actions/QstActionDataMsgBubble.h"
#include "src/game/quest/actions/QstActionDataRemoveFromPool.h"
#include "src/game/quest/actions/QstActionDataSetState.h"
#include "src/game/quest/actions/QstActionDataSound.h"
#include "src/game/quest/actions/QstActionDataToHOG.h"
#include "src/game/quest/actions/QstActionDataToMovie.h"
#include "src/game/quest/actions/QstActionDataToPool.h"
#include "src/game/quest/actions/QstActionDataToScene.h"
#include "src/game/quest/actions/QstActionDataVisibleGroup.h"
#include "src/game/quest/actions/QstActionDataWait.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <cstdio>
#include <typeinfo>

using namespace Pavo;
using namespace QuestTest;

namespace {

// Joins the parts with commas and no trailing comma, so an empty vector gives "" and {"a","b"}
// gives "a,b"; the expected strings in the tests rely on this form.
std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : ",") + part;
    return out;
}

// Packs two booleans into a two-character string, e.g. Flags(true, false) gives "10"; kinds with a
// single flag pass false, so their second character is always "0".
std::string Flags(bool a, bool b)
{
    return std::string(a ? "1" : "0") + (b ? "1" : "0");
}

// One line per description: its kind, name and every field it read.
std::string Describe(QstActionData* data)
{
    // A null description prints "none", which shows up both for an empty group and for an absent
    // nested group such as a wait's end group.
    if (!data)
        return "none";
    // Every line starts with the description's own name, so default names such as "g_00" are
    // checked by every expected string.
    const std::string head = data->mName + " ";
    // CheckState prints its item=state pairs in read order, then only the names of its children,
    // not their contents.
    if (auto* d = dynamic_cast<QstActionDataCheckState*>(data)) {
        std::vector<std::string> conditions;
        for (const auto& c : d->mConditions)
            conditions.push_back(c.mItem + "=" + c.mState);
        std::vector<std::string> children;
        for (const auto& c : d->mChildren)
            children.push_back(c.mName);
        return head + "CheckState [" + Join(conditions) + "] {" + Join(children) + "}";
    }
    // A group lists its children by name; a trailing "*" marks a child without data, which the
    // numbering test expects for a UseAction ("u*").
    if (auto* d = dynamic_cast<QstActionsGroupData*>(data)) {
        std::vector<std::string> children;
        for (const auto& c : d->mChildren)
            children.push_back(c.mName + (c.mData ? "" : "*"));
        return head + "Action {" + Join(children) + "}";
    }
    // Flags here gives is_immediately then is_update_pool, so "11" means both were read as set.
    if (auto* d = dynamic_cast<QstActionDataSetState*>(data))
        return head + "SetState item=" + d->mItemName + " state=" + d->mNewState + " " +
               Flags(d->mIsImmediately, d->mIsUpdatePool);
    if (auto* d = dynamic_cast<QstActionDataAddPopupField*>(data))
        return head + "AddPopupField " + d->mFieldName;
    // Show and Hide share this kind and differ only in mShow; only the immediate flag is printed.
    if (auto* d = dynamic_cast<QstActionDataVisibleGroup*>(data))
        return head + (d->mShow ? "Show " : "Hide ") + d->mGroupName + " " + Flags(d->mIsImmediately, false);
    if (auto* d = dynamic_cast<QstActionDataToPool*>(data)) {
        char pos[64];
        // "%g" drops trailing zeros, so a read position of 12.5 and 7 prints as "12.5,7"; the
        // buffer is only printed when mHasPosition is set.
        std::snprintf(pos, sizeof pos, "%g,%g", d->mFlyFromPos.mX, d->mFlyFromPos.mY);
        return head + "ToPool item=" + d->mItemName + " state=" + d->mNewState + " dst=" + d->mDstItem +
               " from=" + d->mFlyFromItem + " pos=" + (d->mHasPosition ? pos : "-") + " nofly=" +
               Flags(d->mNoFly, false) + " arrival=" + d->mArrivalActionName;
    }
    if (auto* d = dynamic_cast<QstActionDataRemoveFromPool*>(data))
        return head + "RemoveFromPool item=" + d->mItemName;
    if (auto* d = dynamic_cast<QstActionDataToScene*>(data))
        return head + "ToScene " + d->mSceneName;
    // The won group is described inline through a recursive call, so its name and children appear
    // inside the ToHOG line.
    if (auto* d = dynamic_cast<QstActionDataToHOG*>(data))
        return head + "ToHOG " + d->mSceneName + " [" + Join(d->mItems) + "] won=" + d->mWonGroupName + " " +
               Describe(d->mWonGroup) + " nopool=" + Flags(d->mNoToPool, false) + " hog=" + d->mHogItem;
    if (auto* d = dynamic_cast<QstActionDataWait*>(data)) {
        char time[32];
        // "%g" prints a time of 1.5 as "1.5" and 0 as "0", matching the Wait cases.
        std::snprintf(time, sizeof time, "%g", d->mTime);
        return head + "Wait " + time + " end=" + d->mEndGroupName + " " + Describe(d->mEndGroup);
    }
    if (auto* d = dynamic_cast<QstActionDataAddParticles*>(data))
        return head + "AddParticles " + d->mParticlesName + " pos=" +
               (d->mHasPosition ? std::to_string(d->mX) + "," + std::to_string(d->mY) : "-");
    if (auto* d = dynamic_cast<QstActionDataSound*>(data))
        return head + "Sound " + d->mSoundName;
    if (auto* d = dynamic_cast<QstActionDataMsgBubble*>(data))
        return head + "MsgBubble '" + d->mText + "'";
    if (auto* d = dynamic_cast<QstActionDataMsgBook*>(data))
        return head + "MsgBook " + d->mRecord;
    // The done group follows as a nested description, so a missing OnDone would print "none" here.
    if (auto* d = dynamic_cast<QstActionDataToMovie*>(data))
        return head + "ToMovie " + d->mMovieName + " next=" + d->mNextScene + " hand=" +
               Flags(d->mHandCursor, false) + " " + Describe(d->mDoneGroup);
    if (auto* d = dynamic_cast<QstActionDataDisablePopupClose*>(data))
        return head + "DisablePopupClose " + d->mFieldName;
    // The kinds without fields.
    const std::string type = typeid(*data).name();
    for (const char* kind : {"RemovePopupField", "AddProgress"})
        if (type.find(kind) != std::string::npos)
            return head + kind;
    // "?" is not part of any expected string, so an unrecognised kind always fails the comparison.
    return head + "?";
}

// Every description of a tree, freed at the end.
struct Owned
{
    // Callback for QstActionVisitor: records each visited description in visit order and always
    // returns true.
    bool Add(QstActionData* data)
    {
        mAll.push_back(data);
        return true;
    }
    // Deletes every recorded description, so one visit of a tree both lists and frees it when the
    // holder leaves scope.
    ~Owned()
    {
        for (QstActionData* data : mAll)
            delete data;
    }
    std::vector<QstActionData*> mAll;
};

// Everything one element yields when read inside an OnClick: its printed description, the exact
// errors and the names met by the visit.
struct ReadResult
{
    // The group's first child, or "none" when nothing was kept.
    std::string first;
    // Error messages exactly as the XML fixture's recorder collected them, in order.
    std::vector<std::string> errors;
    // Every name the registration visit meets, in visit order.
    std::vector<std::string> visited;
};

// Wraps one element in an OnClick root, reads it as a group named "g" and returns what came of it;
// unnamed children therefore get "g_00", "g_00_01" and so on.
ReadResult ReadOne(const std::string& element)
{
    XmlFixture xml("<OnClick>" + element + "</OnClick>");
    QstXmlElement root = xml.Wrap(xml.Root());
    // The name "g" is the prefix of every default name the expected strings contain.
    QstActionsGroupData* group = QstActionsGroupData::CreateFromXML(&root, "g");
    Owned owned;
    // The visit registers the group and every description reachable from it with the holder, which
    // frees them all when ReadOne returns.
    group->Visit(QstActionVisitor(&owned, &Owned::Add));
    ReadResult result;
    // A failed element leaves no child in the group, which is reported as "none".
    result.first = group->mChildren.empty() ? "none" : Describe(group->mChildren[0].mData);
    result.errors = xml.mRecorder.mErrors;
    // The group itself is left out, so the visited list begins with the element that was read.
    for (QstActionData* data : owned.mAll)
        if (data != group)
            result.visited.push_back(data->mName);
    return result;
}

using ActionDataTest = SceneFixture;

} // namespace

// Each of the nineteen tags must create a description carrying the given name, and no two may
// create the same type.
TEST_F(ActionDataTest, FactoryKnowsExactlyTheNineteenTags)
{
    const char* tags[] = {"SetState",   "Action",  "AddPopupField", "ShowVisibleGroup", "HideVisibleGroup",
                          "ToPool",     "RemoveFromPool", "ToScene", "CheckState",      "ToHOG",
                          "Wait",       "AddParticles",   "Sound",   "RemovePopupField", "MsgBubble",
                          "MsgBook",    "ToMovie", "AddProgress",    "DisablePopupClose"};
    std::set<std::string> kinds;
    for (const char* tag : tags) {
        // The unique_ptr frees each description, since nothing else owns these.
        std::unique_ptr<QstActionData> data(CreateActionData(tag, "dflt"));
        ASSERT_NE(data, nullptr) << tag;
        EXPECT_EQ(data->mName, "dflt");
        kinds.insert(typeid(*data).name());
    }
    // Equal counts mean the set lost nothing to duplicates, so every tag maps to its own type.
    EXPECT_EQ(kinds.size(), std::size(tags));
    // Tags are matched exactly: case, a trailing space, the empty string and tags handled
    // elsewhere, such as UseAction and OnDone, all give nullptr.
    for (const char* tag : {"setstate", "SETSTATE", "SetState ", "Toscene", "UseAction", "OnDone", ""})
        EXPECT_EQ(CreateActionData(tag, "x"), nullptr) << tag;
}

TEST_F(ActionDataTest, EveryTagReadsItsFieldsOrReportsItsError)
{
    struct Case
    {
        std::string element;
        std::string first;
        std::vector<std::string> errors;
    };
    // Each case pairs an element with its expected first description and its exact error list; an
    // error path names the element only when it has an explicit name, as "SetState(\"s\")" shows
    // against "RemoveFromPool", whose message still gives the default name "g_00".
    const Case cases[] = {
        // SetState and the "item" rule.
        {R"(<SetState new_state="open"/>)", "g_00 SetState item= state=open 00", {}},
        {R"(<SetState name="s" item="hall:door" new_state="open" is_immediately="1" is_update_pool="1"/>)",
         "s SetState item=hall:door state=open 11", {}},
        {R"(<SetState new_state="open" is_immediately="true" is_update_pool="0"/>)",
         "g_00 SetState item= state=open 00", {}},
        {R"(<SetState name="s" item="" new_state="open"/>)", "none",
         {"Attribute \"item\" can't be void string (name=\"s\") @ OnClick/SetState(\"s\")"}},
        {R"(<SetState item="door"/>)", "none", {"Attribute \"new_state\" not found @ OnClick/SetState"}},
        {R"(<AddPopupField field_name="hall:close"/>)", "g_00 AddPopupField hall:close", {}},
        {R"(<AddPopupField/>)", "none", {"Attribute \"field_name\" not found @ OnClick/AddPopupField"}},
        {R"(<ShowVisibleGroup group_name="dust" is_immediately="1"/>)", "g_00 Show dust 10", {}},
        {R"(<HideVisibleGroup group_name="dust"/>)", "g_00 Hide dust 00", {}},
        {R"(<HideVisibleGroup/>)", "none", {"Attribute \"group_name\" not found @ OnClick/HideVisibleGroup"}},
        // ToPool: the position pair sets has-position; the arrival action is never read.
        {R"(<ToPool new_state="pool" dst_item="box" fly_from_item="hall:key" fly_from_pos="12.5, 7" no_fly="1" arrival="x"/>)",
         "g_00 ToPool item= state=pool dst=box from=hall:key pos=12.5,7 nofly=10 arrival=", {}},
        {R"(<ToPool item="key" new_state="pool"/>)",
         "g_00 ToPool item=key state=pool dst= from= pos=- nofly=00 arrival=", {}},
        {R"(<ToPool name="t" item="" new_state="pool"/>)", "none",
         {"Attribute \"item\" can't be void string (name=\"t\") @ OnClick/ToPool(\"t\")"}},
        {R"(<ToPool item="key"/>)", "none", {"Attribute \"new_state\" not found @ OnClick/ToPool"}},
        {R"(<RemoveFromPool/>)", "g_00 RemoveFromPool item=", {}},
        {R"(<RemoveFromPool item="hall:key"/>)", "g_00 RemoveFromPool item=hall:key", {}},
        {R"(<RemoveFromPool item=""/>)", "none",
         {"Attribute \"item\" can't be void string (name=\"g_00\") @ OnClick/RemoveFromPool"}},
        {R"(<ToScene scene_name="cellar"/>)", "g_00 ToScene cellar", {}},
        {R"(<ToScene/>)", "none", {"Attribute \"scene_name\" not found @ OnClick/ToScene"}},
        // CheckState: pairs until both are empty; its children as a group.
        {R"(<CheckState item1="door" state1="open" item2="hall:key" state2="pool"><Sound sound_name="a"/></CheckState>)",
         "g_00 CheckState [door=open,hall:key=pool] {g_00_00}", {}},
        {R"(<CheckState name="c"/>)", "none", {"No one condition found (name=\"c\") @ OnClick/CheckState(\"c\")"}},
        {R"(<CheckState name="c" item1="door" state1="open" item2="key"/>)", "none",
         {"Attribute \"state2\" can't be void string when \"item2\" found (name=\"c\") @ OnClick/CheckState(\"c\")"}},
        {R"(<CheckState name="c" state1="open"/>)", "none",
         {"Attribute \"item1\" can't be void string when \"state1\" found (name=\"c\") @ OnClick/CheckState(\"c\")"}},
        {R"(<CheckState item1="door" state1="open" item3="key" state3="x"/>)", "g_00 CheckState [door=open] {}", {}},
        // A failing child is reported but does not fail the CheckState.
        {R"(<CheckState item1="door" state1="open"><Sound sound_name="a"/><Sound/><Sound sound_name="b"/></CheckState>)",
         "g_00 CheckState [door=open] {g_00_00}", {"Attribute \"sound_name\" not found @ OnClick/CheckState/Sound"}},
        // ToHOG: items until the first missing or empty one; the won group from the children.
        {R"(<ToHOG name="h" scene_name="attic" item1="a" item2="b" item4="d" no_to_pool="1" hog_item="lamp"><SetState new_state="x"/></ToHOG>)",
         "h ToHOG attic [a,b] won=h_WinHOG h_WinHOG Action {h_WinHOG_00} nopool=10 hog=lamp", {}},
        {R"(<ToHOG scene_name="attic" item1="a" item2="" item3="c" hog_item="lamp"/>)",
         "g_00 ToHOG attic [a] won=g_00_WinHOG g_00_WinHOG Action {} nopool=00 hog=lamp", {}},
        {R"(<ToHOG name="h" scene_name="attic" hog_item="lamp"/>)", "none",
         {"No one item found (name=\"h\") @ OnClick/ToHOG(\"h\")"}},
        {R"(<ToHOG item1="a" hog_item="lamp"/>)", "none", {"Attribute \"scene_name\" not found @ OnClick/ToHOG"}},
        {R"(<ToHOG item1="a" scene_name="attic"/>)", "none", {"Attribute \"hog_item\" not found @ OnClick/ToHOG"}},
        // Wait: the end group from the children, named after the wait whatever its own name.
        {R"(<Wait name="w" time="1.5"><Sound sound_name="a"/><Action name="later"/></Wait>)",
         "w Wait 1.5 end=w_WaitEnd w_WaitEnd Action {w_WaitEnd_00,later}", {}},
        {R"(<Wait time="0"/>)", "g_00 Wait 0 end=g_00_WaitEnd g_00_WaitEnd Action {}", {}},
        {R"(<Wait name="w"><Sound sound_name="a"/></Wait>)", "none", {"Attribute \"time\" not found @ OnClick/Wait(\"w\")"}},
        // A bad child of the end group is reported; the wait keeps what was read before it.
        {R"(<Wait time="2"><Sound sound_name="a"/><Sound/></Wait>)",
         "g_00 Wait 2 end=g_00_WaitEnd g_00_WaitEnd Action {g_00_WaitEnd_00}",
         {"Attribute \"sound_name\" not found @ OnClick/Wait/Sound"}},
        {R"(<AddParticles particles_name="sparks" pos="100,-20"/>)", "g_00 AddParticles sparks pos=100,-20", {}},
        {R"(<AddParticles particles_name="sparks"/>)", "g_00 AddParticles sparks pos=-", {}},
        {R"(<AddParticles pos="1,2"/>)", "none", {"Attribute \"particles_name\" not found @ OnClick/AddParticles"}},
        {R"(<Sound sound_name="creak"/>)", "g_00 Sound creak", {}},
        {R"(<Sound/>)", "none", {"Attribute \"sound_name\" not found @ OnClick/Sound"}},
        {R"(<RemovePopupField/>)", "g_00 RemovePopupField", {}},
        {R"(<MsgBubble text="locked"/>)", "g_00 MsgBubble 'locked'", {}},
        {R"(<MsgBubble text=""/>)", "g_00 MsgBubble ''", {}},
        {R"(<MsgBubble/>)", "none", {"Attribute \"text\" not found @ OnClick/MsgBubble"}},
        {R"(<MsgBook record="3"/>)", "g_00 MsgBook 3", {}},
        {R"(<MsgBook/>)", "none", {"Attribute \"record\" not found @ OnClick/MsgBook"}},
        // ToMovie: "hand_cursor" counts by presence; "OnDone" is required.
        {R"(<ToMovie name="m" movie_name="intro" next_scene="deck" hand_cursor="0"><OnDone><Sound sound_name="a"/></OnDone></ToMovie>)",
         "m ToMovie intro next=deck hand=10 m_OnDone Action {m_OnDone_00}", {}},
        {R"(<ToMovie movie_name="intro" next_scene="deck"><OnDone name="other"/></ToMovie>)",
         "g_00 ToMovie intro next=deck hand=00 g_00_OnDone Action {}", {}},
        {R"(<ToMovie name="m" movie_name="intro" next_scene="deck"/>)", "none",
         {"Tag OnDone not found @ OnClick/ToMovie(\"m\")"}},
        {R"(<ToMovie movie_name="intro"><OnDone/></ToMovie>)", "none",
         {"Attribute \"next_scene\" not found @ OnClick/ToMovie"}},
        {R"(<AddProgress/>)", "g_00 AddProgress", {}},
        {R"(<DisablePopupClose field_name="safe"/>)", "g_00 DisablePopupClose safe", {}},
        {R"(<DisablePopupClose/>)", "none", {"Attribute \"field_name\" not found @ OnClick/DisablePopupClose"}},
    };
    // Each element is read on its own, so errors from one case cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // SCOPED_TRACE prints the element with any failure, since the cases have no names of their
        // own.
        const ReadResult result = ReadOne(c.element);
        EXPECT_EQ(result.first, c.first);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// The hog_item value is given as UTF-8 and must come out as the single-byte encoding the comment
// below names, while the ASCII attributes stay unchanged.
TEST_F(ActionDataTest, HogItemIsConvertedFromUtf8)
{
    // "Лампа" in UTF-8 becomes its Windows-1251 bytes.
    const ReadResult result =
        ReadOne("<ToHOG scene_name=\"attic\" item1=\"a\" hog_item=\"\xD0\x9B\xD0\xB0\xD0\xBC\xD0\xBF\xD0\xB0\"/>");
    // The expected hog text is the converted byte sequence; the rest of the line matches the plain
    // ToHOG case with one item.
    EXPECT_EQ(result.first,
              "g_00 ToHOG attic [a] won=g_00_WinHOG g_00_WinHOG Action {} nopool=00 hog=\xCB\xE0\xEC\xEF\xE0");
}

// The visit is pre-order: each description comes before the groups it owns, and a group before its
// own children.
TEST_F(ActionDataTest, NestedGroupsAreVisitedAfterTheirAction)
{
    // The ToHOG sits inside the wait's end group, so its entries come after "w_WaitEnd"; the
    // UseAction gets no entry, which shows it is not visited as a description.
    const ReadResult result = ReadOne(R"(<Action name="a">
        <Wait name="w" time="1"><ToHOG name="h" scene_name="s" item1="i" hog_item="x"><Sound sound_name="s"/></ToHOG></Wait>
        <ToMovie name="m" movie_name="v" next_scene="n"><OnDone><AddProgress/></OnDone></ToMovie>
        <UseAction name="elsewhere"/>
      </Action>)");
    // "h_WinHOG_00" is the Sound inside the ToHOG, and "m_OnDone_00" the AddProgress; the ToHOG's
    // explicit name "h" keeps it out of the WaitEnd numbering.
    EXPECT_EQ(result.visited, (std::vector<std::string>{"a", "w", "w_WaitEnd", "h", "h_WinHOG", "h_WinHOG_00", "m",
                                                        "m_OnDone", "m_OnDone_00"}));
}

// Default names are the parent name plus a two-digit counter that only unnamed children advance.
TEST_F(ActionDataTest, UnnamedChildrenNumbering)
{
    struct Case
    {
        std::string children;
        std::string group;
    };
    // In the third case the Sound gets "g_00_00" and the Wait "g_00_01" because the UseAction and
    // the unknown tag take no number.
    const Case cases[] = {
        {"<Sound sound_name='a'/><Sound sound_name='b'/>", "g_00 Action {g_00_00,g_00_01}"},
        {"<Sound name='x' sound_name='a'/><Sound sound_name='b'/>", "g_00 Action {x,g_00_00}"},
        // A UseAction and a skipped tag use up no number.
        {"<UseAction name='u'/><Bogus/><Sound sound_name='b'/><Wait time='1'/>", "g_00 Action {u*,g_00_00,g_00_01}"},
        // A child whose own name is its default name counts as unnamed.
        {"<Sound name='g_00_00' sound_name='a'/><Sound sound_name='b'/>", "g_00 Action {g_00_00,g_00_01}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        EXPECT_EQ(ReadOne("<Action>" + c.children + "</Action>").first, c.group);
    }
}

namespace {

// A scene whose item "c<i>" has one state "s" whose OnClick holds script i; items "door" (closed,
// open) and "key" (normal) for the conditions.
std::string CursorScene(const std::vector<std::string>& scripts)
{
    // The door starts "closed" and also has an "open" state, so a condition on door=closed holds
    // at load and one on door=open does not.
    std::string xml = R"(<Scene ambient_sounds=""><Field name="main" mask="room/">
        <Item name="door" start_state="closed"><State name="closed"/><State name="open"/></Item>
        <Item name="key"><State name="normal"/></Item>)";
    // Item "c<i>" holds script i, so a case's position in the list is its item number, and the
    // UseAction cases that name "c3", "c22", "c23" and "c24" depend on that order.
    for (size_t i = 0; i < scripts.size(); ++i)
        xml += "<Item name=\"c" + std::to_string(i) + "\"><State name=\"s\"><OnClick>" + scripts[i] +
               "</OnClick></State></Item>";
    return xml + "</Field></Scene>";
}

} // namespace

// Every script is loaded into one scene and queried through the same actor, so the by-name cases
// can point at other cases' scripts.
TEST_F(ActionDataTest, CursorKindsStateTextAndScenes)
{
    struct Case
    {
        std::string script;
        EQstCursorType kind;
        bool conditional;
        std::string text, textKey;
        bool usesText;
        std::string scenes;
    };
    // text, textKey and usesText are the expected outputs of GetCursorType and UsesStateText;
    // scenes is the comma-joined, sorted result of CollectScenes.
    const Case cases[] = {
        {"", CursorNone, false, "", "", false, ""},
        {"<Sound sound_name='a'/>", CursorAction, false, "", "", false, ""},
        {"<AddParticles particles_name='p'/>", CursorNone, false, "", "", false, ""},
        {"<AddPopupField field_name='hall:close'/>", CursorPopupField, false, "hall:close", "", false, ""},
        {"<ToScene scene_name='cellar'/>", CursorLeave, false, "", "scene_cellar", false, "cellar"},
        {"<ToMovie movie_name='intro' next_scene='deck'><OnDone/></ToMovie>", CursorLeave, false, "", "movie_intro",
         false, ""},
        {"<ToMovie movie_name='intro' next_scene='deck' hand_cursor='0'><OnDone/></ToMovie>", CursorAction, false, "",
         "movie_intro", false, ""},
        {"<ToHOG scene_name='a' item1='i' hog_item='h'/>", CursorHiddenObject, false, "", "", false, ""},
        // The group rule: 3 or 1 decide at once, else 6, else 4, else 0.
        {"<Sound sound_name='a'/><AddPopupField field_name='f'/><ToScene scene_name='x'/><ToHOG scene_name='a' "
         "item1='i' hog_item='h'/>",
         CursorLeave, false, "f", "scene_x", false, "x"},
        {"<AddParticles particles_name='p'/><Sound sound_name='a'/>", CursorAction, false, "", "", false, ""},
        // Wait: its end group's kind, none without children.
        {"<Wait time='1'><AddPopupField field_name='f'/></Wait>", CursorPopupField, false, "f", "", false, ""},
        {"<Wait time='1'/>", CursorNone, false, "", "", false, ""},
        // MsgBubble: an empty text lets the state's own text speak.
        {"<MsgBubble text=''/>", CursorAction, false, "", "", true, ""},
        {"<MsgBubble text='x'/>", CursorAction, false, "", "", false, ""},
        {"<Action><Action><MsgBubble text=''/></Action></Action>", CursorAction, false, "", "", true, ""},
        // CheckState: always conditional; a false condition answers 0 and passes that up.
        {"<CheckState item1='door' state1='closed'><AddPopupField field_name='f'/></CheckState>", CursorPopupField,
         true, "f", "", false, ""},
        {"<CheckState item1='door' state1='open'><AddPopupField field_name='f'/></CheckState>", CursorNone, true, "",
         "", false, ""},
        {"<Sound sound_name='a'/><CheckState item1='door' state1='open'><ToScene scene_name='x'/></CheckState>",
         CursorAction, true, "", "", false, "x"},
        // A condition on a missing item holds.
        {"<CheckState item1='ghost' state1='x'><ToScene scene_name='y'/></CheckState>", CursorLeave, true, "",
         "scene_y", false, "y"},
        {"<CheckState item1='door' state1='closed'><MsgBubble text=''/></CheckState>", CursorAction, true, "", "",
         true, ""},
        // By name: another item's script, one that names nothing (absent), and cycles cut.
        {"<UseAction name='c3.s_OnClick'/>", CursorPopupField, false, "hall:close", "", false, ""},
        {"<UseAction name='nowhere'/><Sound sound_name='a'/>", CursorAction, false, "", "", false, ""},
        {"<UseAction name='c22.s_OnClick'/><Sound sound_name='a'/>", CursorAction, false, "", "", false, ""},
        {"<UseAction name='c24.s_OnClick'/><MsgBubble text=''/>", CursorAction, false, "", "", true, ""},
        // c24 -> c23 -> (c24 cut) and its own wait's end group -> (c24 cut).
        {"<UseAction name='c23.s_OnClick'/><Wait time='1'><UseAction name='c24.s_OnClick'/></Wait>", CursorAction,
         false, "", "", true, ""},
    };
    std::vector<std::string> scripts;
    for (const Case& c : cases)
        scripts.push_back(c.script);
    // All twenty-five scripts load together, including the self- and mutually-referring UseActions
    // of cases 22 to 24.
    QstScene* scene = LoadScene(CursorScene(scripts));
    // Loading must leave Boxes() empty, with the trace printed on failure.
    EXPECT_TRUE(Boxes().empty()) << Trace();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(i) + ": " + c.script);
        // Scripts are found by the key "<item>.<state>_OnClick", the same form the UseAction names
        // in the cases use.
        QstActionData* data = scene->FindActionData("c" + std::to_string(i) + ".s_OnClick");
        ASSERT_NE(data, nullptr);
        std::string text, textKey;
        // The flag starts as the opposite of the expected value, so the check passes only if
        // GetCursorType writes it in both directions.
        bool conditional = !c.conditional;
        // Text and key are gathered across the whole script: in the mixed group case one child
        // supplies "f" and another "scene_x".
        EXPECT_EQ(data->GetCursorType(scene->mActor, &text, &conditional, &textKey), c.kind);
        EXPECT_EQ(conditional, c.conditional);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(textKey, c.textKey);
        // The same query with every out-pointer null must still give the same kind.
        EXPECT_EQ(data->GetCursorType(scene->mActor, nullptr, nullptr, nullptr), c.kind);
        EXPECT_EQ(data->UsesStateText(scene->mActor, nullptr, nullptr), c.usesText);
        std::set<std::string> scenes;
        // The set sorts and merges names, so Join gives "" when none are collected; ToMovie's next
        // scene is not among them, as case 5 expects.
        data->CollectScenes(scenes);
        EXPECT_EQ(Join(std::vector<std::string>(scenes.begin(), scenes.end())), c.scenes);
    }
    // Each cycle is logged once, naming the group it came back to; the missing name is not a cycle.
    EXPECT_EQ(LogCount("leads back to itself through UseAction"), 3) << mLog;
    // Case 22 names its own script, so its log line names "c22.s_OnClick".
    EXPECT_EQ(LogCount("Action \"c22.s_OnClick\" leads back"), 1);
}
