// ReadImage by file name: reader order, extension rules, alpha companions, and files served
// from a mounted archive as well as from the disk.
#include "ImageLibTestUtil.h"

#include "framework/resources/ImageLibCodecs.h"
#include "framework/resources/PakInterface.h"

#include <cstring>
#include <memory>

using namespace ImageLibTest;

namespace {

class ImageLibReadTest : public TempDirTest
{
protected:
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A flat picture whose every pixel is `colour` (opaque).
    fs::path Flat(const std::string& name, uint32_t colour, int w = 6, int h = 4,
                  const std::string& options = "")
    {
        Picture p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour | 0xFF000000u)};
        return Convert(p, name, options);
    }

    static std::unique_ptr<ImageLib::Image> Read(const std::string& name, bool alpha)
    {
        return std::unique_ptr<ImageLib::Image>(ImageLib::ReadImage(name.c_str(), alpha));
    }
};

uint32_t First(const std::unique_ptr<ImageLib::Image>& image)
{
    return image && image->mBits ? image->mBits[0] : 0xDEADBEEF;
}

TEST_F(ImageLibReadTest, ExtensionChoosesTheReader)
{
    Flat("door.tga", 0x112233, 6, 4, "-orient TopLeft -alpha on");
    Flat("door.png", 0x445566);
    Flat("door.gif", 0x778899);
    Flat("only.gif", 0xAABBCC);
    Flat("Upper.PNG", 0x0A0B0C);
    struct Case
    {
        const char* name;
        uint32_t expect; // 0: no image
    } cases[] = {
        {"door", 0xFF112233},     // no extension: TGA comes first
        {"door.png", 0xFF445566}, // the named format only
        {"door.PNG", 0xFF445566}, // extensions ignore case
        {"door.gif", 0xFF778899},
        {"door.bmp", 0},      // not a known extension
        {"door.jpg", 0},      // known, but no such file
        {"only", 0xFFAABBCC}, // found by trying every reader
        {"missing", 0},
        {"UPPER", 0xFF0A0B0C}, // disk names match in any case
        {"door.png.x", 0},     // only the last extension counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Read(Path(c.name), false);
        if (c.expect == 0)
            EXPECT_EQ(image, nullptr);
        else
            EXPECT_EQ(First(image), c.expect);
        // The files a read would try, opened and not decoded.
        EXPECT_EQ(ImageLib::ImageFileExists(Path(c.name).c_str(), false), c.expect != 0);
    }
    // A dot inside a folder name is no extension.
    fs::create_directory(dir / "v1.2");
    Flat("v1.2/pic.png", 0x010203);
    EXPECT_EQ(First(Read(Path("v1.2/pic"), false)), 0xFF010203u);
    EXPECT_EQ(Read(Path("v1.2/"), false), nullptr);
}

TEST_F(ImageLibReadTest, AlphaCompanionsMergeTheirBlueChannel)
{
    Flat("door.png", 0x405060);
    Flat("_door.png", 0x000080);
    Flat("sign.jpg", 0x102030);
    Flat("_sign.png", 0x0000C0);
    Flat("gate.png", 0x405060);
    Flat("gate_.gif", 0x000033);
    Flat("mask_.png", 0x2030F0);
    Flat("post.png", 0x405060);
    Flat("_post.png", 0x000044);
    Flat("post_.png", 0x000055);

    // Without the flag nothing is merged.
    EXPECT_EQ(First(Read(Path("door"), false)), 0xFF405060u);
    // "_name" is tried first, whatever the colour image's format.
    EXPECT_EQ(First(Read(Path("door"), true)), 0x80405060u);
    EXPECT_EQ(First(Read(Path("door.png"), true)), 0x80405060u);
    // With an extension the companions keep it: "_sign.jpg" is missing and "sign.jpg_"
    // names no format, so the JPEG stays opaque; without it "_sign" finds the PNG.
    EXPECT_EQ(First(Read(Path("sign.jpg"), true)) >> 24, 0xFFu);
    EXPECT_EQ(First(Read(Path("sign"), true)) >> 24, 0xC0u);
    EXPECT_EQ(First(Read(Path("gate"), true)), 0x33405060u);
    // With both companions, "_name" wins over "name_".
    EXPECT_EQ(First(Read(Path("post"), true)), 0x44405060u);
    // A name ending in "_" is its own alpha image.
    EXPECT_EQ(First(Read(Path("mask_"), true)), 0xF02030F0u);
}

TEST_F(ImageLibReadTest, NameCompanionWithJpeg)
{
    Flat("door.jpg", 0x204060);
    Flat("door_.jpg", 0x0000C8);
    auto image = Read(Path("door"), true);
    ASSERT_NE(image, nullptr);
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::ReadJpeg(Path("door_.jpg").c_str()));
    ASSERT_NE(alpha, nullptr);
    std::unique_ptr<ImageLib::Image> colour(ImageLib::ReadJpeg(Path("door.jpg").c_str()));
    for (int i = 0; i < image->mWidth * image->mHeight; ++i)
        ASSERT_EQ(image->mBits[i], (colour->mBits[i] & 0xFFFFFF) | (alpha->mBits[i] << 24));
}

