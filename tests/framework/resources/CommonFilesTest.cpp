// The redirect file "data/common.ini": what is read at start, what may be added, and the file
// written back.
#include "framework/resources/CommonFiles.h"

#include "PakTestSupport.h"

#include <gtest/gtest.h>

using namespace PakTest;

namespace {

class CommonFilesTest : public ::testing::Test
{
protected:
    TempFolder mFolder;
    ScopedPakInterface mPak;
};

TEST_F(CommonFilesTest, LoadReadsSectionCommonUpperCased)
{
    WriteFile("data/common.ini", "[other]\r\nDATA\\X.PNG=DATA\\Y.PNG\r\n[common]\r\n"
                                 "data\\b.png = data\\a.png\r\nDATA\\C.PNG=DATA\\A.PNG,extra\r\n");
    LoadCommonFiles();
    const std::map<std::string, std::string> expected = {{"DATA\\B.PNG", "DATA\\A.PNG"},
                                                         {"DATA\\C.PNG", "DATA\\A.PNG"}};
    EXPECT_EQ(mPak->mCommonFileMap, expected);
    EXPECT_EQ(FindCommonFile("data/b.png"), "DATA\\A.PNG");
}

TEST_F(CommonFilesTest, MissingFileAddsNothing)
{
    LoadCommonFiles();
    EXPECT_TRUE(mPak->mCommonFileMap.empty());
}

TEST_F(CommonFilesTest, SaveWritesCrlfLinesInKeyOrderAndReadsBack)
{
    WriteFile("data/common.ini", "[common]\nDATA\\M.PNG=DATA\\K.PNG\n");
    LoadCommonFiles();
    EXPECT_TRUE(AddCommonFile("data/a.png", "Data\\Sub\\z.png"));
    EXPECT_TRUE(AddCommonFile("data\\a.png", "data//b.png"));
    ASSERT_TRUE(SaveCommonFiles());
    EXPECT_EQ(ReadFile("data/common.ini"), "[common]\r\nDATA\\B.PNG=DATA\\A.PNG\r\nDATA\\M.PNG=DATA\\K.PNG\r\n"
                                           "DATA\\SUB\\Z.PNG=DATA\\A.PNG\r\n");

    ScopedPakInterface next;
    LoadCommonFiles();
    EXPECT_EQ(next->mCommonFileMap, mPak->mCommonFileMap);
}

TEST_F(CommonFilesTest, RedirectsThatWouldNotReadBackAreRefused)
{
    mPak->mCommonFileMap["DATA\\KEY.PNG"] = "DATA\\A.PNG";
    struct Case
    {
        const char* kept;
        const char* duplicate;
    };
    const Case cases[] = {
        {"data\\key.png", "data\\d.png"},   // the kept name is itself redirected
        {"data\\a,b.png", "data\\d.png"},   // the value would be cut at the comma
        {"data\\a.png", "data\\[d].png"},   // the line would read as a section header
        {"data\\a.png", "data\\d=e.png"},   // the key would end at the first '='
        {"data\\a.png", "data\\d.png "},    // spaces around names are trimmed
        {"data\\a.png", "data\\d\r.png"},   // a line break inside a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duplicate);
        EXPECT_FALSE(AddCommonFile(c.kept, c.duplicate));
    }
    EXPECT_EQ(mPak->mCommonFileMap.size(), 1u);
    // Bytes outside ASCII stay as they are on both sides.
    EXPECT_TRUE(AddCommonFile("data\\a.png", "data\\\xCA\xE0.png"));
    EXPECT_EQ(ParseCommonFiles(CommonFilesText(mPak->mCommonFileMap)), mPak->mCommonFileMap);
}

TEST_F(CommonFilesTest, SaveIntoMissingFolderFailsAndWritesNothing)
{
    mPak->mCommonFileMap["DATA\\B.PNG"] = "DATA\\A.PNG";
    EXPECT_FALSE(SaveCommonFiles());
    EXPECT_FALSE(std::filesystem::exists("data"));
}

} // namespace
