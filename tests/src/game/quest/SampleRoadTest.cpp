// The sample game's road as content: every scene of the program folder loads through the game's own
// loader without an error box or a missing picture, and every target its actions name is there: the
// scenes, fields, items and their states (in other scenes too), movies, hidden-object pictures and
// the objects they must hold, diary records. Every scene is in a cluster, and the progress parts
// the actions add make up the game ini's whole, so the bar is full at the end of the road.
#include "SceneTestSupport.h"

#include "src/Lang.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/actions/QstActionDataAddPopupField.h"
#include "src/game/quest/actions/QstActionDataAddProgress.h"
#include "src/game/quest/actions/QstActionDataCheckState.h"
#include "src/game/quest/actions/QstActionDataMsgBook.h"
#include "src/game/quest/actions/QstActionDataSetState.h"
#include "src/game/quest/actions/QstActionDataToHOG.h"
#include "src/game/quest/actions/QstActionDataToMovie.h"
#include "src/game/quest/actions/QstActionDataToPool.h"
#include "src/game/quest/actions/QstActionDataToScene.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace Pavo;
using namespace QuestTest;

namespace {

namespace fs = std::filesystem;

// The program folder every check reads; SetUp copies its scenes, particles, ambient sets and
// language table into the scratch folder, while movies, pictures and the game ini are read here in
// place.
const std::string kRoadGame = PAVO_GAME_DIR;

// Lower-cased "section/key" → value of a plain ini file (the game ini is ASCII).
std::map<std::string, std::string> ReadIni(const std::string& path)
{
    // A key that repeats within a section keeps its last value, since each line assigns over the
    // earlier one.
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string section;
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (std::string line; std::getline(in, line);) {
        // Lines saved with CRLF keep the '\r' after getline; it is cut so it never ends up in a
        // key or value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        // Keys before any section get an empty section, as "/key"; a header without ']' takes the
        // rest of the line as its name, because find gives npos.
        if (line[0] == '[') {
            section = lower(line.substr(1, line.find(']') - 1));
            continue;
        }
        // Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c"; neither
        // side is trimmed, so spaces around '=' stay part of the key and value.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[section + "/" + lower(line.substr(0, equals))] = line.substr(equals + 1);
    }
    return values;
}

// Splits at commas and trims spaces and tabs from each part, dropping empty parts: " hall,
// ,gallery " gives {"hall", "gallery"}.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        part.erase(0, part.find_first_not_of(" \t"));
        part.erase(part.find_last_not_of(" \t") + 1);
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

// Whether the picture's object list ("<layer> = <name>[/<name>...],...") offers the object.
bool PictureHolds(const std::string& picture, const std::string& object)
{
    // A missing pic.ini leaves the stream failed, so the loop never runs and the answer is false.
    std::ifstream in(kRoadGame + "/data/hog/" + picture + "/pic.ini");
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string names = line.substr(equals + 1);
        // Only the value up to its first comma holds the names; "3 = book/tome, 12" offers "book"
        // and "tome". Only leading blanks are cut, so each name must match exactly.
        names = names.substr(0, names.find(','));
        names.erase(0, names.find_first_not_of(" \t"));
        std::stringstream alternatives(names);
        for (std::string name; std::getline(alternatives, name, '/');)
            if (name == object)
                return true;
    }
    return false;
}

// Walks one action tree with the item it runs on, reporting each target it names that the content
// lacks.
class TargetCheck
{
public:
    // Holds references to the scene map and the problem list, so both must outlive the check. The
    // owner answers targets with no item name; it is null for a minigame's win group.
    TargetCheck(std::map<std::string, QstScene*>& scenes, QstScene* scene, QstItem* owner,
                std::vector<std::string>& problems)
        : mScenes(scenes), mScene(scene), mOwner(owner), mProblems(problems)
    {
    }

    void Run(const std::string& actionName)
    {
        if (actionName.empty())
            return;
        // Action names are looked up only in the scene being checked.
        QstActionData* root = mScene->FindActionData(actionName);
        if (!root) {
            Report(actionName, "names no action of its scene");
            return;
        }
        // Check returns true for every node it is given.
        root->Visit(QstActionVisitor(this, &TargetCheck::Check));
    }

    // The item "scene:item" or "item" (in this scene) names; null when it is not there.
    QstItem* Item(const std::string& name)
    {
        // "gallery:lantern" looks up "lantern" in the scene "gallery"; a scene name that is not in
        // the map gives null.
        const size_t colon = name.find(':');
        if (colon == std::string::npos)
            return mScene->FindItem(name);
        const auto scene = mScenes.find(name.substr(0, colon));
        return scene == mScenes.end() ? nullptr : scene->second->FindItem(name.substr(colon + 1));
    }

