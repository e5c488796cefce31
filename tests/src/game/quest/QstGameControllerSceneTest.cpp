// The scene store: scenes made and loaded once on demand, kept in name order, the current scene,
// and names of the form "scene:item" resolved across scenes.
#include "QstGameControllerSceneStoreFixture.h"

#include "src/game/quest/QstField.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

using namespace Pavo;
using namespace QuestTest;

// GetScene makes and loads a scene the first time it is asked for, then returns the same pointer.
// GetLevel also makes a scene. The store is keyed by name, so iteration yields qs2a before qs2b
// even though qs2b was made first.
TEST_F(StoreFixture, ScenesAreMadeOnceOnDemandInNameOrder)
{
    WriteRooms({"qs2b", "qs2a"});
    QstScene* b = mStore->GetScene("qs2b");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->FindItem("key"), nullptr) << "the scene was loaded";
    EXPECT_EQ(mStore->GetScene("qs2b"), b);
    QstScene* a = mStore->GetLevel("qs2a");
    std::vector<std::string> names;
    for (auto& [name, scene] : mStore->mStore)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"qs2a", "qs2b"}));
    EXPECT_EQ(mStore->mStore["qs2a"], a);
}

// With no current name, GetCurrentScene returns null and makes nothing. Once mCurrentName is set
// it makes the scene and also installs it as GameControllerCommon's current level.
TEST_F(StoreFixture, CurrentSceneFollowsTheCurrentName)
{
    WriteRooms({"qs2a"});
    EXPECT_EQ(mStore->GetCurrentScene(), nullptr);
    EXPECT_TRUE(mStore->mStore.empty()) << "no scene is made without a name";
    mStore->mCurrentName = "qs2a";
    QstScene* a = mStore->GetCurrentScene();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mName, "qs2a");
    EXPECT_EQ(GameControllerCommon::Instance()->mCurrentLevel, static_cast<LevelBase*>(a));
}

// Only text of the exact form "scene:item", with a non-empty stored scene part and an existing
// item, resolves. A bare name, an empty scene part, an unknown item or a second colon all give
// null.
TEST_F(StoreFixture, FullItemNamesResolveAcrossScenes)
{
    WriteRooms({"qs2a", "qs2b"});
    struct Case
    {
        std::string text;
        std::string scene; // empty: no item
        std::string item;
    };
    const Case cases[] = {
        {"", "", ""},
        {"key", "", ""},
        {"qs2a:key", "qs2a", "key"},
        {"qs2b:latch", "qs2b", "latch"},
        {"qs2a:nothing", "", ""},
        {"qs2a:key:x", "", ""},
        {":key", "", ""},
    };
    for (const Case& c : cases) {
        QstItem* item = mStore->FindItemByFullName(c.text);
        if (c.scene.empty()) {
            EXPECT_EQ(item, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item, mStore->GetScene(c.scene)->FindItem(c.item)) << c.text;
    }
    // A scene's own resolution reaches other scenes through the store.
    EXPECT_EQ(mStore->GetScene("qs2a")->ResolveItem("qs2b:key"), mStore->GetScene("qs2b")->FindItem("key"));
}

// Scene parts that look like paths (.., slashes, backslashes) or are empty are refused before any
// scene is made. A refused split leaves the text as it was, and the store stays empty.
TEST_F(StoreFixture, NamesThatAreNotPlainSceneNamesMakeNoScene)
{
    for (const std::string text : {"../qs2a:key", "a/b:key", "a\\b:key", "..:key", ":key"}) {
        EXPECT_EQ(mStore->FindItemByFullName(text), nullptr) << text;
        std::string split = text;
        EXPECT_EQ(mStore->SplitSceneName(split), nullptr) << text;
        EXPECT_EQ(split, text);
    }
    EXPECT_TRUE(mStore->mStore.empty());
}

// SplitSceneName cuts at the first colon only. For "qs2a:close:x" it returns scene qs2a and leaves
// "close:x". Without a colon, or on empty text, it returns null and keeps the text.
TEST_F(StoreFixture, SplitSceneNameCutsTheScenePart)
{
    WriteRooms({"qs2a"});
    std::string text = "close";
    EXPECT_EQ(mStore->SplitSceneName(text), nullptr);
    EXPECT_EQ(text, "close");
    text = "";
    EXPECT_EQ(mStore->SplitSceneName(text), nullptr);
    text = "qs2a:close:x";
    EXPECT_EQ(mStore->SplitSceneName(text), mStore->GetScene("qs2a"));
    EXPECT_EQ(text, "close:x");
}

// A bare name opens in the given scene and a qualified one in the named scene. Unknown fields,
// empty or path-like scene parts, and unknown bare names open nothing, push onto neither stack and
// make no further scene.
TEST_F(StoreFixture, OpenFieldByFullNameOpensInTheNamedSceneOrTheGivenOne)
{
    WriteRooms({"qs2a", "qs2b"});
    QstScene* a = mStore->GetScene("qs2a");
    QstScene* b = mStore->GetScene("qs2b");
    // The name of the topmost field, or an empty string when the scene shows none.
    auto top = [](QstScene* scene) { return scene->mFieldStack.empty() ? std::string() : scene->mFieldStack.back()->mName; };

    QstField* close = mStore->OpenFieldByFullName(a, "close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close, a->FindField("close"));
    EXPECT_EQ(top(a), "close");

    EXPECT_EQ(mStore->OpenFieldByFullName(a, "qs2b:mat"), b->FindField("mat"));
    EXPECT_EQ(top(b), "mat");
    EXPECT_EQ(top(a), "close") << "the given scene is left alone";

    const size_t sizeA = a->mFieldStack.size();
    const size_t sizeB = b->mFieldStack.size();
    for (const char* bad : {"qs2a:gone", ":mat", "../qs2b:mat", "gone"})
        EXPECT_EQ(mStore->OpenFieldByFullName(a, bad), nullptr) << bad;
    EXPECT_EQ(a->mFieldStack.size(), sizeA);
    EXPECT_EQ(b->mFieldStack.size(), sizeB);
    EXPECT_EQ(mStore->mStore.size(), 2u);
}
