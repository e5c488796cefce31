// The decoders over bytes in memory, against files ImageMagick writes and the pixels it
// reports for them, plus hand-made broken files.
#include "ImageLibTestUtil.h"

#include <algorithm>

#include "framework/resources/ImageLibCodecs.h"

#include <memory>

using namespace ImageLibTest;
using ImageLib::MemorySource;

namespace {

using Decoder = ImageLib::Image* (*)(ImageLib::ImageSource&);

std::unique_ptr<ImageLib::Image> DecodeBytes(Decoder decode, const std::vector<uint8_t>& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return std::unique_ptr<ImageLib::Image>(decode(source));
}

std::unique_ptr<ImageLib::Image> DecodeFile(Decoder decode, const fs::path& file)
{
    return DecodeBytes(decode, ReadBytes(file));
}

class ImageLibDecodeTest : public TempDirTest
{
};

// --- PNG ---

TEST_F(ImageLibDecodeTest, PngVariantsMatchImageMagick)
{
    struct Case
    {
        const char* name;
        int alphaMode;
        int colours;
        const char* options;
        int depth;
        int tolerance = 0;
    } cases[] = {
        {"rgba.png", 1, 0, "PNG32:", 8},
        {"rgb.png", 0, 0, "PNG24:", 8},
        {"grey.png", 0, 0, "-colorspace Gray -type Grayscale", 8},
        {"grey-alpha.png", 1, 0, "-colorspace Gray -type GrayscaleAlpha", 8},
        {"grey-2bit.png", 0, 0, "-colorspace Gray -type Grayscale -depth 2", 8},
        {"palette.png", 0, 40, "PNG8:", 8},
        {"palette-trns.png", 1, 40, "-channel A -threshold 50% +channel PNG8:", 8},
        {"rgba16.png", 1, 0, "PNG64:", 16},
        {"rgb16.png", 0, 0, "-alpha off PNG48:", 16},
        // Grey computed at 16 bits: scaling to 8 may round either way.
        {"grey16.png", 0, 0, "-colorspace Gray -type Grayscale", 16, 1},
        {"interlaced.png", 1, 0, "-interlace PNG PNG32:", 8},
        {"interlaced16.png", 1, 0, "-interlace PNG PNG64:", 16},
        {"interlaced-palette.png", 0, 20, "-interlace PNG PNG8:", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Odd sizes leave partial blocks in every interlace pass.
        Picture p = MakePicture(19, 13, c.alphaMode, c.colours);
        fs::path file = Convert(p, c.name, c.options, c.depth);
        auto image = DecodeFile(ImageLib::DecodePng, file);
        EXPECT_TRUE(SamePixels(image.get(), Oracle(file, p.w, p.h), c.tolerance));
    }
}

TEST_F(ImageLibDecodeTest, SixteenBitSamplesScaleToEightBits)
{
    // Arbitrary 16-bit samples: libpng's scaling and ImageMagick's may differ by one step.
    Picture p = MakePicture(9, 7, 1);
    fs::path raw = dir / "wide.rgba";
    std::vector<uint8_t> wide;
    uint32_t seed = 7;
    for (size_t i = 0; i < p.px.size() * 4; ++i) {
        seed = seed * 1103515245u + 12345u;
        wide.push_back(static_cast<uint8_t>(seed >> 24));
        wide.push_back(static_cast<uint8_t>(seed >> 16));
    }
    WriteBytes(raw, wide);
    fs::path file = dir / "wide.png";
    ASSERT_TRUE(
        RunTool("convert -size 9x7 -depth 16 rgba:'" + raw.string() + "' PNG64:'" + file.string() + "'"));
    auto image = DecodeFile(ImageLib::DecodePng, file);
    EXPECT_TRUE(SamePixels(image.get(), Oracle(file, 9, 7), 1));
}

TEST_F(ImageLibDecodeTest, SixteenBitSamplesAreScaledNotCut)
{
    // 0x00FF scales to 1 and 0xFF00 to 254; keeping only the high byte would give 0 and 255.
    fs::path raw = dir / "one.rgba";
    WriteBytes(raw, {0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00}); // R G B A, most significant first
    fs::path file = dir / "one.png";
    ASSERT_TRUE(RunTool("convert -size 1x1 -depth 16 -endian MSB rgba:'" + raw.string() + "' PNG64:'" +
                        file.string() + "'"));
    auto image = DecodeFile(ImageLib::DecodePng, file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFE01FE01u);
}

TEST_F(ImageLibDecodeTest, TruncatedOrCorruptPngGivesNoImage)
{
    Picture p = MakePicture(16, 12, 1);
    std::vector<uint8_t> good = ReadBytes(Convert(p, "t.png", "PNG32:"));
    ASSERT_NE(DecodeBytes(ImageLib::DecodePng, good), nullptr);
    // Everything up to and including the image data is needed.
    for (size_t cut = 0; cut + 12 < good.size(); ++cut)
        EXPECT_EQ(DecodeBytes(ImageLib::DecodePng, std::vector<uint8_t>(good.begin(), good.begin() + cut)),
                  nullptr)
            << "cut at " << cut;
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x55; // inside the compressed data: CRC or inflate error
    EXPECT_EQ(DecodeBytes(ImageLib::DecodePng, flipped), nullptr);
}

TEST_F(ImageLibDecodeTest, PngSideChunksAreSkippedWhateverTheyClaim)
{
    Picture p = MakePicture(6, 5, 1);
    std::vector<uint8_t> plain = ReadBytes(Convert(p, "plain.png", "PNG32:"));
    std::vector<uint8_t> noted =
        ReadBytes(Convert(p, "noted.png", "-set comment 'a note of some length' PNG32:"));
    auto a = DecodeBytes(ImageLib::DecodePng, plain), b = DecodeBytes(ImageLib::DecodePng, noted);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(a->mBits, a->mBits + 30), std::vector<uint32_t>(b->mBits, b->mBits + 30));
    // The signature and header chunk, then the comment's chunk header with its length patched to
    // 1.5 GB, and the file ends: no image, and nothing of that size is allocated on the way (the
    // chunk is never read).
    const std::string tag = "tEXt";
    auto at = std::search(noted.begin(), noted.end(), tag.begin(), tag.end());
    ASSERT_NE(at, noted.end());
    const size_t type = static_cast<size_t>(at - noted.begin());
    std::vector<uint8_t> hostile(noted.begin(), noted.begin() + 33); // signature and IHDR
    hostile.insert(hostile.end(), noted.begin() + static_cast<std::ptrdiff_t>(type - 4),
                   noted.begin() + static_cast<std::ptrdiff_t>(type + 4));
    for (int i = 0; i < 4; ++i)
        hostile[33 + i] = static_cast<uint8_t>(0x60000000u >> (24 - 8 * i));
    EXPECT_EQ(DecodeBytes(ImageLib::DecodePng, hostile), nullptr);
}

TEST_F(ImageLibDecodeTest, HugePngIsRefusedBeforeDecoding)
{
    // A header claiming 20000 x 20000 pixels.
    Picture p = MakePicture(4, 4, 0);
    std::vector<uint8_t> bytes = ReadBytes(Convert(p, "small.png", "PNG24:"));
    // IHDR width and height follow the 8-byte signature and the chunk's length and type.
    for (int at : {16, 20}) {
        bytes[at] = 0;
        bytes[at + 1] = 0;
        bytes[at + 2] = 0x4E;
        bytes[at + 3] = 0x20;
    }
    EXPECT_EQ(DecodeBytes(ImageLib::DecodePng, bytes), nullptr);
}

// --- JPEG ---

TEST_F(ImageLibDecodeTest, JpegMatchesImageMagickClosely)
{
    struct Case
    {
        const char* name;
        const char* options;
        bool grey;
    } cases[] = {
        {"colour.jpg", "-quality 90", false},
        {"subsampled.jpg", "-quality 75 -sampling-factor 2x2", false},
        {"progressive.jpg", "-quality 85 -interlace JPEG", false},
        {"grey.jpg", "-colorspace Gray -quality 90", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = MakePicture(37, 21, 0);
        fs::path file = Convert(p, c.name, c.options);
        auto image = DecodeFile(ImageLib::DecodeJpeg, file);
        ASSERT_NE(image, nullptr);
        Picture oracle = Oracle(file, p.w, p.h);
        EXPECT_TRUE(SamePixels(image.get(), oracle, 2));
        if (c.grey)
            for (size_t i = 0; i < oracle.px.size(); ++i) {
                uint32_t v = image->mBits[i];
                ASSERT_EQ(v >> 24, 0xFFu);
                ASSERT_EQ((v >> 16) & 255, v & 255);
                ASSERT_EQ((v >> 8) & 255, v & 255);
            }
    }
}

TEST_F(ImageLibDecodeTest, TruncatedOrCorruptJpegGivesNoImage)
{
    Picture p = MakePicture(32, 24, 0);
    std::vector<uint8_t> good = ReadBytes(Convert(p, "t.jpg", "-quality 80"));
    ASSERT_NE(DecodeBytes(ImageLib::DecodeJpeg, good), nullptr);
    EXPECT_EQ(DecodeBytes(ImageLib::DecodeJpeg, {}), nullptr);
    // Cutting anywhere before the end-of-image marker loses picture data.
    for (size_t cut = 0; cut + 2 < good.size(); cut += 5)
        EXPECT_EQ(DecodeBytes(ImageLib::DecodeJpeg, std::vector<uint8_t>(good.begin(), good.begin() + cut)),
                  nullptr)
            << "cut at " << cut;
    std::vector<uint8_t> notJpeg(good.size(), 0x20);
    EXPECT_EQ(DecodeBytes(ImageLib::DecodeJpeg, notJpeg), nullptr);
}

TEST_F(ImageLibDecodeTest, JpegCutShortGivesNoImageEvenWithAnEndMarker)
{
    Picture p = MakePicture(48, 32, 0);
    std::vector<uint8_t> good = ReadBytes(Convert(p, "t.jpg", "-quality 80"));
    ASSERT_GE(good.size(), 4u);
    ASSERT_EQ(good[good.size() - 2], 0xFF);
    ASSERT_EQ(good[good.size() - 1], 0xD9);
    // The scan data start after the start-of-scan segment (FF DA and its length).
    size_t sos = 0;
    for (size_t i = 2; i + 3 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) {
            sos = i + 2 + (size_t(good[i + 2]) << 8 | good[i + 3]);
            break;
        }
    ASSERT_GT(sos, 0u);
    testing::internal::CaptureStderr();
    // Each cut keeps the headers, loses part of the picture data and ends with a real end marker.
    for (size_t cut = sos + 1; cut + 2 < good.size(); cut += 7) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        if (bytes.back() == 0xFF)
            bytes.pop_back();
        bytes.push_back(0xFF);
        bytes.push_back(0xD9);
        EXPECT_EQ(DecodeBytes(ImageLib::DecodeJpeg, bytes), nullptr) << "cut at " << cut;
    }
    // Without the end marker, and a file that is not a JPEG at all.
    EXPECT_EQ(DecodeBytes(ImageLib::DecodeJpeg, std::vector<uint8_t>(good.begin(), good.end() - 40)),
              nullptr);
    EXPECT_EQ(DecodeBytes(ImageLib::DecodeJpeg, std::vector<uint8_t>(64, 0x20)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ImageLibDecodeTest, JpegWithStrayBytesBeforeAMarkerStillDecodes)
{
    Picture p = MakePicture(24, 16, 0);
    std::vector<uint8_t> good = ReadBytes(Convert(p, "s.jpg", "-quality 85"));
    auto clean = DecodeBytes(ImageLib::DecodeJpeg, good);
    ASSERT_NE(clean, nullptr);
    // Two bytes of junk right before the end marker: libjpeg warns about extraneous data and
    // the picture is whole.
    std::vector<uint8_t> stray(good.begin(), good.end() - 2);
    for (uint8_t b : {0x12, 0x34, 0xFF, 0xD9})
        stray.push_back(b);
    testing::internal::CaptureStderr();
    auto image = DecodeBytes(ImageLib::DecodeJpeg, stray);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(image->mBits, image->mBits + 24 * 16),
              std::vector<uint32_t>(clean->mBits, clean->mBits + 24 * 16));
}

TEST_F(ImageLibDecodeTest, CmykJpegIsRefused)
{
    Picture p = MakePicture(8, 8, 0);
    fs::path file = Convert(p, "cmyk.jpg", "-colorspace CMYK");
    EXPECT_EQ(DecodeFile(ImageLib::DecodeJpeg, file), nullptr);
}

// --- TGA ---

std::vector<uint8_t> TgaHeader(int w, int h, int depth, int descriptor)
{
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = static_cast<uint8_t>(w);
    b[13] = static_cast<uint8_t>(w >> 8);
    b[14] = static_cast<uint8_t>(h);
    b[15] = static_cast<uint8_t>(h >> 8);
    b[16] = static_cast<uint8_t>(depth);
    b[17] = static_cast<uint8_t>(descriptor);
    return b;
}

TEST_F(ImageLibDecodeTest, TgaFromImageMagickDecodesExactly)
{
    Picture p = MakePicture(23, 11, 1);
    fs::path file = Convert(p, "pic.tga", "-orient TopLeft");
    auto image = DecodeFile(ImageLib::DecodeTga, file);
    EXPECT_TRUE(SamePixels(image.get(), p));
    EXPECT_TRUE(SamePixels(image.get(), Oracle(file, p.w, p.h)));
}

TEST_F(ImageLibDecodeTest, TgaOtherLayoutsAndShortFilesAreRefused)
{
    std::vector<uint8_t> pixels(3 * 2 * 4, 0x7F);
    auto with = [&](std::vector<uint8_t> header, size_t pixelBytes) {
        header.insert(header.end(), pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(pixelBytes));
        return header;
    };
    EXPECT_NE(DecodeBytes(ImageLib::DecodeTga, with(TgaHeader(3, 2, 32, 0x28), 24)), nullptr);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"bottom-left origin", with(TgaHeader(3, 2, 32, 0x08), 24)},
        {"24 bits per pixel", with(TgaHeader(3, 2, 24, 0x20), 24)},
        {"short header", std::vector<uint8_t>(17, 0)},
        {"pixels cut short", with(TgaHeader(3, 2, 32, 0x28), 23)},
        {"zero width", with(TgaHeader(0, 2, 32, 0x28), 0)},
        {"65535 square, no data", TgaHeader(65535, 65535, 32, 0x28)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeBytes(ImageLib::DecodeTga, c.bytes), nullptr) << c.what;
}

// --- GIF ---

TEST_F(ImageLibDecodeTest, GifFromImageMagickDecodesExactly)
{
    struct Case
    {
        const char* name;
        int w, h;
        int alphaMode;
        const char* options;
    } cases[] = {
        {"plain.gif", 21, 14, 0, ""},
        {"interlaced.gif", 21, 19, 0, "-interlace GIF"},
        {"transparent.gif", 18, 12, 1, "-channel A -threshold 50% +channel"},
        {"interlaced-transparent.gif", 9, 23, 1, "-channel A -threshold 50% +channel -interlace GIF"},
        // Enough data for the code table to fill up and be cleared.
        {"large.gif", 160, 120, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = MakePicture(c.w, c.h, c.alphaMode, 200);
        fs::path file = Convert(p, c.name, c.options);
        Picture oracle = Oracle(file, p.w, p.h);
        // A transparent index decodes to transparent black.
        for (uint32_t& px : oracle.px)
            if ((px >> 24) == 0)
                px = 0;
        auto image = DecodeFile(ImageLib::DecodeGif, file);
        EXPECT_TRUE(SamePixels(image.get(), oracle));
    }
}

// Builds a GIF with one image; the LZW data is given as (code, bit width) pairs.
struct GifBuilder
{
    int w = 4, h = 4;
    int minCodeSize = 2;
    bool interlaced = false;
    int transparent = -1;
    std::vector<std::pair<int, int>> codes;
    bool terminate = true;
    std::vector<uint8_t> beforeImage; // bytes between the extensions and the image descriptor

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0};
        // Global table of 4 colours: index i is 0x10*i in every channel.
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                b.push_back(static_cast<uint8_t>(0x10 * (i + 1)));
        b.insert(b.end(), {'!', 0xFE, 3, 'h', 'i', '!', 0});
        if (transparent >= 0)
            b.insert(b.end(), {'!', 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(transparent), 0});
        b.insert(b.end(), beforeImage.begin(), beforeImage.end());
        b.insert(b.end(), {',', 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                           static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
                           static_cast<uint8_t>(interlaced ? 0x40 : 0)});
        b.push_back(static_cast<uint8_t>(minCodeSize));
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int n = 0;
        for (auto [code, width] : codes) {
            acc |= static_cast<uint32_t>(code) << n;
            n += width;
            while (n >= 8) {
                data.push_back(static_cast<uint8_t>(acc));
                acc >>= 8;
                n -= 8;
            }
        }
        if (n > 0)
            data.push_back(static_cast<uint8_t>(acc));
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t len = std::min<size_t>(255, data.size() - i);
            b.push_back(static_cast<uint8_t>(len));
            b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                     data.begin() + static_cast<std::ptrdiff_t>(i + len));
        }
        if (terminate)
            b.insert(b.end(), {0, ';'});
        return b;
    }
};