    void ExpectState(const std::string& action, const std::string& itemName, const std::string& state)
    {
        // An empty item name means the owner, so with a null owner it is reported as the missing
        // item "".
        QstItem* item = itemName.empty() ? mOwner : Item(itemName);
        if (!item)
            Report(action, "names the missing item \"" + itemName + "\"");
        else if (!item->FindState(state))
            Report(action, "names the missing state \"" + state + "\" of " + item->mFullName);
    }

private:
    bool Check(QstActionData* data)
    {
        const std::string& name = data->mName;
        // A group child with no data of its own names another action of the scene; Run looks it up
        // and walks it in turn.
        if (auto* group = dynamic_cast<QstActionsGroupData*>(data)) {
            for (const auto& child : group->mChildren)
                if (!child.mData)
                    Run(child.mName);
        } else if (auto* set = dynamic_cast<QstActionDataSetState*>(data)) {
            ExpectState(name, set->mItemName, set->mNewState);
        } else if (auto* pool = dynamic_cast<QstActionDataToPool*>(data)) {
            ExpectState(name, pool->mItemName, pool->mNewState);
        } else if (auto* check = dynamic_cast<QstActionDataCheckState*>(data)) {
            for (const auto& condition : check->mConditions)
                ExpectState(name, condition.mItem, condition.mState);
        } else if (auto* popup = dynamic_cast<QstActionDataAddPopupField*>(data)) {
            // The field name takes the same "scene:field" form as items; an unknown scene prefix
            // is reported as a missing field, under the full name.
            const size_t colon = popup->mFieldName.find(':');
            QstScene* scene = mScene;
            if (colon != std::string::npos)
                scene = mScenes.count(popup->mFieldName.substr(0, colon)) ? mScenes[popup->mFieldName.substr(0, colon)]
                                                                         : nullptr;
            const std::string field = colon == std::string::npos ? popup->mFieldName : popup->mFieldName.substr(colon + 1);
            if (!scene || !scene->FindField(field))
                Report(name, "opens the missing field \"" + popup->mFieldName + "\"");
        } else if (auto* to = dynamic_cast<QstActionDataToScene*>(data)) {
            ExpectScene(name, to->mSceneName);
        } else if (auto* movie = dynamic_cast<QstActionDataToMovie*>(data)) {
            // A movie counts as present when res/movies/<name>.dat exists in the program folder.
            if (!fs::exists(kRoadGame + "/res/movies/" + movie->mMovieName + ".dat"))
                Report(name, "plays the missing movie \"" + movie->mMovieName + "\"");
            if (!movie->mNextScene.empty())
                ExpectScene(name, movie->mNextScene);
        } else if (auto* hog = dynamic_cast<QstActionDataToHOG*>(data)) {
            // The object list is searched only when the picture's pic.ini exists, so a missing
            // picture gives one report, not two.
            if (!fs::exists(kRoadGame + "/data/hog/" + hog->mSceneName + "/pic.ini"))
                Report(name, "enters the missing picture \"" + hog->mSceneName + "\"");
            else if (!hog->mHogItem.empty() && !PictureHolds(hog->mSceneName, hog->mHogItem))
                Report(name, "wants the object \"" + hog->mHogItem + "\", which the picture lacks");
            // Each reward of the level must have a "pool" state to be put into.
            for (const std::string& item : hog->mItems)
                ExpectState(name, item, "pool");
        } else if (auto* book = dynamic_cast<QstActionDataMsgBook*>(data)) {
            char key[16];
            // The record is read as a number and padded to two digits: "4" gives the keys head04
            // and rec04, "44" gives head44 and rec44, and text that is not a number gives 00.
            std::snprintf(key, sizeof key, "%02d", std::atoi(book->mRecord.c_str()));
            for (const std::string prefix : {"head", "rec"})
                if (!Lang::Instance()->HasString("book_new", prefix + key))
                    Report(name, "writes the diary record " + book->mRecord + " without [book_new] " + prefix + key);
        }
        return true;
    }

    void ExpectScene(const std::string& action, const std::string& scene)
    {
        if (!mScenes.count(scene))
            Report(action, "leads to the missing scene \"" + scene + "\"");
    }

    void Report(const std::string& action, const std::string& what)
    {
        // Each problem reads "scene: action what", as in "hall: go leads to the missing scene
        // \"worksop\"".
        mProblems.push_back(mScene->mName + ": " + action + " " + what);
    }

    std::map<std::string, QstScene*>& mScenes;
    QstScene* mScene;
    QstItem* mOwner;
    std::vector<std::string>& mProblems;
};

class SampleRoadTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        // Each folder is emptied before the copy, because a recursive copy without overwrite fails
        // on files that are already there.
        SceneFixture::SetUp();
        for (const char* folder : {"data/scenes", "data/particles", "data/ambient"}) {
            fs::remove_all(fs::path(ScratchDir()) / folder);
            fs::create_directories(fs::path(ScratchDir()) / folder);
            fs::copy(kRoadGame + "/" + folder, fs::path(ScratchDir()) / folder, fs::copy_options::recursive);
        }
        // The shipped table replaces the fixture's, and Reload makes Lang read it before any scene
        // is loaded.
        fs::copy_file(kRoadGame + "/res/lang.ini", ScratchDir() + "/res/lang.ini",
                      fs::copy_options::overwrite_existing);
        Lang::Instance()->Reload();
    }

    // Every scene file of the program folder, loaded; the error boxes and missing lookups fail.
    std::map<std::string, QstScene*> LoadEveryScene()
    {
        std::map<std::string, QstScene*> scenes;
        for (const auto& entry : fs::directory_iterator(kRoadGame + "/data/scenes")) {
            if (entry.path().extension() != ".xml")
                continue;
            const std::string name = entry.path().stem().string();
            // Cleared for each scene, so LogCount sees only that scene's failed lookups.
            mLog.clear();
            QstScene* scene = MakeScene(name);
            EXPECT_TRUE(Boxes().empty()) << name << ": " << Trace();
            EXPECT_EQ(LogCount("not found"), 0) << name << ": " << mLog;
            // Kept even when a check above fails, so the target walk still covers it.
            scenes[name] = scene;
        }
        return scenes;
    }

    // What the actions of every scene name and the content lacks.
    static std::vector<std::string> MissingTargets(std::map<std::string, QstScene*>& scenes)
    {
        std::vector<std::string> problems;
        for (auto& [sceneName, scene] : scenes) {
            for (auto& [itemName, item] : scene->mItems)
                for (auto& [stateName, state] : item->mStates) {
                    // A new check for each state, owned by its item, so targets without an item
                    // name resolve to that item.
                    TargetCheck check(scenes, scene, item, problems);
                    check.Run(state->mOnClickAction);
                    for (const auto& use : state->mOnUse) {
                        // A use that names a target item must find the named state on it; the
                        // report is labelled "<full item name>.<state> OnUse".
                        if (!use.mTargetItem.empty())
                            check.ExpectState(item->mFullName + "." + stateName + " OnUse", use.mTargetItem,
                                          use.mTargetState);
                        check.Run(use.mActionName);
                    }
                }
            for (auto& [fieldName, field] : scene->mFields)
                if (auto* game = dynamic_cast<QstFieldMinigame*>(field)) {
                    TargetCheck check(scenes, scene, nullptr, problems);
                    check.Run(game->mOnWinGroupName);
                }
        }
        return problems;
    }
};

// Each line gets a newline and two spaces first, so a failure message lists one problem per line;
// no lines give "".
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

} // namespace

