// Texture sets over the device stand-in: piece planning within the device's limits, the format
// each kind of image gets, uploads with repeated edges only when the pixels change, read-back of
// every format, and multi-piece images drawn 1:1 and scaled without seams.
#include "tests/framework/graphics/D3DTestSupport.h"

#include <algorithm>

#include "framework/graphics/ImageTextureSet.h"
#include "framework/images/MemoryImage.h"

using namespace Pavo;
using namespace D3DTest;

namespace {

// Device limits for one test, put back afterwards.
struct Limits
{
    // This copy is made before the constructor body runs, so the destructor puts back the whole
    // renderer state and not just the four limits set here.
    D3DRendererState saved = D3DState();
    Limits(int32_t minSide, int32_t maxW, int32_t maxH, int32_t aspect)
    {
        D3DRendererState& s = D3DState();
        s.mMinTextureWidth = s.mMinTextureHeight = minSide;
        s.mMaxTextureWidth = maxW;
        s.mMaxTextureHeight = maxH;
        s.mMaxTextureAspectRatio = aspect;
    }
    ~Limits() { D3DState() = saved; }
};

std::unique_ptr<MemoryImage> MakeImage(int w, int h, uint32_t (*pixel)(int x, int y))
{
    // A row-major ARGB buffer with one uint32_t per pixel, filled from the pixel function.
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = pixel(x, y);
    auto img = std::make_unique<MemoryImage>();
    img->SetPixels(px.data(), w, h, true);
    return img;
}

uint32_t Opaque(int x, int y)
{
    // Fully opaque, with channels that change from pixel to pixel and wrap at 256.
    return 0xFF000000u | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
}

uint32_t Translucent(int x, int y)
{
    // Alpha runs from 0x10 to 0xEF, so it is never fully transparent or fully opaque; the colour
    // is the same as Opaque's.
    return uint32_t(0x10 + (x + y) % 0xE0) << 24 | (Opaque(x, y) & 0xFFFFFF);
}

uint32_t FewColours(int x, int y)
{
    static const uint32_t colours[4] = {0xFF102030, 0x80FF0000, 0x00000000, 0xC000FF80};
    // Only four colours, one fully transparent and two partly transparent, so ConvertToPalette has
    // few entries to hold.
    return colours[(x / 3 + y) % 4];
}

uint32_t Ramp(int x, int y)
{
    // Red climbs from 0 at x 0 to 255 at x 1499, and green from 0 to 255 over y 0..299, so a seam
    // shows as a jump between neighbouring pixels.
    return 0xFF000000u | uint32_t(x * 255 / 1499) << 16 | uint32_t(y * 255 / 299) << 8 | 0x80;
}

} // namespace