constexpr uint32_t Pal(int i)
{
    return 0xFF000000u | 0x010101u * static_cast<uint32_t>(0x10 * (i + 1));
}

// Indices of each row of a decoded picture, or -1 for transparent black, -2 for anything else.
std::vector<int> Indices(const ImageLib::Image* image)
{
    std::vector<int> out;
    for (int i = 0; i < image->mWidth * image->mHeight; ++i) {
        uint32_t v = image->mBits[i];
        int k = v == 0 ? -1 : -2;
        for (int j = 0; j < 4; ++j)
            if (v == Pal(j))
                k = j;
        out.push_back(k);
    }
    return out;
}

TEST_F(ImageLibDecodeTest, GifLzwCornerCases)
{
    // Codes for min code size 2: clear 4, end 5, first free 6.
    struct Case
    {
        const char* what;
        GifBuilder gif;
        std::vector<int> expect; // null result when empty
    };
    GifBuilder base;
    base.w = 4;
    base.h = 2;
    Case cases[] = {
        {"literal codes and a table entry", base, {}},
        {"transparent index", base, {}},
        {"KwKwK code", base, {}},
        {"code beyond the next free one stops", base, {}},
        {"first code after clear must be a literal", base, {}},
        {"data longer than the picture", base, {}},
        {"data ends early", base, {}},
        {"file ends inside the data", base, {}},
        {"minimum code size too large", base, {}},
        {"zero height", base, {}},
        {"stray bytes before the image are skipped", base, {}},
    };
    cases[0].gif.codes = {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {3, 4}, {8, 4}, {5, 4}}; // 6 = "1 2", 8 = "1 2 3"
    cases[0].expect = {1, 2, 1, 2, 3, 1, 2, 3};
    cases[1].gif.transparent = 2;
    cases[1].gif.codes = {{4, 3}, {1, 3}, {2, 3}, {0, 3}, {2, 4}, {1, 4}, {1, 4}, {2, 4}, {2, 4}};
    cases[1].expect = {1, -1, 0, -1, 1, 1, -1, -1};
    // After "3", code 6 (the next free one) means "3 3"; then 7 = "3 3 3".
    cases[2].gif.codes = {{4, 3}, {3, 3}, {6, 3}, {7, 3}, {5, 4}};
    cases[2].expect = {3, 3, 3, 3, 3, 3, -1, -1};
    cases[3].gif.codes = {{4, 3}, {1, 3}, {7, 3}, {2, 3}};
    cases[3].expect = {1, -1, -1, -1, -1, -1, -1, -1};
    cases[4].gif.codes = {{4, 3}, {6, 3}, {1, 3}};
    cases[4].expect = {-1, -1, -1, -1, -1, -1, -1, -1};
    // 1 + 2 + 3 + 4 zeros for 8 pixels, then more codes.
    cases[5].gif.codes = {{4, 3}, {0, 3}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 4}, {11, 4}};
    cases[5].expect = {0, 0, 0, 0, 0, 0, 0, 0};
    // Exactly 16 bits of codes, then the count-0 sub-block.
    cases[6].gif.codes = {{4, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 4}};
    cases[6].expect = {2, 2, 2, 2, -1, -1, -1, -1};
    cases[7].gif.codes = cases[6].gif.codes;
    cases[7].gif.terminate = false;
    cases[8].gif.minCodeSize = 9;
    cases[8].gif.codes = {{512, 10}};
    cases[9].gif.h = 0;
    cases[9].gif.codes = {{4, 3}, {5, 3}};
    cases[10].gif.beforeImage = {0x00, 'x', 0xF9, 0x21 + 1};
    cases[10].gif.codes = cases[0].gif.codes;
    cases[10].expect = cases[0].expect;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.gif.Build();
        if (std::string(c.what) == "file ends inside the data")
            bytes.resize(bytes.size() - 1);
        auto image = DecodeBytes(ImageLib::DecodeGif, bytes);
        if (c.expect.empty()) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Indices(image.get()), c.expect);
    }
}

