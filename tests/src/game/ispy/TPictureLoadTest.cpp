/*
 * Builds TPicture from a scratch data/hog/<folder> holding layers.ini, pic.ini and images, and
 * checks the result. In the cases shown, layers under trash/ become objects and the others
 * scenery, each sorted by depth. Sub-keys such as lamp/1 become extra frames, and pic.ini names
 * are split on slashes. Further tests cover when pic.ini gets rewritten, folder case, broken,
 * missing and unwritable files, refused names, and frame images queued in PendingFrameImages until
 * a loading step or the owner's deletion. They also cover the picture rectangle read from the game
 * ini and a notepad that follows its picture into a parent widget.
 */
#include "HogPictureSupport.h"

#include "src/game/ispy/TLevel.h"

#include "framework/widgets/WidgetManager.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace HogTest;
using Pavo::TPaintElement;
using Pavo::TPicture;

namespace {

// TearDown empties the pending frame queue, so frames queued by one test never reach the next.
class PictureLoadTest : public HogFixture
{
protected:
    void TearDown() override
    {
        Pavo::PendingFrameImages().clear();
        HogFixture::TearDown();
    }
    static std::string PicIni(const std::string& folder)
    {
        return ReadFile(ScratchDir() + "/data/hog/" + folder + "/pic.ini");
    }
    static std::vector<std::string> FramePaths(const TPaintElement* element)
    {
        std::vector<std::string> paths;
        for (const Pavo::ElementFrame& frame : element->mFrames)
            paths.push_back(frame.mPath);
        return paths;
    }
};

// lamp gains two frames and trash/key gains its shadow. back at depth 0 and cup at depth 1 fix the
// sort order.
const char kLampLayers[] = "[lamps]\r\n"
                           "lamp=0 0 0 0 0 255 2\r\n"
                           "lamp/1=0 0 0 0 0 255 2\r\n"
                           "lamp/fire_effect=0 0 0 0 0 255 2\r\n"
                           "back=0 0 0 0 0 255 0\r\n"
                           "trash/key=5 5 0 0 0 255 4\r\n"
                           "trash/key/shadow=6 6 0 0 0 128 3\r\n"
                           "trash/cup=1 1 0 0 0 255 1\r\n";

} // namespace

TEST_F(PictureLoadTest, LayersGroupIntoSceneryAndObjectsWithTheirFrames)
{
    // "key/oldkey" gives the key object the two names key and oldkey.
    const char pic[] = "[lamps]\r\ntrash/key = key/oldkey,1.00,0,1.00\r\ntrash/cup = cup,1.00,0,1.00\r\n";
    WritePictureFolder("lamps", kLampLayers, pic);
    TPicture picture("lamps", nullptr, false);

    // Sorted by depth: back (0) before lamp (2); cup (1) before key (3, its last frame).
    EXPECT_EQ(NamesOf(picture.mScenery), (std::vector<std::string>{"back", "lamp"}));
    EXPECT_EQ(NamesOf(picture.mObjects), (std::vector<std::string>{"trash/cup", "trash/key"}));
    EXPECT_EQ(FramePaths(picture.FindPaintElement("lamp")),
              (std::vector<std::string>{"data/hog/lamps/lamp", "data/hog/lamps/lamp/1", "data/hog/lamps/lamp/fire_effect"}));
    EXPECT_EQ(FramePaths(picture.FindObject("trash/key")),
              (std::vector<std::string>{"data/hog/lamps/trash/key", "data/hog/lamps/trash/key/shadow"}));
    EXPECT_EQ(picture.FindObject("trash/key")->mNames, (std::vector<std::string>{"key", "oldkey"}));
    // FindObject searches only the objects and FindPaintElement only the scenery, so each misses
    // the other's elements.
    EXPECT_EQ(picture.FindObject("lamp"), nullptr);
    EXPECT_EQ(picture.FindPaintElement("trash/key"), nullptr);
    EXPECT_EQ(picture.GetName(), "lamps");
    // Starts at 100 without a value of its own.
    EXPECT_EQ(picture.mObjectCount, 100);
    EXPECT_TRUE(picture.mDrawn.empty());
    EXPECT_EQ(picture.mNotepad.mPicture, &picture);
    // The picture takes the '%' id, which the hunt tests post to ask for a hint.
    EXPECT_EQ(picture.mIds, (std::vector<int>{'%'}));
    // Seven frames queued for the board's loading step.
    EXPECT_EQ(Pavo::PendingFrameImages().size(), 7u);
}

