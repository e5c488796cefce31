// The image dump: the list against a golden file (fixed time), the files it writes decoded by
// ImageMagick, the thumbnail's sampling, and "_dump" deleted without following links.
#include "DeveloperToolsTestSupport.h"

#include "framework/app/FileWriteQueue.h"

#include "framework/images/MemoryImage.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

// Handed to SetDumpTimeSourceForTest so the time written into the image list is the same on every
// run, which the byte-for-byte golden comparison below depends on.
time_t FixedTime()
{
    return 1700000000; // Tue Nov 14 22:13:20 2023 UTC
}

// Returns the whole file as raw bytes; a missing file leaves the stream failed, so the iterator
// range is empty and the result is "".
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds w*h ARGB pixels in row order. Alpha is 255 when alpha is false, else (5x+y)%256, e.g.
// x=3, y=2 gives 17. Red is 2x, green 4y and blue 0x40. For the sizes used (x<100, y<50), red
// stays at most 198 and green at most 196.
std::vector<uint32_t> Pattern(int w, int h, bool alpha)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = alpha ? static_cast<uint32_t>((x * 5 + y) % 256) : 255u;
            px[static_cast<size_t>(y) * w + x] = (a << 24) | (uint32_t(x * 2) << 16) | (uint32_t(y * 4) << 8) | 0x40;
        }
    return px;
}

