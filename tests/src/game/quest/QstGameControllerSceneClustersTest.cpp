// Every scene of the game ini's clusters, once each, in byte order of the names, made through the
// scene store. (Its own file: the game ini's header does not go with the language table's.)
#include "QuestTestSupport.h"

#include "src/game/quest/QstGameControllerScene.h"

#include "framework/resources/IniFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Pavo;
using namespace QuestTest;

TEST_F(QuestFixture, ClusterScenesComeOnceInByteOrder)
{
    namespace fs = std::filesystem;
    ::setenv("PAVO_HEADLESS", "1", 1);
    const fs::path scenes = fs::path(ScratchDir()) / "data" / "scenes";
    fs::create_directories(scenes);
    std::ifstream room(std::string(PAVO_TEST_DATA) + "/qs2_room.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(room)), std::istreambuf_iterator<char>());
    for (const char* name : {"qs2_hold", "qs2_deck", "qs2_Deck", "qs2_attic"}) {
        std::ofstream(scenes / (std::string(name) + ".xml"), std::ios::binary) << text;
        fs::remove_all(scenes / name);
        fs::copy(LayerSet("hall"), scenes / name, fs::copy_options::recursive);
    }
    const std::string ini = ScratchDir() + "/res/qs2_clusters.ini";
    // The ini reader lower-cases whole files: "qs2_Deck" reads as "qs2_deck".
    std::ofstream(ini, std::ios::binary) << "[Clusters]\r\nship=qs2_hold,qs2_deck,,qs2_Deck\r\nland=qs2_deck,qs2_attic\r\n";
    GameIni().Load(ini);

    QstGameControllerScene* store = QstGameControllerScene::Instance();
    std::vector<QstScene*> list = {nullptr};
    CollectClusterScenes(list);
    std::vector<std::string> all;
    std::vector<std::string> names;
    for (size_t i = 1; i < list.size(); ++i) {
        all.push_back(list[i]->mName);
        // Other tests' clusters may still be in the game ini.
        if (list[i]->mName.rfind("qs2_", 0) == 0)
            names.push_back(list[i]->mName);
    }
    EXPECT_EQ(list[0], nullptr) << "appended, not replaced";
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(names, (std::vector<std::string>{"qs2_attic", "qs2_deck", "qs2_hold"}));
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_EQ(store->FindLevel(list[i]->mName), list[i]);
    // The scene listed by two clusters belongs to the earlier key.
    EXPECT_EQ(store->GetScene("qs2_deck")->GetCluster(), "ship");
    EXPECT_EQ(store->GetScene("qs2_attic")->GetCluster(), "land");

    store->ClearStore();
    std::ofstream(ini, std::ios::binary) << "";
    GameIni().Load(ini);
    ::unsetenv("PAVO_HEADLESS");
}
