// Screenshots of a real display in 32-bit and 16-bit modes: PNG files decoded by ImageMagick hold
// the screen's pixels; numbering continues after the highest "imageN.png" and never overwrites.
#include "DeveloperToolsTestSupport.h"

#include "framework/app/FileWriteQueue.h"
#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/FileMove.h"
#include "support/EndedProcess.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <unistd.h>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

// Pure channels survive every pixel format exactly.
const uint32_t kColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFF00u};

void PaintPattern(DDImage* screen)
{
    Graphics g(screen);
    for (int i = 0; i < 6; ++i) {
        uint32_t c = kColours[i];
        g.mColor = Color((c >> 16) & 255, (c >> 8) & 255, c & 255);
        g.FillRectangle(i * 10, 0, 10, 48);
    }
}

TEST(ScreenshotTest, ThreeShotsHoldTheScreenInBothDepths)
{
    for (const char* desktop : {"1024x768x32@60", "1024x768x16@60"}) {
        SCOPED_TRACE(desktop);
        DevTest::AppWithDisplay world(desktop);
        ASSERT_EQ(world.mResult, DDInterface::RESULT_OK) << world.mDisplay->mErrorString;
        PaintPattern(world.mDisplay->mScreenImage);
        for (int i = 0; i < 3; ++i)
            world.mApp->TakeScreenshot();
        WaitForFileWrites();
        const std::vector<uint32_t> screen = DevTest::ScreenPixels(*world.mDisplay);
        ASSERT_EQ(screen.size(), 64u * 48u);
        // The stripes keep their channels (nothing swapped on the way).
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(screen[i * 10] & 0x808080u, kColours[i] & 0x808080u) << i;
        for (int n = 1; n <= 3; ++n) {
            int w = 0, h = 0;
            std::vector<uint32_t> pixels =
                DevTest::DecodeWithImageMagick(world.User("_screenshots/image" + std::to_string(n) + ".png"), w, h);
            ASSERT_EQ(w, 64);
            ASSERT_EQ(h, 48);
            EXPECT_EQ(pixels, screen);
        }
        EXPECT_FALSE(fs::exists(world.User("_screenshots/image4.png")));
    }
}

TEST(ScreenshotTest, NumberingSkipsTakenNamesAndNeverOverwrites)
{
    DevTest::AppWithDisplay world("1024x768x32@60");
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK);
    fs::create_directories(world.User("_screenshots"));
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(world.User("_screenshots/" + name), std::ios::binary) << bytes;
    };
    write("image9.png", "foreign nine");
    // Not counted ("Image" is not "image"), but the case-insensitive file layer would open it as
    // image10.png: that number is taken.
    write("Image10.png", "foreign ten");
    // Too large for an int: ignored rather than wrapped.
    write("image99999999999.png", "huge");
    write("image3.txt", "not a picture");
    EXPECT_EQ(NextScreenshotNumber(world.User("_screenshots/")), 10);

    world.mApp->TakeScreenshot();
    WaitForFileWrites();
    std::ifstream ten(world.User("_screenshots/Image10.png"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ten), {}), "foreign ten");
    int w = 0, h = 0;
    EXPECT_EQ(DevTest::DecodeWithImageMagick(world.User("_screenshots/image11.png"), w, h).size(), 64u * 48u);
    for (const auto& entry : fs::directory_iterator(world.User("_screenshots")))
        EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
}