TEST(ImageDumpTest, ListFilesAndThumbnails)
{
    AppScratch scratch;
    ::setenv("TZ", "UTC", 1);
    // TZ=UTC plus tzset makes any local-time formatting in the list independent of the host's
    // zone, so it can match the golden file.
    tzset();
    SetDumpTimeSourceForTest(&FixedTime);
    SetUserDataFolder(StringToWString(scratch.Root() + "/user/"));
    // Leaves a stale folder and a directory link inside _dump. Afterwards the stale folder must be
    // gone, while the link's target keeps its file.
    fs::create_directories(scratch.Root() + "/user/_dump/old");
    std::ofstream(scratch.Root() + "/user/_dump/old/stale.txt") << "from an earlier dump";
    fs::create_directories(scratch.Root() + "/outside");
    std::ofstream(scratch.Root() + "/outside/keep.txt") << "never deleted";
    fs::create_directory_symlink(scratch.Root() + "/outside", scratch.Root() + "/user/_dump/link");

    PavoAppBase app;
    const std::vector<uint32_t> big = Pattern(100, 50, true);
    std::unique_ptr<MemoryImage> withAlpha(app.NewImage());
    withAlpha->SetPixels(big.data(), 100, 50, true);
    withAlpha->mFilePath = "data\\big.png";
    withAlpha->GetAlphaRunTable();

    std::unique_ptr<MemoryImage> palettised(app.NewImage());
    std::vector<uint32_t> few(30 * 20);
    for (size_t i = 0; i < few.size(); ++i)
        few[i] = (i % 3 == 0) ? 0xFF102030u : 0xFFA0B0C0u;
    palettised->SetPixels(few.data(), 30, 20, true);
    palettised->ConvertToPalette();
    palettised->mFilePath = "data\\few.gif";

    std::unique_ptr<MemoryImage> empty(app.NewImage());
    empty->mFilePath = "data\\empty.png";

    std::unique_ptr<MemoryImage> forced(app.NewImage());
    const std::vector<uint32_t> small = Pattern(8, 8, false);
    forced->SetPixels(small.data(), 8, 8, true);
    forced->ForceAlphaFlags(false, false);
    forced->SetSurfaceBlitHint(true);

    app.DumpImages();
    // The dump's files are written through the file write queue; waiting here makes them exist
    // before they are read.
    WaitForFileWrites();
    // Restores the real time source so later tests in the process do not inherit the fixed time.
    SetDumpTimeSourceForTest(nullptr);

    const std::string html = ReadAll(scratch.Root() + "/user/_dump/imagelist.html");
    const std::string golden = std::string(PAVO_TEST_DATA) + "/imagelist.html";
    // With PAVO_UPDATE_GOLDEN set, this run's output overwrites the golden file, so the comparison
    // then passes by construction.
    if (std::getenv("PAVO_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << html;
    EXPECT_EQ(html, ReadAll(golden));

    EXPECT_EQ(ReadAll(scratch.Root() + "/outside/keep.txt"), "never deleted");
    EXPECT_FALSE(fs::exists(scratch.Root() + "/user/_dump/old"));

    // Rows: big (0), palettised (1), forced (2), empty (3): no files for the empty one.
    int w = 0, h = 0;
    // The decoded pixels, alpha included, must equal the source exactly, so the written PNG loses
    // nothing.
    std::vector<uint32_t> decoded = DevTest::DecodeWithImageMagick(scratch.Root() + "/user/_dump/img0000.png", w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(decoded, big);
    // Thumbnails of the 100x50, 30x20 and 8x8 images all come out 64x64, whatever the source size.
    for (int k = 0; k < 3; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/user/_dump/thumb%04d.jpg", k);
        DevTest::DecodeWithImageMagick(scratch.Root() + name, w, h);
        EXPECT_EQ(w, 64) << name;
        EXPECT_EQ(h, 64) << name;
    }
    EXPECT_EQ(DevTest::DecodeWithImageMagick(scratch.Root() + "/user/_dump/img0001.png", w, h), few);
    EXPECT_FALSE(fs::exists(scratch.Root() + "/user/_dump/img0003.png"));
    EXPECT_FALSE(fs::exists(scratch.Root() + "/user/_dump/thumb0003.jpg"));
}

TEST(ImageDumpTest, ThumbnailSamplesNearestPixels)
{
    // A 3 x 2 picture whose pixel value is its index.
    const uint32_t pixels[6] = {0, 1, 2, 3, 4, 5};
    // The result is 64*64 pixels in row order, indexed y*64+x. Rows follow the same rule as
    // columns: trunc((y+0.5)*2)/64, so y=31 gives 63/64=0 and y=32 gives 65/64=1. Hence case
    // {63,32} reads row 1, column 2, index 5.
    const std::vector<uint32_t> thumb = SampleThumbnail(pixels, 3, 2);
    struct Case
    {
        int x, y;
        uint32_t value;
    };
    // column trunc((x + 0.5) * 3) / 64: x 0..20 -> 0, 21..42 -> 1, 43..63 -> 2; row 0..31 -> 0.
    const Case cases[] = {{0, 0, 0}, {20, 0, 0}, {21, 0, 1}, {42, 31, 1}, {43, 31, 2}, {63, 32, 5}, {0, 63, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(thumb[static_cast<size_t>(c.y) * 64 + c.x], c.value) << c.x << "," << c.y;

    std::vector<uint32_t> wide(1000);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<uint32_t>(i);
    // 1000 x 1: the last thumbnail column samples trunc(63.5 * 1000) / 64 = 992.
    EXPECT_EQ(SampleThumbnail(wide.data(), 1000, 1)[63], 992u);
}

} // namespace

TEST(ImageDumpTest, DumpFolderThatIsALinkLeavesItsTargetAlone)
{
    AppScratch scratch;
    SetUserDataFolder(StringToWString(scratch.Root() + "/user/"));
    const std::string elsewhere = scratch.Root() + "/elsewhere";
    fs::create_directories(elsewhere + "/sub/deeper");
    std::ofstream(elsewhere + "/precious.txt") << "keep";
    std::ofstream(elsewhere + "/sub/deeper/also.bin") << "keep too";
    fs::create_directories(scratch.Root() + "/user");
    // Here _dump itself is a link to a folder holding nested content.
    fs::create_directory_symlink(elsewhere, scratch.Root() + "/user/_dump");

    PavoAppBase app;
    const std::vector<uint32_t> px = Pattern(4, 4, false);
    std::unique_ptr<MemoryImage> image(app.NewImage());
    image->SetPixels(px.data(), 4, 4, true);
    app.DumpImages();
    WaitForFileWrites();

    EXPECT_EQ(ReadAll(elsewhere + "/precious.txt"), "keep");
    EXPECT_EQ(ReadAll(elsewhere + "/sub/deeper/also.bin"), "keep too");
    // Nothing was written through the link into its target.
    EXPECT_FALSE(fs::exists(elsewhere + "/imagelist.html"));
    // The link made way for a real folder holding the dump.
    EXPECT_FALSE(fs::is_symlink(scratch.Root() + "/user/_dump"));
    EXPECT_TRUE(fs::exists(scratch.Root() + "/user/_dump/imagelist.html"));
    EXPECT_TRUE(fs::exists(scratch.Root() + "/user/_dump/img0000.png"));
    // Clears the user data folder so later tests do not write under this scratch root, which is
    // removed.
    SetUserDataFolder(L"");
}