TEST_F(ImageLibDecodeTest, GifLongestChainsAndAFullTable)
{
    // Every code repeats the previous string plus one byte, so entry k holds k - 4 zeros and
    // the last entry (4095) the longest string the table can hold. Once the table is full its
    // codes still decode: the longest string comes out once more, then a literal.
    GifBuilder gif;
    gif.w = 4096;
    gif.h = 2048;
    gif.codes = {{4, 3}, {0, 3}};
    int size = 3;
    for (int next = 6; next < 4096; ++next) {
        gif.codes.push_back({next, size});
        if (((next + 1) & ((1 << size) - 1)) == 0 && next + 1 < 4096)
            ++size;
    }
    gif.codes.push_back({4095, 12});
    gif.codes.push_back({0, 12});
    auto image = DecodeBytes(ImageLib::DecodeGif, gif.Build());
    ASSERT_NE(image, nullptr);
    size_t written = 4091u * 4092u / 2 + 4091u + 1u;
    size_t total = static_cast<size_t>(gif.w) * gif.h;
    for (size_t i = 0; i < total; ++i)
        ASSERT_EQ(image->mBits[i], i < written ? Pal(0) : 0u) << i;
}

// Codes as an encoder sends them: the width follows the table the decoder builds.
struct LzwEncoderCodes
{
    int minCodeSize = 2;
    int next = 0;
    int size = 0;
    bool afterClear = true;
    std::vector<std::pair<int, int>> codes;