TEST(TextureSet, PieceSizesFitTheDevice)
{
    struct Case
    {
        int32_t maxW, maxH, aspect, w, h;
        uint32_t hints;
        int32_t wantW, wantH;
    } cases[] = {
        {1024, 1024, 65536, 100, 100, 0, 128, 128},
        {1024, 1024, 8, 1500, 300, 0, 1024, 512},
        {1024, 1024, 1, 256, 16, 0, 256, 256},
        {1024, 1024, 65536, 1, 0, 0, 1, 1},
        {1024, 1024, 65536, 700, 900, TEXHINT_SMALL_PIECES, 64, 64},
        // The short side cannot reach the aspect limit: the long side gives way (more pieces).
        {1024, 128, 2, 1024, 16, 0, 256, 128},
        {128, 1024, 2, 16, 1024, 0, 128, 256},
    };
    for (const Case& c : cases) {
        Limits limits(1, c.maxW, c.maxH, c.aspect);
        int32_t w = c.w, h = c.h;
        // The sizes are rewritten in place: 100 x 100 rounds up to 128; 1500 x 300 is held to 1024
        // wide and its 300 rounds up to 512, within aspect 8; aspect 1 makes 256 x 16 square; and
        // 1 x 0 becomes 1 x 1.
        ChooseTexturePieceSize(w, h, c.hints);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

TEST(TextureSet, PiecesCoverTheImage)
{
    Limits limits(1, 1024, 1024, 8);
    auto small = MakeImage(100, 100, Opaque), wide = MakeImage(1500, 300, Opaque);
    ImageTextureSet a(nullptr), b(nullptr);
    a.CreatePieces(*small);
    EXPECT_EQ(a.mColumns, 1);
    EXPECT_EQ(a.mRows, 1);
    EXPECT_EQ(a.mPieces[0].mTextureWidth, 128);
    // Coverage is image size over piece size, here 100/128 = 0.78125.
    EXPECT_FLOAT_EQ(a.mCoverageX, 0.78125f);
    b.CreatePieces(*wide);
    // 1500 columns need ceil(1500/1024) = 2 pieces across, while 300 rows fit in a single piece
    // 512 high.
    EXPECT_EQ(b.mColumns, 2);
    EXPECT_EQ(b.mRows, 1);
    EXPECT_EQ(b.mPieceWidth, 1024);
    EXPECT_EQ(b.mPieceHeight, 512);
    EXPECT_EQ(b.Piece(0, 0).mTextureWidth, 1024);
    EXPECT_EQ(b.Piece(0, 0).mTextureHeight, 512);
    EXPECT_EQ(b.Piece(1, 0).mTextureWidth, 512) << "the corner piece for the 476 columns left";
    EXPECT_EQ(b.Piece(1, 0).mTextureHeight, 512);
    // Coverage is 1500/1024 = 1.46484375 across and 300/512 = 0.5859375 down.
    EXPECT_FLOAT_EQ(b.mCoverageX, 1.46484375f);
    EXPECT_FLOAT_EQ(b.mCoverageY, 0.5859375f);
}

TEST(TextureSet, FormatFollowsTheImageAndTheDevice)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    struct Case
    {
        const char* what;
        uint32_t (*pixel)(int, int);
        uint32_t hints;
        bool palettise;
        uint32_t removeFormats;
        int32_t format;
        int32_t bytes;
    } cases[] = {
        {"opaque", Opaque, 0, false, 0, TEXFMT_R5G6B5, 128 * 128 * 2},
        {"opaque, 5-6-5 forbidden", Opaque, TEXHINT_NO_565, false, 0, TEXFMT_A8R8G8B8, 128 * 128 * 4},
        {"translucent", Translucent, 0, false, 0, TEXFMT_A8R8G8B8, 128 * 128 * 4},
        {"translucent, 16-bit hint", Translucent, TEXHINT_16BIT_ALPHA, false, 0, TEXFMT_A4R4G4B4, 128 * 128 * 2},
        {"translucent, no 8888", Translucent, 0, false, TEXFMT_A8R8G8B8, TEXFMT_A4R4G4B4, 128 * 128 * 2},
        {"palettised", FewColours, 0, true, 0, TEXFMT_PALETTE8, 128 * 128 + 1024},
        {"palettised, no palette textures", FewColours, 0, true, TEXFMT_PALETTE8, TEXFMT_A8R8G8B8, 128 * 128 * 4},
    };
    // Each case removes formats from the device's supported set; the full set is put back after
    // the loop.
    const uint32_t all = D3DState().mTextureFormats;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3DState().mTextureFormats = all & ~c.removeFormats;
        auto img = MakeImage(100, 100, c.pixel);
        img->mTextureHints = c.hints;
        if (c.palettise) {
            ASSERT_TRUE(img->ConvertToPalette());
        }
        ASSERT_TRUE(t.R().GetImageTextureSet(img.get()));
        EXPECT_EQ(img->mTextureSet->mFormat, c.format);
        // Byte counts are 128 x 128 texels times the bytes per texel; the palettised texture takes
        // one byte per texel plus 1024 more.
        EXPECT_EQ(img->mTextureSet->mTextureBytes, c.bytes);
        // Drawn 1:1, the picture shows as its format keeps it.
        t.R().FillRectangle(Rect(0, 0, 100, 100), Color(0, 0, 0), 0);
        t.R().DrawImageAt(img.get(), 0, 0, Rect(0, 0, 100, 100), Color::White, 0, false);
        const auto px = t.Pixels();
        const uint32_t* src = img->GetPixels();
        // Lossier formats get a wider tolerance, since 4444 keeps 4 bits per channel and 565 keeps
        // five or six.
        const int tolerance = c.format == TEXFMT_A4R4G4B4 ? 34 : (c.format == TEXFMT_R5G6B5 ? 8 : 1);
        int wrong = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const uint32_t s = src[size_t(y) * 100 + x], a = s >> 24;
                uint32_t want = 0;
                for (int sh = 0; sh < 24; sh += 8)
                    want |= (((s >> sh) & 0xFF) * a / 255) << sh;
                // Screen rows are 1024 pixels apart in the read-back buffer.
                wrong += ChannelDistance(px[size_t(y) * 1024 + x], want) > tolerance;
            }
        EXPECT_EQ(wrong, 0);
    }
    D3DState().mTextureFormats = all;
}

