// SavePng and SaveJpeg: files read back by our decoders and by ImageMagick.
#include "ImageLibTestUtil.h"

#include "framework/resources/ImageLibCodecs.h"

#include <algorithm>
#include <iterator>
#include <memory>

using namespace ImageLibTest;

namespace {

// Adds nothing to TempDirTest; the tests write their files under its dir.
class ImageLibWriteTest : public TempDirTest
{
};

// The copy into mBits is unchecked, so p.px must not hold more values than the buffer Image(p.w,
// p.h) provides.
std::unique_ptr<ImageLib::Image> ToImage(const Picture& p)
{
    auto image = std::make_unique<ImageLib::Image>(p.w, p.h);
    std::copy(p.px.begin(), p.px.end(), image->mBits);
    return image;
}

// The whole file is read into memory first, and bytes outlives source because decoding finishes
// before returning. The returned raw pointer is owned by the unique_ptr, and a null result stays
// null.
std::unique_ptr<ImageLib::Image> Decode(ImageLib::Image* (*decode)(ImageLib::ImageSource&), const fs::path& file)
{
    std::vector<uint8_t> bytes = ReadBytes(file);
    ImageLib::MemorySource source(bytes.data(), bytes.size());
    return std::unique_ptr<ImageLib::Image>(decode(source));
}

TEST_F(ImageLibWriteTest, PngRoundTripsExactlyWithColourUnderZeroAlpha)
{
    Picture p = MakePicture(27, 14, 1);
    // Fully transparent pixels carry colour that must survive.
    size_t hidden = 0;
    // A pixel is hidden when its alpha byte is 0 but its RGB is not: 0x00123456 counts, while
    // 0x00000000 and 0xFF123456 do not.
    for (uint32_t c : p.px)
        if ((c >> 24) == 0 && (c & 0xFFFFFF) != 0)
            ++hidden;
    // If there were too few hidden pixels, the exact round trip below would prove little, so the
    // test stops here.
    ASSERT_GT(hidden, 10u);
    auto image = ToImage(p);
    fs::path file = dir / "shot.png";
    ASSERT_TRUE(ImageLib::SavePng(image.get(), file.c_str()));
    // Both directions are checked: our decoder against the source picture, and the in-memory image
    // against Oracle's reading of the file.
    EXPECT_TRUE(SamePixels(Decode(ImageLib::DecodePng, file).get(), p));
    EXPECT_TRUE(SamePixels(image.get(), Oracle(file, p.w, p.h)));
    // 8-bit RGBA, as ImageMagick reports it.
    EXPECT_EQ(ToolOutput("identify -format '%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]' '" +
                         file.string() + "'"),
              "8 6");
    // Significant bits: 8 for each of red, green, blue and alpha.
    std::vector<uint8_t> bytes = ReadBytes(file);
    // The bytes are the sBIT chunk's big-endian length 4, its type, then one 8 per channel.
    const uint8_t sbit[] = {0, 0, 0, 4, 's', 'B', 'I', 'T', 8, 8, 8, 8};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(sbit), std::end(sbit)), bytes.end());
}

// The fast writer (level 1, the Sub filter) loses nothing either; opaque pictures go out as RGB.
TEST_F(ImageLibWriteTest, FastPngsRoundTripExactly)
{
    Picture p = MakePicture(61, 23, 3);
    Picture opaque = p;
    // Forcing every alpha byte to 0xFF makes the whole picture opaque.
    for (uint32_t& c : opaque.px)
        c |= 0xFF000000u;
    const struct
    {
        bool opaque;
        const char* colourType; // as ImageMagick reports IHDR's colour type
    } cases[] = {{false, "6"}, {true, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opaque ? "opaque" : "with alpha");
        const Picture& want = c.opaque ? opaque : p;
        auto image = ToImage(want);
        fs::path file = dir / (c.opaque ? "fast_rgb.png" : "fast_rgba.png");
        ASSERT_TRUE(ImageLib::SavePng(image.get(), file.c_str(), ImageLib::PngWrite{true, c.opaque}));
        EXPECT_TRUE(SamePixels(Decode(ImageLib::DecodePng, file).get(), want));
        EXPECT_TRUE(SamePixels(image.get(), Oracle(file, want.w, want.h)));
        EXPECT_EQ(ToolOutput("identify -format '%[png:IHDR.color-type-orig]' '" + file.string() + "'"), c.colourType);
    }
}

TEST_F(ImageLibWriteTest, JpegAtQuality80IsCloseAndOpaque)
{
    // Smooth content: JPEG's loss stays small.
    Picture p{40, 24, {}};
    // Each channel stays within a byte, so no shift spills into its neighbour: red tops out at
    // 39*6=234, green at 23*10=230, and blue runs from 128-23=105 to 128+39=167.
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            p.px.push_back(0x20000000u | static_cast<uint32_t>(x * 6) << 16 |
                           static_cast<uint32_t>(y * 10) << 8 | static_cast<uint32_t>(128 + x - y));
    auto image = ToImage(p);
    fs::path file = dir / "shot.jpg";
    ASSERT_TRUE(ImageLib::SaveJpeg(image.get(), file.c_str()));
    auto back = Decode(ImageLib::DecodeJpeg, file);
    ASSERT_NE(back, nullptr);
    // JPEG stores no alpha, so the decoded pixels are compared with a fully opaque copy of p.
    Picture opaque = p;
    for (uint32_t& c : opaque.px)
        c |= 0xFF000000u;
    EXPECT_TRUE(SamePixels(back.get(), opaque, 12));
    // SaveJpeg is called with no quality argument, yet the file reports quality 80.
    EXPECT_EQ(ToolOutput("identify -format %Q '" + file.string() + "'"), "80");
}

TEST_F(ImageLibWriteTest, UnwritablePathsGiveFalse)
{
    auto image = ToImage(MakePicture(4, 4, 0));
    fs::path missing = dir / "no-such-folder" / "shot.png";
    EXPECT_FALSE(ImageLib::SavePng(image.get(), missing.c_str()));
    EXPECT_FALSE(ImageLib::SaveJpeg(image.get(), (dir / "no-such-folder" / "shot.jpg").c_str()));
    // A failed save leaves no directory behind.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    // A default-constructed Image, which has no size, is refused just like a null image.
    ImageLib::Image empty;
    EXPECT_FALSE(ImageLib::SavePng(&empty, (dir / "empty.png").c_str()));
    EXPECT_FALSE(ImageLib::SaveJpeg(nullptr, (dir / "null.jpg").c_str()));
}

} // namespace
