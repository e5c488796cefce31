#include "HogTestSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/SBackFromHOGData.h"

using namespace Pavo;

namespace {

// A scene "hall" with the items book and key, no images.
const char* const kHallXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<Scene ambient_sounds="">
  <Field name="main" mask="room/">
    <Item name="book" start_state="s"><State name="s"/></Item>
    <Item name="key" start_state="s"><State name="s"/></Item>
  </Field>
</Scene>
)";

class BackFromHOGData : public HogTest::HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        std::filesystem::create_directories("data/scenes");
        std::ofstream("data/scenes/hall.xml", std::ios::binary) << kHallXml;
    }
    void TearDown() override
    {
        QstGameControllerScene* store = QstGameControllerScene::Instance();
        store->ClearStore();
        store->mCurrentName.clear();
        GameControllerCommon::Instance()->ReleaseCurrentLevel();
        std::filesystem::remove_all("data/scenes");
        HogFixture::TearDown();
    }
    static std::string Describe(const SBackFromHOGData& r)
    {
        std::string text = r.mScene + "|" + r.mWinAction + "|" +
                           (r.mActionItem ? r.mActionItem->mFullName : "-") + "|" +
                           (r.mNoToPool ? "1" : "0") + "|" + r.mSpecialItem + "|";
        for (const std::string& item : r.mPoolItems)
            text += "[" + item + "]";
        return text;
    }
};

} // namespace

TEST_F(BackFromHOGData, TextFormRoundTripsThroughARealSceneItem)
{
    SBackFromHOGData record;
    record.mScene = "hall";
    record.mWinAction = "a_WinHOG";
    record.mActionItem = QstGameControllerScene::Instance()->FindItemByFullName("hall:book");
    ASSERT_NE(record.mActionItem, nullptr);
    record.mSpecialItem = "book";
    record.mPoolItems = {"key", "candle"};
    EXPECT_EQ(record.ToText(), "hall,a_WinHOG,hall:book,0,book,2,key,candle");

    SBackFromHOGData parsed;
    parsed.Parse(record.ToText());
    EXPECT_EQ(Describe(parsed), Describe(record));
    EXPECT_EQ(parsed.mActionItem, record.mActionItem);

    record.mPoolItems.clear();
    EXPECT_EQ(record.ToText(), "hall,a_WinHOG,hall:book,0,book,0");
    record.mActionItem = nullptr;
    record.mNoToPool = true;
    EXPECT_EQ(record.ToText(), "hall,a_WinHOG,,1,book,0");
}

TEST_F(BackFromHOGData, ParseCases)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"hall,a_WinHOG,hall:book,0,book,2,key,candle", "hall|a_WinHOG|hall:book|0|book|[key][candle]"},
        {"hall,a_WinHOG,,1,book,0", "hall|a_WinHOG|-|1|book|"},
        // Only 1 sets the flag.
        {"hall,a,,2,book,0", "hall|a|-|0|book|"},
        {"hall,a,,x,book,0", "hall|a|-|0|book|"},
        // The text of the whole is trimmed, and each field.
        {"  hall , a ,, 1 , book , 1 , key  ", "hall|a|-|1|book|[key]"},
        // A short text leaves the missing fields as they were.
        {"hall", "hall||-|0||"},
        {"", "||-|0||"},
        // A count beyond the fields fills the tail with empty names.
        {"hall,a,,0,book,4,key", "hall|a|-|0|book|[key][][][]"},
        // A negative count is no item; a huge one is cut to the fields present.
        {"hall,a,,0,book,-3,key", "hall|a|-|0|book|"},
        {"hall,a,,0,book,2147483647,key,candle", "hall|a|-|0|book|[key][candle]"},
        {"hall,a,,0,book,99999999999999,key", "hall|a|-|0|book|[key]"},
        {"hall,a,,0,book,300", "hall|a|-|0|book|"},
        // Within 256 the count stands even without fields.
        {"hall,a,,0,book,256", ("hall|a|-|0|book|" +
                                [] {
                                    std::string s;
                                    for (int i = 0; i < 256; ++i)
                                        s += "[]";
                                    return s;
                                }())},
        // Items that do not resolve: no ':', no such item, no such scene.
        {"hall,a,book,0,,0", "hall|a|-|0||"},
        {"hall,a,hall:nothing,0,,0", "hall|a|-|0||"},
        {"hall,a,cellar:book,0,,0", "hall|a|-|0||"},
        {"hall,a,hall:key,0,,0", "hall|a|hall:key|0||"},
    };
    for (const Case& c : cases) {
        SBackFromHOGData record;
        record.Parse(c.text);
        EXPECT_EQ(Describe(record), c.expected) << c.text;
    }
    EXPECT_EQ(LogCount("pool items"), 3);
}

TEST_F(BackFromHOGData, ParseOverAFilledRecordKeepsWhatTheTextLacks)
{
    SBackFromHOGData record;
    record.Parse("hall,a,hall:book,1,book,1,key");
    record.Parse("cellar,b,,0");
    // The empty item field leaves the item; the missing count empties the list.
    EXPECT_EQ(Describe(record), "cellar|b|hall:book|0|book|");
}

TEST_F(BackFromHOGData, LocationNamesThePictureBeforeTheText)
{
    SBackFromHOGData record;
    record.Parse("hall,take_book_WinHOG,hall:book,0,book,2,key,candle");
    EXPECT_EQ(MakeHogLocation("library", record),
              "hog:library,hall,take_book_WinHOG,hall:book,0,book,2,key,candle");
}