TEST(ScreenshotTest, TheLargestNumberDoesNotEndScreenshots)
{
    DevTest::AppWithDisplay world("1024x768x32@60");
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK);
    fs::create_directories(world.User("_screenshots"));
    for (const char* name : {"image2147483647.png", "image1.png", "image2.png", "image4.png"})
        std::ofstream(world.User(std::string("_screenshots/") + name)) << "taken";
    EXPECT_EQ(NextScreenshotNumber(world.User("_screenshots/")), 3);
    world.mApp->TakeScreenshot();
    world.mApp->TakeScreenshot();
    WaitForFileWrites();
    int w = 0, h = 0;
    EXPECT_EQ(DevTest::DecodeWithImageMagick(world.User("_screenshots/image3.png"), w, h).size(), 64u * 48u);
    EXPECT_EQ(DevTest::DecodeWithImageMagick(world.User("_screenshots/image5.png"), w, h).size(), 64u * 48u);
    std::ifstream largest(world.User("_screenshots/image2147483647.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(largest), {}), "taken");
}

// On a file system that refuses the no-replace flag the shot still gets the next free number; a
// move that fails for another reason is logged, not dropped without a word.
TEST(ScreenshotTest, WithoutTheNoReplaceFlagShotsAreKeptAndAFailedMoveIsLogged)
{
    DevTest::AppWithDisplay world("1024x768x32@60");
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK);
    const std::string log = world.User("log.html");
    Singletone<ProcessLog>::Instance()->Open(log.c_str());
    std::mutex lock;
    std::string output;
    PavoSetDebugOutputHook([&](const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        output += text;
    });
    fs::create_directories(world.User("_screenshots"));
    std::ofstream(world.User("_screenshots/image1.png")) << "taken";
    Platform::SetNoReplaceRenameForTest([](const char*, const char*) {
        errno = EINVAL;
        return -1;
    });
    world.mApp->TakeScreenshot();
    WaitForFileWrites();
    Platform::SetNoReplaceRenameForTest([](const char*, const char*) {
        errno = EIO;
        return -1;
    });
    world.mApp->TakeScreenshot();
    WaitForFileWrites();
    Platform::SetNoReplaceRenameForTest(nullptr);
    PavoSetDebugOutputHook(nullptr);

    std::ifstream one(world.User("_screenshots/image1.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(one), {}), "taken");
    int w = 0, h = 0;
    EXPECT_EQ(DevTest::DecodeWithImageMagick(world.User("_screenshots/image2.png"), w, h).size(), 64u * 48u);
    EXPECT_FALSE(fs::exists(world.User("_screenshots/image3.png")));
    for (const auto& entry : fs::directory_iterator(world.User("_screenshots")))
        EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_NE(output.find("Screenshot not kept: "), std::string::npos) << output;
    EXPECT_NE(output.find("image3.png\" (error "), std::string::npos) << output;
}

// A shot cut off by a kill leaves its file under the name it is written to first
// ("screenshot.tmp<pid>"): the next shot removes it, and leaves a running copy's alone.
TEST(ScreenshotTest, AKilledShotsFileIsRemovedByTheNextShot)
{
    DevTest::AppWithDisplay world("1024x768x32@60");
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK);
    const pid_t gone = PavoTest::EndedProcessId();
    ASSERT_GT(gone, 0);
    fs::create_directories(world.User("_screenshots"));
    const std::string stale = "screenshot.tmp" + std::to_string(gone);
    const std::string live = "screenshot.tmp" + std::to_string(::getppid());
    std::ofstream(world.User("_screenshots/" + stale)) << "cut off";
    std::ofstream(world.User("_screenshots/" + live)) << "a running copy's";
    world.mApp->TakeScreenshot();
    WaitForFileWrites();
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(world.User("_screenshots")))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"image1.png", live}));
}

TEST(ScreenshotTest, UnwritableFolderIsSkippedSilently)
{
    DevTest::AppWithDisplay world("1024x768x32@60");
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK);
    fs::create_directories(world.User(""));
    std::ofstream(world.User("_screenshots")) << "a file where the folder should be";
    world.mApp->TakeScreenshot();
    WaitForFileWrites();
    EXPECT_TRUE(fs::is_regular_file(world.User("_screenshots")));

    // Without a display nothing happens at all.
    PavoAppBase bare;
    bare.TakeScreenshot();
}


// A shot taken just before the process exits is written whole by then: the writer thread's queue
// is drained at exit. The shot is taken in a fresh process (the test program run again for this
// test alone) that exits right after the F11; the folder it writes in comes from the environment.
void ShootAndExit(const std::string& root)
{
    ::setenv("TMPDIR", root.c_str(), 1);
    // Kept reachable: exit does not unwind this frame.
    static DevTest::AppWithDisplay* world = new DevTest::AppWithDisplay("1024x768x32@60", 800, 600);
    if (world->mResult != DDInterface::RESULT_OK)
        std::exit(2);
    IDirectDrawSurface* surface = world->mDisplay->mScreenImage->mSurface;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (!surface || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)))
        std::exit(3);
    // Noise, so the encoder has real work to do.
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < desc.dwHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        for (uint32_t x = 0; x < desc.dwWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed >> 8;
        }
    }
    surface->Unlock(nullptr);
    const std::vector<uint32_t> screen = DevTest::ScreenPixels(*world->mDisplay);
    std::ofstream(root + "/expected.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(screen.data()), static_cast<std::streamsize>(screen.size() * 4));
    world->mApp->TakeScreenshot();
    std::exit(0);
}

TEST(ScreenshotTest, AShotTakenJustBeforeExitIsWholeOnceTheProcessHasEnded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The run again keeps the first run's folder, which the first run removes.
    std::optional<AppScratch> parent;
    if (!std::getenv("PAVO_TEST_SHOT_ROOT")) {
        parent.emplace();
        ::setenv("PAVO_TEST_SHOT_ROOT", (parent->Root() + "/child").c_str(), 1);
    }
    const std::string root = std::getenv("PAVO_TEST_SHOT_ROOT");
    fs::create_directories(root);
    EXPECT_EXIT(ShootAndExit(root), ::testing::ExitedWithCode(0), "");
    ::unsetenv("PAVO_TEST_SHOT_ROOT");

    std::ifstream raw(root + "/expected.raw", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(raw), {});
    ASSERT_EQ(bytes.size(), 800u * 600u * 4u);
    std::vector<uint32_t> expected(800 * 600);
    std::memcpy(expected.data(), bytes.data(), bytes.size());
    std::vector<fs::path> shots;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().parent_path().filename() == "_screenshots")
            shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u) << "one picture, no temporary file";
    EXPECT_EQ(shots[0].filename(), "image1.png");
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = DevTest::DecodeWithImageMagick(shots[0].string(), w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(pixels == expected) << "the decoded picture differs from the screen";
}

} // namespace
