// The scene's cluster: the first [Clusters] key of the game ini whose list holds the scene.
// (Its own file: the game ini's header does not go with the language table's.)
#include "QuestTestSupport.h"

#include "src/game/quest/QstScene.h"

#include "framework/resources/IniFile.h"

using namespace Pavo;
using namespace QuestTest;

TEST_F(QuestFixture, ClusterIsTheFirstKeyListingTheScene)
{
    const std::string ini = ScratchDir() + "/res/clusters.ini";
    std::ofstream(ini, std::ios::binary) << "[Clusters]\r\nfirst=attic,hall\r\nsecond=hall,cellar\r\n";
    GameIni().Load(ini);
    QstScene hall("hall");
    EXPECT_EQ(hall.GetCluster(), "first");
    QstScene cellar("cellar");
    EXPECT_EQ(cellar.GetCluster(), "second");
    QstScene lost("lost");
    EXPECT_EQ(lost.GetCluster(), "");
    // Cached once found; looked up again while not.
    std::ofstream(ini, std::ios::binary) << "[Clusters]\r\nother=hall,lost\r\n";
    GameIni().Load(ini);
    EXPECT_EQ(hall.GetCluster(), "first");
    EXPECT_EQ(lost.GetCluster(), "other");
    std::ofstream(ini, std::ios::binary) << "";
    GameIni().Load(ini);
}
