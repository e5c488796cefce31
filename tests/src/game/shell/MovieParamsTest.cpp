// The parameters of a movie location: the comma-separated text read and written, the item resolved
// through the scene store.
#include "MovieTestSupport.h"

#include "src/game/quest/QstItem.h"
#include "src/game/shell/MovieParams.h"

using namespace Pavo;
using MovieTest::MovieFixture;

TEST_F(MovieFixture, MovieParamsParseTrimmedTokensAndResolveTheFourth)
{
    QstItem* lamp = QstGameControllerScene::Instance()->FindItemByFullName("hall:lamp");
    ASSERT_NE(lamp, nullptr);
    struct Case
    {
        const char* text;
        const char* returnScene;
        const char* action;
        const char* actionScene;
        QstItem* item;
        const char* written;
    };
    const Case cases[] = {
        {"hall,lead_on,hall,hall:lamp", "hall", "lead_on", "hall", lamp, "hall,lead_on,hall,hall:lamp"},
        {" hall ,\tlead_on , cellar\t", "hall", "lead_on", "cellar", nullptr, "hall,lead_on,cellar"},
        // An empty action field stays empty: the movie then only goes to the scene.
        {"hall,,,", "hall", "", "", nullptr, "hall,,"},
        {"hall", "hall", "", "", nullptr, "hall,,"},
        {",lead_on,hall", "", "lead_on", "hall", nullptr, ",lead_on,hall"},
        {"hall,a,b,hall:nothing", "hall", "a", "b", nullptr, "hall,a,b"},
        {"hall,a,b,../x:lamp", "hall", "a", "b", nullptr, "hall,a,b"},
        {"hall,a,b, hall:lamp ,more", "hall", "a", "b", lamp, "hall,a,b,hall:lamp"},
        {"", "", "", "", nullptr, ",,"},
    };
    for (const Case& c : cases) {
        MovieParams params;
        params.mItem = lamp; // every field is replaced
        params.mAction = "stale";
        params.Parse(c.text);
        EXPECT_EQ(params.mReturnScene, c.returnScene) << c.text;
        EXPECT_EQ(params.mAction, c.action) << c.text;
        EXPECT_EQ(params.mActionScene, c.actionScene) << c.text;
        EXPECT_EQ(params.mItem, c.item) << c.text;
        EXPECT_EQ(params.ToString(), c.written) << c.text;

        MovieParams copy;
        copy.Assign(params);
        EXPECT_EQ(copy.ToString(), params.ToString());
        EXPECT_EQ(copy.mItem, params.mItem);
    }
}
