/*
 * Tests the folder helpers on a real temporary filesystem. It covers creating nested folders from
 * mixed separators, deleting trees without following links, reporting failed deletes, reading file
 * times with case-blind names, moving into and resolving against the current folder, and placing
 * the data folder under XDG_DATA_HOME, along with version and shell-function lookups. The
 * FoldersTest fixture gives each test an empty folder of its own and removes it afterwards. Tests
 * that change process-wide state, such as environment variables or the current folder, put it back
 * before they end.
 */
#include "AppTestSupport.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/AnsiText.h"
#include "framework/base/StrUtil.h"

#include "platform/win32/Win32.h"
#include "tests/support/PermissionsHold.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

class FoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the test name, so concurrent processes and
        // tests never share a folder. remove_all first clears anything left over from an earlier
        // run.
        root = fs::temp_directory_path() / ("strutil-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

    fs::path root;
};

} // namespace

TEST_F(FoldersTest, MakeDirectoriesCreatesEveryLevel)
{
    // Backslashes and forward slashes are both accepted as separators, in narrow and wide strings,
    // and a trailing separator does no harm.
    MakeDirectories((root / "a").string() + "\\b\\c");
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    MakeDirectories(root.wstring() + L"/w1/w2/");
    EXPECT_TRUE(fs::is_directory(root / "w1" / "w2"));
    MakeDirectories((root / "a").string() + "\\b\\c"); // existing folders are fine
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
}