TEST_F(PictureLoadTest, PicIniRewrittenOnlyWhenAnObjectLacksItsExactLine)
{
    const struct
    {
        const char* name;
        const char* pic; // null: no pic.ini
        bool rewritten;
        const char* lines;
    } cases[] = {
        {"complete", "[lamps]\r\ntrash/key = key,1.00,0,1.00\r\ntrash/cup = cup,1.00,0,1.00\r\n", false, ""},
        // A line whose key is a prefix of a layer key is not stale.
        {"complete with a prefix line",
         "[lamps]\r\ntrash/key = key,1.00,0,1.00\r\ntrash/ke = x,1.00,0,1.00\r\ntrash/cup = cup,1.00,0,1.00\r\n", false, ""},
        {"missing", nullptr, true, "trash/cup = ,1.00,0,1.00|trash/key = ,1.00,0,1.00"},
        // A prefix of a layer key is not stale, but trash/key still lacks its own line.
        {"prefix", "[lamps]\r\ntrash/ke = key,2.00,1,1.00\r\ntrash/cup = cup,1.00,0,1.00\r\n", true,
         "trash/ke = key,2.00,1,1.00|trash/key = ,1.00,0,1.00"},
        // A line naming no layer asks for the rewrite and stays in the file.
        {"stale", "[lamps]\r\ntrash/key = key,1.00,0,1.00\r\ntrash/cup = cup,1.00,0,1.00\r\ntrash/gone = x,1.00,0,1.00\r\n",
         true, "trash/gone = x,1.00,0,1.00|trash/key = key,1.00,0,1.00"},
    };
    for (const auto& c : cases) {
        const std::string dir = WritePictureFolder("lamps", kLampLayers, c.pic);
        const std::string before = c.pic ? PicIni("lamps") : std::string();
        // Stays the default when the case writes no pic.ini; it is compared only when a file was
        // written.
        std::filesystem::file_time_type stamp{};
        if (c.pic) {
            // An old stamp shows whether the file was touched at all.
            stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
            std::filesystem::last_write_time(dir + "/pic.ini", stamp);
        }
        TPicture picture("lamps", nullptr, false);
        const std::string after = PicIni("lamps");
        if (!c.rewritten) {
            EXPECT_EQ(after, before) << c.name;
            EXPECT_EQ(std::filesystem::last_write_time(dir + "/pic.ini"), stamp) << c.name;
            continue;
        }
        // A rewritten file must open with the picture's section header.
        EXPECT_EQ(after.rfind("[lamps]\r\n", 0), 0u) << c.name << ": " << after;
        // The expected lines of a case are joined with '|' in the table.
        std::stringstream wanted(c.lines);
        for (std::string line; std::getline(wanted, line, '|');)
            EXPECT_NE(after.find(line + "\r\n"), std::string::npos) << c.name << ": " << line << " in " << after;
        // Read back, the file now needs nothing.
        const std::string again = PicIni("lamps");
        TPicture reread("lamps", nullptr, false);
        EXPECT_EQ(PicIni("lamps"), again) << c.name;
    }
}

TEST_F(PictureLoadTest, FolderKeepsItsCaseAndTheSectionIsLowerCase)
{
    // The folder is written as Attic and the section as lowercase. Layer keys come back
    // lowercased: trash/Key gives the path trash/key, and Beam gives beam.
    WritePictureFolder("Attic", "[attic]\r\ntrash/Key=1 2 0 0 0 255 3\r\nBeam=0 0 0 0 0 255 1\r\n",
                       "[attic]\r\ntrash/key = key,1.00,0,1.00\r\n");
    WritePng(ScratchDir() + "/data/hog/Attic/trash/key.png", 4, 3, {{1, 1}});
    // The last argument set to true loads images at once, so nothing is queued.
    TPicture picture("Attic", nullptr, true);
    ASSERT_EQ(picture.mObjects.size(), 1u);
    const TPaintElement* key = picture.mObjects[0];
    EXPECT_EQ(key->mFrames[0].mPath, "data/hog/Attic/trash/key");
    ASSERT_NE(key->mFrames[0].mSprite->mImage, nullptr) << "read at once from the Attic folder";
    EXPECT_EQ(key->mFrames[0].mSprite->mSource.mWidth, 4);
    EXPECT_EQ(key->mFrames[0].mSprite->mSource.mHeight, 3);
    EXPECT_EQ(NamesOf(picture.mScenery), (std::vector<std::string>{"beam"}));
    EXPECT_TRUE(Pavo::PendingFrameImages().empty());
    // A frame whose file is missing has no image and an empty source.
    EXPECT_EQ(picture.mScenery[0]->mFrames[0].mSprite->mImage, nullptr);
    EXPECT_EQ(picture.mScenery[0]->mFrames[0].mSprite->mSource.mWidth, 0);
}