    void Clear()
    {
        codes.push_back({1 << minCodeSize, size ? size : minCodeSize + 1});
        next = (1 << minCodeSize) + 2;
        size = minCodeSize + 1;
        afterClear = true;
    }
    // A literal or table code; every code but the first after a clear adds an entry while
    // the table has room.
    void Code(int code)
    {
        codes.push_back({code, size});
        if (afterClear) {
            afterClear = false;
            return;
        }
        if (next == 4096)
            return;
        ++next;
        if ((next & ((1 << size) - 1)) == 0 && next < 4096)
            ++size;
    }
    void End() { codes.push_back({(1 << minCodeSize) + 1, size}); }
};

TEST_F(ImageLibDecodeTest, GifFullTableKeepsDecodingUntilTheDeferredClear)
{
    // 4091 literals fill the table: entry 5 + i holds literals i - 1 and i.
    LzwEncoderCodes lzw;
    lzw.Clear();
    std::vector<int> expect;
    for (int i = 0; i <= 4090; ++i) {
        lzw.Code(i % 4);
        expect.push_back(i % 4);
    }
    ASSERT_EQ(lzw.next, 4096);
    ASSERT_EQ(lzw.size, 12);
    // The encoder defers its clear code: full-table codes at 12 bits, old entries and a literal.
    lzw.Code(4095);
    lzw.Code(6);
    lzw.Code(2);
    expect.insert(expect.end(), {4089 % 4, 4090 % 4, 0, 1, 2});
    // The clear code (still 12 bits wide) starts a fresh table of 3-bit codes: entry 6 is now
    // "3 2", no longer "0 1".
    lzw.Clear();
    lzw.Code(3);
    lzw.Code(2);
    lzw.Code(6);
    lzw.End();
    expect.insert(expect.end(), {3, 2, 3, 2});
    ASSERT_EQ(expect.size(), 4100u);

    GifBuilder gif;
    gif.w = 41;
    gif.h = 100;
    gif.codes = lzw.codes;
    auto image = DecodeBytes(ImageLib::DecodeGif, gif.Build());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Indices(image.get()), expect);
}