TEST_F(FoldersTest, DeleteFolderTreeRemovesLinksNotTheirTargets)
{
    fs::path tree = root / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    Touch(tree / "f1.txt");
    Touch(tree / "sub" / "f2");
    Touch(tree / "sub" / "deeper" / "f3.bin");
    fs::path outside = root / "outside";
    fs::create_directories(outside);
    Touch(outside / "keep.txt");
    // One directory link and one file link sit inside the tree. Both point outside it, so the
    // delete must remove the links without touching their targets.
    fs::create_directory_symlink(outside, tree / "sub" / "link");
    fs::create_symlink(outside / "keep.txt", tree / "filelink");

    EXPECT_TRUE(DeleteFolderTree(tree.string()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // A missing path, the relative name "a" and a regular file all return false, and the file is
    // left in place.
    EXPECT_FALSE(DeleteFolderTree((root / "missing").string()));
    EXPECT_FALSE(DeleteFolderTree("a"));
    EXPECT_FALSE(DeleteFolderTree((outside / "keep.txt").string()));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(FoldersTest, DeleteFolderTreeGivenALinkRemovesOnlyTheLink)
{
    fs::path target = root / "target";
    fs::create_directories(target / "sub" / "deeper");
    Touch(target / "a.txt");
    Touch(target / "sub" / "deeper" / "b.bin");
    fs::create_directory_symlink(target, root / "dirlink");
    fs::create_symlink(target / "a.txt", root / "filelink");

    // Each link is given with a trailing backslash. symlink_status is used because exists would
    // follow the link to its surviving target.
    for (const std::string& given : {(root / "dirlink").string(), (root / "filelink").string()}) {
        SCOPED_TRACE(given);
        EXPECT_TRUE(DeleteFolderTree(given + "\\"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(given)));
    }
    EXPECT_TRUE(fs::exists(target / "a.txt"));
    EXPECT_TRUE(fs::exists(target / "sub" / "deeper" / "b.bin"));
}

TEST_F(FoldersTest, DeleteFolderTreeReportsFailures)
{
    fs::path tree = root / "locked";
    fs::create_directories(tree / "inner");
    Touch(tree / "inner" / "f");
    ::chmod((tree / "inner").c_str(), 0555);
    {
        PavoTest::PermissionsHold hold; // also as root
        ASSERT_TRUE(hold.Holding()) << "root's permission override could not be put aside";
        EXPECT_FALSE(DeleteFolderTree(tree.string() + "\\"));
    }
    ::chmod((tree / "inner").c_str(), 0755);
    EXPECT_TRUE(fs::exists(tree / "inner" / "f"));
}

TEST_F(FoldersTest, ModifiedTimeAndCurrentDirectory)
{
    fs::path file = root / "Stamp.TXT";
    Touch(file);
    // times[0] sets the access time and times[1] the modification time. Only the whole seconds
    // come back: 1234567890.5 s reads as 1234567890.
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, file.c_str(), times, 0));
    EXPECT_EQ(1234567890u, GetFileModifiedTime(file.string()));
    // The name is looked up case-blind, so the lowercase spelling still finds Stamp.TXT. A missing
    // file gives 0.
    EXPECT_EQ(1234567890u, GetFileModifiedTime((root / "stamp.txt").string())); // Windows names
    EXPECT_EQ(0u, GetFileModifiedTime((root / "none.txt").string()));

    fs::path before = fs::current_path();
    wchar_t saved[MAX_PATH];
    // PushDirectory changes into root and writes the previous folder into saved. The test then
    // restores the original folder itself.
    PushDirectory(root.wstring().c_str(), saved);
    // canonical is used because the temporary directory path may pass through links.
    EXPECT_EQ(fs::canonical(root).string(), GetCurrentDir());
    // ResolveFullPath resolves against the current folder and collapses "sub/..". so the result is
    // root/x/y.
    EXPECT_EQ(fs::canonical(root).string() + "/x/y", ResolveFullPath("sub/../x/y"));
    EXPECT_EQ(before.wstring(), std::wstring(saved));
    fs::current_path(before);
}

// Linux sets no 260-character bound on a path: a folder longer than that is still the one asked
// for, both the shell's folders and the current one.
TEST_F(FoldersTest, FoldersLongerThanWindowsPaths)
{
    // 200 + 80 characters plus root guarantees a path longer than 260.
    const fs::path data = root / std::string(200, 'd') / std::string(80, 'a');
    ASSERT_GT(data.string().size(), 260u);
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Both CSIDL_APPDATA and CSIDL_COMMON_APPDATA return XDG_DATA_HOME itself, and the call
    // creates the folder.
    EXPECT_EQ(data.wstring(), ApplicationFolder(CSIDL_APPDATA));
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(data.wstring(), ApplicationFolder(CSIDL_COMMON_APPDATA));
    // A file in its place: no folder, but the start still learns where it belongs.
    fs::remove(data);
    Touch(data);
    EXPECT_EQ(data.wstring(), ApplicationFolder(CSIDL_APPDATA));
    EXPECT_TRUE(fs::is_regular_file(data));
    // XDG_DATA_HOME is restored to its saved value, or removed if it was unset.
    if (oldData)
        ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    const fs::path deep = root / std::string(200, 'c') / std::string(80, 'w');
    fs::create_directories(deep);
    const fs::path before = fs::current_path();
    fs::current_path(deep);
    EXPECT_EQ(fs::canonical(deep).string(), GetCurrentDir());
    EXPECT_EQ(fs::canonical(deep).string() + "/x", ResolveFullPath("sub/../x"));
    fs::current_path(before);
}

// The start's data folder (screenshots, dumps, numbered demos) is under the data folder asked for,
// also when its path is long or a file stands in its place: then its writes fail there, rather
// than go into the program folder.
TEST(SystemAnswers, TheStartsDataFolderIsTheOneAskedFor)
{
    namespace fs = std::filesystem;
    // Runs twice: once with only a long path, and once with a regular file standing where the data
    // folder should be.
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "a file in its place" : "a long path");
        AppScratch scratch;
        const std::string data = scratch.Root() + "/" + std::string(200, 'd') + "/" + std::string(80, 'a');
        if (file) {
            fs::create_directories(fs::path(data).parent_path());
            std::ofstream(data) << "not a folder";
        }
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        // The user data folder is reset before and after each case, so a folder from one case does
        // not carry into the next.
        SetUserDataFolder(L"");
        PavoAppBase* app = InitTestApp(scratch, "Brightleaf\\FoldersTest");
        // The expected folder is data followed by two backslash characters, then the product name
        // and one backslash.
        EXPECT_EQ(WideToAnsiText(GetUserDataFolder()), data + "\\\\" + app->mProductName + "\\");
        app->mShutdown = true;
        delete app;
        SetUserDataFolder(L"");
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(SystemAnswers, VersionAndShellFolderLookup)
{
    // The platform reports an NT 6.1 system.
    EXPECT_TRUE(IsVistaOrLater());
    EXPECT_FALSE(IsWin9x());

    HMODULE module = nullptr;
    // On success both the function and the module that holds it come back. The function is called
    // as SHGetFolderPathW for the documents folder, and the module is freed afterwards.
    FARPROC function = LoadFolderPathFunction("shell32.dll", &module);
    ASSERT_NE(nullptr, function);
    EXPECT_NE(nullptr, module);
    wchar_t path[MAX_PATH] = {};
    auto getFolderPath = reinterpret_cast<PFNSHGETFOLDERPATHW>(function);
    EXPECT_EQ(S_OK, getFolderPath(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path));
    EXPECT_NE(L'\0', path[0]);
    FreeLibrary(module);

    // A library without the function is freed and gives no module.
    module = reinterpret_cast<HMODULE>(1);
    EXPECT_EQ(nullptr, LoadFolderPathFunction("psapi.dll", &module));
    EXPECT_EQ(nullptr, module);
    // A library that cannot be found also returns no function.
    EXPECT_EQ(nullptr, LoadFolderPathFunction("missing.dll", &module));
}
