// Moves that must not replace: the same results through the host's no-replace rename and through
// the fallback for a file system that refuses its flag (EINVAL), where a damaged profile must still
// be set aside and a screenshot still given its name.
#include "platform/win32/FileMove.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "TempDir.h"

using namespace Pavo::Platform;
namespace fs = std::filesystem;

namespace {

int gRefused = 0;

// What such a file system answers.
int RefuseTheFlag(const char*, const char*)
{
    ++gRefused;
    errno = EINVAL;
    return -1;
}

class FileMoveTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        gRefused = 0;
        if (GetParam())
            SetNoReplaceRenameForTest(&RefuseTheFlag);
    }
    void TearDown() override
    {
        SetNoReplaceRenameForTest(nullptr);
        // The stand-in was what ran.
        EXPECT_EQ(gRefused > 0, GetParam());
    }
    static bool Move(const TempDir& t, const std::string& from, const std::string& to)
    {
        return MoveFileExA((t / from).c_str(), (t / to).c_str(), 0) != FALSE;
    }
};

} // namespace

TEST_P(FileMoveTest, AFreeNameIsTakenAndATakenOneNeverReplaced)
{
    TempDir t;
    t.Write("profile0.prf", "damaged");
    ASSERT_TRUE(Move(t, "profile0.prf", "profile0.prf.damaged"));
    EXPECT_FALSE(fs::exists(t / "profile0.prf"));
    EXPECT_EQ(t.Read("profile0.prf.damaged"), "damaged");
    EXPECT_EQ(fs::hard_link_count(t / "profile0.prf.damaged"), 1u);

    // Taken, also under another case: both files stay as they were.
    t.Write("screenshot.tmp", "new shot");
    t.Write("IMAGE1.png", "old shot");
    for (const char* name : {"profile0.prf.damaged", "image1.png", "IMAGE1.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Move(t, "screenshot.tmp", name));
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    }
    EXPECT_EQ(t.Read("screenshot.tmp"), "new shot");
    EXPECT_EQ(t.Read("IMAGE1.png"), "old shot");
    EXPECT_EQ(t.Read("profile0.prf.damaged"), "damaged");
    ASSERT_TRUE(Move(t, "screenshot.tmp", "image2.png"));
    EXPECT_EQ(t.Read("image2.png"), "new shot");
}

TEST_P(FileMoveTest, FoldersMoveTooAndAMoveThatCannotBeDoneIsReported)
{
    TempDir t;
    t.Write("old/inside.txt", "x");
    t.Write("taken/inside.txt", "y");
    EXPECT_FALSE(Move(t, "old", "taken"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(Move(t, "old", "new"));
    EXPECT_EQ(t.Read("new/inside.txt"), "x");
    EXPECT_FALSE(fs::exists(t / "old"));

    EXPECT_FALSE(Move(t, "missing.prf", "missing.prf.damaged"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(t / "missing.prf.damaged"));
    EXPECT_FALSE(Move(t, "new/inside.txt", "nowhere/inside.txt"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(t.Read("new/inside.txt"), "x");
}

INSTANTIATE_TEST_SUITE_P(RenameFlag, FileMoveTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Refused" : "Kept");
                         });