TEST(TextureSet, UploadsRepeatEdgesAndOnlyFollowPixelChanges)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    auto img = MakeImage(100, 70, Translucent);
    ASSERT_TRUE(t.R().GetImageTextureSet(img.get()));
    // Translucent pixels get the 8888 format, so each texel read below is one uint32_t, with rows
    // lPitch bytes apart.
    IDirectDrawSurface7* texture = img->mTextureSet->mPieces[0].mTexture;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    auto texel = [&](int x, int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x]; };
    // The 100 x 70 image sits in a larger texture, and its last column and last row are copied one
    // texel beyond the edge.
    EXPECT_EQ(texel(100, 5), texel(99, 5)) << "the last column is repeated once";
    EXPECT_EQ(texel(7, 70), texel(7, 69)) << "the last row is repeated once";
    EXPECT_EQ(texel(99, 69), img->GetPixelAt(99, 69));
    // Scribble on the texture: an unchanged image does not upload again.
    reinterpret_cast<uint32_t*>(d.lpSurface)[0] = 0x12345678;
    texture->Unlock(nullptr);
    ASSERT_TRUE(t.R().GetImageTextureSet(img.get()));
    ASSERT_EQ(texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(texel(0, 0), 0x12345678u);
    texture->Unlock(nullptr);
    // Changed pixels of the same size go into the same texture.
    img->GetPixels()[0] = 0xFF00FF00;
    // MarkPixelsChanged is what makes the next GetImageTextureSet upload again; the upload goes
    // into the same texture because the size has not changed.
    img->MarkPixelsChanged();
    ASSERT_TRUE(t.R().GetImageTextureSet(img.get()));
    EXPECT_EQ(img->mTextureSet->mPieces[0].mTexture, texture);
    ASSERT_EQ(texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(texel(0, 0), 0xFF00FF00u);
    texture->Unlock(nullptr);
}

TEST(TextureSet, ReadBackRestoresWhatEachFormatKeeps)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    struct Case
    {
        const char* what;
        uint32_t (*pixel)(int, int);
        uint32_t hints;
        bool palettise;
        // keep gives what each format can hold: 4444 keeps the top four bits of every channel, and
        // 565 keeps the top five, six and five bits of red, green and blue while alpha stays
        // whole.
        uint32_t (*keep)(uint32_t);
    } cases[] = {
        {"8888", Translucent, 0, false, [](uint32_t c) { return c; }},
        {"4444", Translucent, TEXHINT_16BIT_ALPHA, false, [](uint32_t c) { return c & 0xF0F0F0F0u; }},
        {"565", Opaque, 0, false, [](uint32_t c) { return c & 0xFFF8FCF8u; }},
        {"palette", FewColours, 0, true, [](uint32_t c) { return c; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = MakeImage(130, 40, c.pixel);
        img->mTextureHints = c.hints;
        if (c.palettise) {
            ASSERT_TRUE(img->ConvertToPalette());
        }
        // With mDiscardPixels set, the source buffer is released after the upload, so GetPixels
        // must rebuild the image from the texture.
        img->mDiscardPixels = true;
        ASSERT_TRUE(t.R().GetImageTextureSet(img.get()));
        EXPECT_EQ(img->mBits, nullptr) << "the source pixels went once the texture held them";
        const uint32_t* back = img->GetPixels();
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 130; ++x)
                wrong += back[size_t(y) * 130 + x] != c.keep(c.pixel(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TextureSet, MultiPieceImageDrawsWholeAndScalesWithoutSeams)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    auto img = MakeImage(1500, 300, Ramp);
    // Without this hint the opaque ramp would get 5-6-5 texels, and the exact comparison below
    // would fail.
    img->mTextureHints = TEXHINT_NO_565;
    t.R().DrawImageAt(img.get(), 0, 0, Rect(0, 0, 1500, 300), Color::White, 0, false);
    ASSERT_EQ(img->mTextureSet->mColumns, 2);
    auto px = t.Pixels();
    int wrong = 0;
    // Only the first 1024 columns, the first piece, are on screen.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 1024; ++x)
            wrong += px[size_t(y) * 1024 + x] != (Ramp(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    // Half size with linear filtering: the ramp stays smooth across the piece boundary (x = 512).
    t.R().FillRectangle(Rect(0, 0, 1024, 768), Color(0, 0, 0), 0);
    // At half size the piece boundary at source x 1024 lands at destination x 512.
    t.R().DrawImagePartStretched(img.get(), Rect(0, 320, 750, 150), Rect(0, 0, 1500, 300), nullptr, Color::White, 0,
                                 false, false);
    px = t.Pixels();
    int worstStep = 0;
    // The outer rows and columns of the drawn band are left out of the step check.
    for (int y = 321; y < 469; ++y)
        for (int x = 1; x < 749; ++x) {
            const int r0 = int(px[size_t(y) * 1024 + x - 1] >> 16), r1 = int(px[size_t(y) * 1024 + x] >> 16);
            worstStep = std::max(worstStep, std::abs(r1 - r0));
        }
    // A smooth ramp changes red by about a third of a step per destination pixel, so a step larger
    // than 2 points to a seam.
    EXPECT_LE(worstStep, 2) << "a seam shows as a jump in the ramp";
    // The stretch fills exactly 750 columns: x 749 is drawn and x 750 keeps the black from the
    // clear.
    EXPECT_NE(px[size_t(400) * 1024 + 749], 0u);
    EXPECT_EQ(px[size_t(400) * 1024 + 750], 0u);
}