TEST_F(ImageLibReadTest, AlphaImageAloneTakesTheAlphaOnlyColour)
{
    Flat("_glow.png", 0x000090);
    Flat("halo_.png", 0x000090);
    EXPECT_EQ(ImageLib::GetAlphaOnlyColor(), 0xFFFFFFu);
    // A companion alone is an image to read only when companions are looked for.
    for (const char* name : {"glow", "halo"}) {
        EXPECT_TRUE(ImageLib::ImageFileExists(Path(name).c_str(), true)) << name;
        EXPECT_FALSE(ImageLib::ImageFileExists(Path(name).c_str(), false)) << name;
    }
    EXPECT_FALSE(ImageLib::ImageFileExists(Path("shine").c_str(), true));
    EXPECT_FALSE(ImageLib::ImageFileExists(nullptr, true));
    EXPECT_EQ(First(Read(Path("glow"), true)), 0x90FFFFFFu);
    ImageLib::SetAlphaOnlyColor(0x123456);
    EXPECT_EQ(First(Read(Path("glow"), true)), 0x90123456u);
    ImageLib::SetAlphaOnlyColor(0xFFFFFF);
    // Without the flag the companion is not looked for.
    EXPECT_EQ(Read(Path("glow"), false), nullptr);
}

TEST_F(ImageLibReadTest, AlphaOfAnotherSizeIsIgnored)
{
    Flat("door.png", 0x405060, 6, 4);
    Flat("_door.png", 0x000080, 5, 4);
    EXPECT_EQ(First(Read(Path("door"), true)), 0xFF405060u);
}

TEST_F(ImageLibReadTest, BackslashSeparatesFolders)
{
    fs::create_directory(dir / "images");
    Flat("images/door.png", 0x405060);
    Flat("images/_door.png", 0x000011);
    EXPECT_EQ(First(Read(dir.string() + "\\images\\door", true)), 0x11405060u);
}

TEST_F(ImageLibReadTest, FilesComeFromAMountedArchive)
{
    std::vector<uint8_t> colour = ReadBytes(Flat("c.png", 0x405060));
    std::vector<uint8_t> alpha = ReadBytes(Flat("a.png", 0x000077));
    std::vector<uint8_t> gif = ReadBytes(Flat("g.gif", 0x334455));
    // Larger than the JPEG source manager's buffer, so it is refilled through the archive.
    std::vector<uint8_t> jpeg = ReadBytes(Convert(MakePicture(128, 96, 0), "p.jpg", "-quality 95"));
    ASSERT_GT(jpeg.size(), 2 * 4096u);
    Picture tgaPicture = MakePicture(7, 5, 1);
    std::vector<uint8_t> tga = ReadBytes(Convert(tgaPicture, "t.tga", "-orient TopLeft"));
    fs::path pak = dir / "test.pak";
    WriteBytes(pak, BuildPak({{"ARCHIVED\\DOOR.PNG", colour},
                             {"ARCHIVED\\_DOOR.PNG", alpha},
                             {"ARCHIVED\\SIGN.GIF", gif},
                             {"ARCHIVED\\PHOTO.JPG", jpeg},
                             {"ARCHIVED\\PANEL.TGA", tga}}));

    PakTest::ScopedPakInterface layer;
    ASSERT_TRUE(layer->MountArchive(pak.string()));
    // Archive names are looked up normalised, whatever the slashes and case.
    EXPECT_EQ(First(Read("archived/door", true)), 0x77405060u);
    EXPECT_EQ(First(Read("Archived\\Sign.gif", false)), 0xFF334455u);
    EXPECT_EQ(Read("archived/none", true), nullptr);
    EXPECT_TRUE(ImageLib::ImageFileExists("archived/door", false));
    EXPECT_FALSE(ImageLib::ImageFileExists("archived/none", true));
    ImageLib::MemorySource jpegBytes(jpeg.data(), jpeg.size());
    std::unique_ptr<ImageLib::Image> fromMemory(ImageLib::DecodeJpeg(jpegBytes));
    ASSERT_NE(fromMemory, nullptr);
    Picture expect{fromMemory->mWidth, fromMemory->mHeight,
                   std::vector<uint32_t>(fromMemory->mBits,
                                         fromMemory->mBits + fromMemory->mWidth * fromMemory->mHeight)};
    EXPECT_TRUE(SamePixels(Read("archived/photo", false).get(), expect));
    EXPECT_TRUE(SamePixels(Read("archived/panel.tga", false).get(), tgaPicture));
}

} // namespace
