// Screenshots of a real display in 32-bit and 16-bit modes: PNG files decoded by ImageMagick hold
// the screen's pixels; numbering continues after the highest "imageN.png" and never overwrites.
#include "DeveloperToolsTestSupport.h"

#include "framework/graphics/Graphics.h"

#include <filesystem>
#include <fstream>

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
    int w = 0, h = 0;
    EXPECT_EQ(DevTest::DecodeWithImageMagick(world.User("_screenshots/image3.png"), w, h).size(), 64u * 48u);
    EXPECT_EQ(DevTest::DecodeWithImageMagick(world.User("_screenshots/image5.png"), w, h).size(), 64u * 48u);
    std::ifstream largest(world.User("_screenshots/image2147483647.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(largest), {}), "taken");
}

TEST(ScreenshotTest, UnwritableFolderIsSkippedSilently)
{
    DevTest::AppWithDisplay world("1024x768x32@60");
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK);
    fs::create_directories(world.User(""));
    std::ofstream(world.User("_screenshots")) << "a file where the folder should be";
    world.mApp->TakeScreenshot();
    EXPECT_TRUE(fs::is_regular_file(world.User("_screenshots")));

    // Without a display nothing happens at all.
    PavoAppBase bare;
    bare.TakeScreenshot();
}

} // namespace