TEST_F(PictureLoadTest, MissingOrBrokenFilesGiveAnEmptyOrDefaultPicture)
{
    std::filesystem::remove_all(ScratchDir() + "/data/hog/nothing");
    TPicture nothing("nothing", nullptr, false);
    EXPECT_TRUE(nothing.mScenery.empty());
    EXPECT_TRUE(nothing.mObjects.empty());

    // The [other] section is ignored, as are the "=" and "no equals" lines. trash/y still becomes
    // an object with one frame despite its bad values.
    WritePictureFolder("broken", "[other]\r\ntrash/x=1 2 3\r\n[broken]\r\n=\r\nno equals\r\ntrash/y=oops\r\n",
                       "[broken]\r\ntrash/y=a/b,zz,q,\r\n");
    TPicture broken("broken", nullptr, false);
    ASSERT_EQ(NamesOf(broken.mObjects), (std::vector<std::string>{"trash/y"}));
    const TPaintElement* y = broken.mObjects[0];
    EXPECT_EQ(y->mNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(y->mFrames.size(), 1u);
}

TEST_F(PictureLoadTest, UnwritablePicIniLogsOnceAndThePicturePlaysOn)
{
    const std::string dir = WritePictureFolder("locked", "[locked]\r\ntrash/key=1 1 0 0 0 255 2\r\n");
    // A read-only folder stops an ordinary user; a folder in the file's place stops anyone.
    const bool root = ::geteuid() == 0;
    if (root)
        std::filesystem::create_directories(dir + "/pic.ini");
    else
        ::chmod(dir.c_str(), 0555);
    mLog.clear();
    {
        TPicture picture("locked", nullptr, false);
        ASSERT_EQ(picture.mObjects.size(), 1u);
        // An unwritable pic.ini still yields the object, with the default period of 1.
        EXPECT_EQ(picture.mObjects[0]->mPeriod, 1.0f);
    }
    EXPECT_EQ(LogCount("cannot write"), 1) << mLog;
    ::chmod(dir.c_str(), 0755);
    if (!root) {
        EXPECT_FALSE(std::filesystem::exists(dir + "/pic.ini"));
    }
}

TEST_F(PictureLoadTest, UnsafeNamesReadAndWriteNothing)
{
    // A picture whose files would lie one folder up, were ".." accepted.
    std::filesystem::create_directories(ScratchDir() + "/data");
    // A layers.ini one level up from data/hog, with a [..] section, would be read if ".." were
    // accepted as a picture name.
    std::ofstream(ScratchDir() + "/data/layers.ini", std::ios::binary) << "[..]\r\ntrash/key=1 1 0 0 0 255 2\r\n";
    // Each name must be refused with one log line. Reset, SaveState and RecordUsage must then
    // write neither pic.ini nor any ispy_ or level_ profile section.
    for (const char* name : {"", ".", "..", "a\\b", "c:x", "d/e", "tab\tname", "new\nline"}) {
        mLog.clear();
        TPicture picture(name, nullptr, false);
        EXPECT_TRUE(picture.mObjects.empty()) << name;
        EXPECT_TRUE(picture.mScenery.empty()) << name;
        EXPECT_EQ(LogCount("refused"), 1) << name;
        picture.Reset();
        picture.SaveState("level");
        picture.RecordUsage(L"x");
    }
    EXPECT_FALSE(std::filesystem::exists(ScratchDir() + "/data/hog/pic.ini"));
    EXPECT_FALSE(std::filesystem::exists(ScratchDir() + "/data/pic.ini"));
    EXPECT_EQ(ProfileFile().find("ispy_"), std::string::npos);
    EXPECT_EQ(ProfileFile().find("level_"), std::string::npos);
    // Mixed case and spaces are accepted.
    EXPECT_TRUE(TPicture::IsSafePictureName("Attic"));
    EXPECT_TRUE(TPicture::IsSafePictureName("old hall 2"));
}

TEST_F(PictureLoadTest, DeferredImagesAreConsumedOrForgottenWithTheirElement)
{
    // Each picture queues three frames: back, key and key's shadow.
    WritePictureFolder("late", "[late]\r\nback=0 0 0 0 0 255 0\r\ntrash/key=1 1 0 0 0 255 2\r\n"
                               "trash/key/shadow=1 1 0 0 0 255 2\r\n",
                       "[late]\r\ntrash/key = key,1.00,0,1.00\r\n");
    WritePng(ScratchDir() + "/data/hog/late/trash/key.png", 3, 2, {{0, 0}});
    auto first = std::make_unique<TPicture>("late", nullptr, false);
    auto second = std::make_unique<TPicture>("late", nullptr, false);
    ASSERT_EQ(Pavo::PendingFrameImages().size(), 6u);

    // A profile closed before the board's loading step: the first picture's entries go with it.
    first.reset();
    ASSERT_EQ(Pavo::PendingFrameImages().size(), 3u);

    // The loading step as the board runs it, front first.
    std::deque<Pavo::ElementFrame>& pending = Pavo::PendingFrameImages();
    while (!pending.empty()) {
        Pavo::ElementFrame entry = pending.front();
        // Loading with GetImage(path, true). The key gets its 3 × 2 PNG, and the shadow, which has
        // no file, stays without an image.
        entry.mSprite->SetImage(mApp->GetImage(entry.mPath, true));
        pending.pop_front();
    }
    const TPaintElement* key = second->FindObject("trash/key");
    ASSERT_NE(key->mFrames[0].mSprite->mImage, nullptr);
    EXPECT_EQ(key->mFrames[0].mSprite->mSource.mWidth, 3);
    EXPECT_EQ(key->mFrames[1].mSprite->mImage, nullptr);
    second.reset();
}

// Corners may come in any order. The rectangle takes the smaller x and y and the differences as
// its size, so "110,20,10,220" gives 10, 20, 100, 200. No value gives all zeros.
TEST_F(PictureLoadTest, PictureRectangleFromTwoCorners)
{
    const struct
    {
        const char* value;
        int x, y, w, h;
    } cases[] = {{"10,20,110,220", 10, 20, 100, 200},
                 {"110,220,10,20", 10, 20, 100, 200},
                 {"110,20,10,220", 10, 20, 100, 200},
                 {"-5,-5,5,5", -5, -5, 10, 10},
                 {nullptr, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        std::string ini = kDefaultGameIni;
        if (c.value)
            ini += std::string("Picture=") + c.value + "\r\n";
        WriteGameIni(ini);
        // The game ini merges what it loads: a missing key is one never written.
        const Pavo::Rect rect = Pavo::ReadPictureRect("Game", c.value ? "Picture" : "NoPicture");
        EXPECT_EQ(rect.mX, c.x) << (c.value ? c.value : "none");
        EXPECT_EQ(rect.mY, c.y);
        EXPECT_EQ(rect.mWidth, c.w);
        EXPECT_EQ(rect.mHeight, c.h);
    }
    WriteGameIni(std::string(kDefaultGameIni) + "Picture=300,200,100,50\r\n");
    std::filesystem::remove_all(ScratchDir() + "/data/hog/none");
    // "300,200,100,50" gives x 100, y 50, width 200 and height 150.
    TPicture picture("none", nullptr, false);
    EXPECT_EQ(picture.mPictureRect.mX, 100);
    EXPECT_EQ(picture.mPictureRect.mHeight, 150);
    // The game ini keeps what it merged: the rectangle goes back to none for the tests after.
    WriteGameIni("[Game]\r\nPicture=0,0,0,0\r\n");
}

// Adding the picture to the board also adds its notepad there, and the notepad takes its x from
// the game ini.
TEST_F(PictureLoadTest, NotepadJoinsThePicturesParentAndLeavesWithThePicture)
{
    std::filesystem::remove_all(ScratchDir() + "/data/hog/none");
    Pavo::WidgetManager manager(mApp.get());
    Pavo::Widget board;
    manager.AddChild(&board);
    auto picture = std::make_unique<TPicture>("none", nullptr, false);
    board.AddChild(picture.get());
    EXPECT_TRUE(board.HasChild(&picture->mNotepad));
    EXPECT_EQ(picture->mNotepad.mParent, &board);
    EXPECT_EQ(picture->mNotepad.GetBounds().mX, 700) << "bounds from [Game] NotepadPosition";
    // After the picture is removed and deleted, the board is left with no children, so the notepad
    // has left with it.
    board.RemoveChild(picture.get());
    picture.reset();
    EXPECT_EQ(board.mChildren.size(), 0u);
    manager.RemoveChild(&board);
}

// The level's picture queues back and key. Deleting the level before any loading step empties the
// queue.
TEST_F(PictureLoadTest, LevelDeletedBeforeTheLoadingStepTakesItsFramesAlong)
{
    WritePictureFolder("late", "[late]\r\nback=0 0 0 0 0 255 0\r\ntrash/key=1 1 0 0 0 255 2\r\n",
                       "[late]\r\ntrash/key = key,1.00,0,1.00\r\n");
    auto level = std::make_unique<Pavo::TLevel>("late/entry");
    level->Init();
    EXPECT_EQ(Pavo::PendingFrameImages().size(), 2u);
    level.reset();
    EXPECT_TRUE(Pavo::PendingFrameImages().empty());
}