TEST_F(ImageLibDecodeTest, GifInterlacedRowOrder)
{
    // One pixel per row: the n-th code lands in the n-th row of the pass order.
    GifBuilder gif;
    gif.w = 1;
    gif.h = 11;
    gif.interlaced = true;
    gif.codes.push_back({4, 3});
    // Clear before every literal keeps the code width at 3 bits.
    int order[] = {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9};
    for (int n = 0; n < 11; ++n) {
        gif.codes.push_back({n % 4, 3});
        gif.codes.push_back({4, 3});
    }
    auto image = DecodeBytes(ImageLib::DecodeGif, gif.Build());
    ASSERT_NE(image, nullptr);
    std::vector<int> rows = Indices(image.get());
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ(rows[order[n]], n % 4) << "code " << n << " row " << order[n];
}

TEST_F(ImageLibDecodeTest, GifReadsTheFirstImageOnly)
{
    Picture first = MakePicture(10, 8, 0, 12);
    Picture second = MakePicture(10, 8, 0, 30);
    for (uint32_t& c : second.px)
        c ^= 0x00FFFFFF;
    fs::path a = dir / "a.rgba", b = dir / "b.rgba", file = dir / "anim.gif";
    WriteBytes(a, ToRgba(first));
    WriteBytes(b, ToRgba(second));
    // Each frame gets its own colour table; the file starts with a looping extension.
    ASSERT_TRUE(RunTool("convert -size 10x8 -depth 8 -loop 0 rgba:'" + a.string() + "' rgba:'" + b.string() +
                        "' -set comment frames '" + file.string() + "'"));
    auto image = DecodeFile(ImageLib::DecodeGif, file);
    EXPECT_TRUE(SamePixels(image.get(), first));
}

TEST_F(ImageLibDecodeTest, GifHeadersAndTruncation)
{
    Picture p = MakePicture(12, 9, 0, 16);
    std::vector<uint8_t> good = ReadBytes(Convert(p, "t.gif", ""));
    ASSERT_NE(DecodeBytes(ImageLib::DecodeGif, good), nullptr);
    std::vector<uint8_t> bad = good;
    bad[4] = '8';
    EXPECT_EQ(DecodeBytes(ImageLib::DecodeGif, bad), nullptr);
    // No image before the trailer.
    std::vector<uint8_t> empty = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    EXPECT_EQ(DecodeBytes(ImageLib::DecodeGif, empty), nullptr);
    // A cut before the last data byte loses pixels: no image.
    for (size_t cut = 0; cut + 3 < good.size(); ++cut)
        EXPECT_EQ(DecodeBytes(ImageLib::DecodeGif, std::vector<uint8_t>(good.begin(), good.begin() + cut)),
                  nullptr)
            << "cut at " << cut;
}

} // namespace