TEST_F(SampleRoadTest, EveryTargetTheScenesNameIsThere)
{
    std::map<std::string, QstScene*> scenes = LoadEveryScene();
    // At least three scenes, so a wrong or empty folder cannot pass with nothing to check.
    ASSERT_GE(scenes.size(), 3u);
    const std::vector<std::string> problems = MissingTargets(scenes);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// A misspelt target in any kind of action is found: the check is not blind to any of them.
TEST_F(SampleRoadTest, AMisspeltTargetIsFound)
{
    const struct
    {
        const char* scene;
        const char* from;
        const char* to;
        const char* found;
    } cases[] = {
        {"hall", "<SetState item=\"tower_door\" new_state=\"open\"/>", "<SetState item=\"tower_door\" new_state=\"opne\"/>",
         "missing state \"opne\""},
        {"workshop", "item=\"gallery:lantern\"", "item=\"galery:lantern\"", "missing item \"galery:lantern\""},
        {"hall", "<ToScene scene_name=\"workshop\"/>", "<ToScene scene_name=\"worksop\"/>", "missing scene"},
        {"workshop", "movie_name=\"flame\"", "movie_name=\"flames\"", "missing movie"},
        {"hall", "ToHOG scene_name=\"library\"", "ToHOG scene_name=\"librar\"", "missing picture"},
        {"hall", "hog_item=\"book\"", "hog_item=\"bok\"", "the picture lacks"},
        {"hall", "<AddPopupField field_name=\"chest\"/>", "<AddPopupField field_name=\"chets\"/>", "missing field"},
        {"hall", "<MsgBook record=\"4\"/>", "<MsgBook record=\"44\"/>", "[book_new] head44"},
        {"hall", "target_item=\"hall:lectern\" target_item_state=\"book\"",
         "target_item=\"hall:lectern\" target_item_state=\"bok\"", "missing state \"bok\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Edits go to the scratch copy; the text is always read fresh from the program folder.
        const fs::path file = fs::path(ScratchDir()) / "data/scenes" / (std::string(c.scene) + ".xml");
        std::ifstream in(kRoadGame + "/data/scenes/" + c.scene + ".xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        const size_t at = xml.find(c.from);
        // The text to misspell must still be in the shipped file, or the case would test nothing.
        ASSERT_NE(at, std::string::npos);
        // Only the first occurrence is changed.
        xml.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << xml;
        mScenes.clear();
        std::map<std::string, QstScene*> scenes;
        // Only these three scenes are loaded, which is enough for targets in other scenes such as
        // "gallery:lantern" to resolve.
        for (const char* name : {"hall", "gallery", "workshop"})
            scenes[name] = MakeScene(name);
        const std::string problems = Lines(MissingTargets(scenes));
        EXPECT_NE(problems.find(c.found), std::string::npos) << problems;
        // The untouched text goes back, so the next case starts from the shipped file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text.str();
    }
}

TEST_F(SampleRoadTest, EverySceneIsInAClusterAndTheProgressAddsUpToTheWhole)
{
    // ReadIni lower-cases sections and keys, so the lookups below use lower case:
    // "game/startscene", not "StartScene".
    const auto ini = ReadIni(kRoadGame + "/res/game.ini");
    std::map<std::string, std::string> clusterOf;
    // "clusters/" is nine characters, so the key "clusters/manor" gives the cluster "manor".
    for (const auto& [key, value] : ini)
        if (key.rfind("clusters/", 0) == 0)
            for (const std::string& scene : SplitCommas(value))
                clusterOf[scene] = key.substr(9);
    std::map<std::string, QstScene*> scenes = LoadEveryScene();
    // Counts AddProgress actions as defined in the scenes, not how often they run.
    int parts = 0;
    for (auto& [name, scene] : scenes) {
        EXPECT_EQ(clusterOf.count(name), 1u) << name << " is in no cluster: it would never read its saved state";
        for (auto& [actionName, data] : scene->mActionData)
            if (dynamic_cast<QstActionDataAddProgress*>(data))
                ++parts;
    }
    ASSERT_EQ(ini.count("game/startscene"), 1u);
    EXPECT_EQ(scenes.count(ini.at("game/startscene")), 1u);
    // Each part is added once on the road (a story step, the library, every game's win, the flame,
    // the lantern), so the bar is full when "mov_22" plays.
    ASSERT_EQ(ini.count("game/progressparts"), 1u);
    // stoi throws if the value is not a number, which fails the test.
    EXPECT_EQ(parts, std::stoi(ini.at("game/progressparts")));
}

// What the road puts into a pool is used up there: every item an action sends into a pool (its own
// ToPool, or a hidden-object level's reward) is taken out again by some RemoveFromPool (its own,
// without a name, or one naming it), so no spent thing is left in the inventory.
TEST_F(SampleRoadTest, EverythingPutIntoAPoolIsUsedUp)
{
    // Both sets hold "scene:item" names, so the same item name in two scenes stays apart.
    std::set<std::string> pooled;
    std::set<std::string> removed;
    for (const auto& entry : fs::directory_iterator(kGame + "/data/scenes")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string scene = entry.path().stem().string();
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(entry.path().string().c_str())) << entry.path();
        // Depth first, with the name of the item each element lies in.
        std::vector<std::pair<const TiXmlElement*, std::string>> stack{{doc.RootElement(), ""}};
        while (!stack.empty()) {
            // A copy, because the pair is popped on the next line; the item name comes from the
            // nearest enclosing Item.
            auto [element, item] = stack.back();
            stack.pop_back();
            const std::string tag = element->ValueStr();
            // An Item element with a name passes that name down to everything inside it.
            if (tag == "Item" && element->Attribute("name"))
                item = element->Attribute("name");
            const char* named = element->Attribute("item");
            // ToPool sends in the item it lies in.
            if (tag == "ToPool")
                pooled.insert(scene + ":" + item);
            if (tag == "ToHOG")
                for (const char* reward : {"item1", "item2", "item3", "item4"})
                    if (const char* name = element->Attribute(reward))
                        pooled.insert(scene + ":" + name);
            // RemoveFromPool takes out the item its "item" attribute names, or, without one, the
            // item it lies in; either way the scene's name goes in front.
            if (tag == "RemoveFromPool")
                removed.insert(scene + ":" + (named ? std::string(named) : item));
            // Children pop in reverse order, which does not matter here since only the sets are
            // filled.
            for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
                stack.emplace_back(child, item);
        }
    }
    // At least six pooled things, so a walk that found no scenes cannot pass.
    EXPECT_GE(pooled.size(), 6u);
    std::vector<std::string> left;
    for (const std::string& name : pooled)
        if (!removed.count(name))
            left.push_back(name + " stays in the pool");
    EXPECT_TRUE(left.empty()) << Lines(left);
}
