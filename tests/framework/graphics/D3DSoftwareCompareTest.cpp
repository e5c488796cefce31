// The same drawing through the 3-D renderer and through the software path, compared region by
// region: normal, additive and tinted blits; point and linear stretches; each texture format; a
// multi-piece image drawn scaled; fills; vertex-coloured triangles under a tinted call. The two
// paths are independent implementations, so each checks the other within what their formats and
// filters keep.
#include "tests/framework/graphics/D3DTestSupport.h"

#include <functional>

#include "framework/graphics/ImageTextureSet.h"
#include "framework/images/MemoryImage.h"

using namespace Pavo;
using namespace D3DTest;

namespace {

uint32_t Noise(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth colours with hard edges in blue (alpha modes 0 to 2), or smooth throughout (mode 3, for
// the filtered draws: the two filters place their samples a fraction of a texel apart, which only
// hard edges make visible; mode 4 is mode 3 under a smoothly varying alpha).
uint32_t Picture(int x, int y, uint32_t alphaMode)
{
    const uint32_t r = uint32_t(128 + 100 * std::sin(x * 0.11)), g = uint32_t(128 + 100 * std::cos(y * 0.07)),
                   b = alphaMode >= 3 ? uint32_t(128 + 90 * std::sin((x + y) * 0.05)) : ((x / 9 + y / 7) & 1) ? 220 : 40;
    uint32_t a = 255;
    if (alphaMode == 1)
        a = 40 + (Noise(x / 4, y / 4, 3) % 216);
    else if (alphaMode == 2)
        a = ((x / 5 + y / 5) % 3 == 0) ? 0 : 255;
    else if (alphaMode == 4)
        a = uint32_t(135 + 100 * std::sin(x * 0.09 + y * 0.05));
    return a << 24 | r << 16 | g << 8 | b;
}

std::unique_ptr<MemoryImage> MakePicture(int w, int h, uint32_t alphaMode, uint32_t hints = 0)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = Picture(x, y, alphaMode);
    auto img = std::make_unique<MemoryImage>();
    img->SetPixels(px.data(), w, h, true);
    img->mTextureHints = hints;
    return img;
}

struct CompareCase
{
    const char* what;
    Rect region;
    // Per-channel difference allowed, and how many pixels of the region may exceed it.
    int tolerance;
    double outliers;
    std::function<void(DDImage& screen)> draw;
};

const Rect kAll(0, 0, 1024, 768);

std::vector<CompareCase> Cases()
{
    std::vector<CompareCase> c;
    c.push_back({"fill normal and additive", Rect(0, 0, 60, 60), 2, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(0, 0, 60, 60), Color(40, 80, 120), 0);
                     s.FillRectangle(Rect(10, 10, 40, 40), Color(200, 100, 50, 128), 0);
                     s.FillRectangle(Rect(20, 20, 20, 20), Color(100, 100, 100, 200), 1);
                 }});
    c.push_back({"translucent blit", Rect(100, 0, 90, 70), 3, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(100, 0, 90, 70), Color(30, 60, 90), 0);
                     auto img = MakePicture(90, 70, 1);
                     s.BlitImage(img.get(), 100, 0, Rect(0, 0, 90, 70), Color::White, 0);
                 }});
    c.push_back({"tinted blit", Rect(200, 0, 90, 70), 3, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(200, 0, 90, 70), Color(30, 60, 90), 0);
                     auto img = MakePicture(90, 70, 1);
                     s.BlitImage(img.get(), 200, 0, Rect(0, 0, 90, 70), Color(200, 150, 100, 180), 0);
                 }});
    c.push_back({"additive blit", Rect(300, 0, 90, 70), 3, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(300, 0, 90, 70), Color(30, 60, 90), 0);
                     auto img = MakePicture(90, 70, 1);
                     s.BlitImage(img.get(), 300, 0, Rect(0, 0, 90, 70), Color(255, 255, 255, 200), 1);
                 }});
    c.push_back({"keyed (transparent) blit", Rect(400, 0, 90, 70), 2, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(400, 0, 90, 70), Color(30, 60, 90), 0);
                     auto img = MakePicture(90, 70, 2);
                     s.BlitImage(img.get(), 400, 0, Rect(0, 0, 90, 70), Color::White, 0);
                 }});
    c.push_back({"opaque blit (5-6-5 texture)", Rect(500, 0, 90, 70), 8, 0, [](DDImage& s) {
                     auto img = MakePicture(90, 70, 0);
                     s.BlitImage(img.get(), 500, 0, Rect(0, 0, 90, 70), Color::White, 0);
                 }});
    c.push_back({"16-bit alpha texture", Rect(600, 0, 90, 70), 34, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(600, 0, 90, 70), Color(30, 60, 90), 0);
                     auto img = MakePicture(90, 70, 1, TEXHINT_16BIT_ALPHA);
                     s.BlitImage(img.get(), 600, 0, Rect(0, 0, 90, 70), Color::White, 0);
                 }});
    c.push_back({"palettised", Rect(700, 0, 60, 60), 2, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(700, 0, 60, 60), Color(30, 60, 90), 0);
                     std::vector<uint32_t> px(60 * 60);
                     for (int i = 0; i < 3600; ++i)
                         px[size_t(i)] = (i / 7 + i / 60) % 3 == 0 ? 0x80FF0000u : ((i / 13) & 1 ? 0xFF00FF00u : 0u);
                     MemoryImage img;
                     img.SetPixels(px.data(), 60, 60, true);
                     img.ConvertToPalette();
                     s.BlitImage(&img, 700, 0, Rect(0, 0, 60, 60), Color::White, 0);
                 }});
    c.push_back({"point stretch x2", Rect(0, 100, 120, 100), 3, 0, [](DDImage& s) {
                     s.FillRectangle(Rect(0, 100, 120, 100), Color(30, 60, 90), 0);
                     auto img = MakePicture(60, 50, 1);
                     s.BlitImageStretched(img.get(), Rect(0, 100, 120, 100), Rect(0, 0, 60, 50), kAll, Color::White,
                                          0, true);
                 }});
    // The filters differ in where they put the sample between texels: smooth areas agree, edges
    // may differ, within a small share of the region.
    c.push_back({"linear stretch x2", Rect(200, 100, 120, 100), 12, 0.03, [](DDImage& s) {
                     s.FillRectangle(Rect(200, 100, 120, 100), Color(30, 60, 90), 0);
                     auto img = MakePicture(60, 50, 3);
                     s.BlitImageStretched(img.get(), Rect(200, 100, 120, 100), Rect(0, 0, 60, 50), kAll,
                                          Color::White, 0, false);
                 }});
    // Onto the screen surface the software path stretches into a temporary image first; its pixels
    // keep their own alpha through that.
    c.push_back({"translucent linear stretch x2", Rect(400, 100, 120, 100), 12, 0.03, [](DDImage& s) {
                     s.FillRectangle(Rect(400, 100, 120, 100), Color(30, 60, 90), 0);
                     auto img = MakePicture(60, 50, 4);
                     s.BlitImageStretched(img.get(), Rect(400, 100, 120, 100), Rect(0, 0, 60, 50), kAll,
                                          Color::White, 0, false);
                 }});
    c.push_back({"multi-piece image at half size", Rect(0, 300, 750, 150), 12, 0.03, [](DDImage& s) {
                     auto img = MakePicture(1500, 300, 3, TEXHINT_NO_565);
                     s.BlitImageStretched(img.get(), Rect(0, 300, 750, 150), Rect(0, 0, 1500, 300), kAll,
                                          Color::White, 0, false);
                 }});
    // Vertex colours under a call colour that is not white: each path folds the call's colour into
    // them once.
    c.push_back({"vertex-coloured triangles, tinted call", Rect(600, 100, 100, 100), 12, 0.03, [](DDImage& s) {
                     s.FillRectangle(Rect(600, 100, 100, 100), Color(30, 60, 90), 0);
                     auto img = MakePicture(50, 50, 3);
                     const uint32_t tint = 0xC0FFB060;
                     const TexturedVertex v[6] = {{0, 0, 0, 0, tint},     {100, 0, 1, 0, tint},
                                                  {100, 100, 1, 1, tint}, {0, 0, 0, 0, tint},
                                                  {100, 100, 1, 1, tint}, {0, 100, 0, 1, tint}};
                     s.BlitTexturedTriangles(img.get(), v, 2, kAll, Color(200, 150, 100, 180), 0, 600, 100, true);
                 }});
    return c;
}

std::vector<uint32_t> Render(int32_t bits, bool is3D)
{
    Display3D t(bits, is3D);
    EXPECT_EQ(t.result, DDInterface::RESULT_OK) << t.dd->mErrorString;
    if (t.result != DDInterface::RESULT_OK)
        return {};
    EXPECT_EQ(t.dd->mScreenImage->DrawsIn3D(), is3D);
    for (const CompareCase& c : Cases())
        c.draw(*t.dd->mScreenImage);
    return t.Pixels();
}

} // namespace

TEST(D3DAgainstSoftware, EveryStateCombinationDrawsAlike)
{
    for (int32_t bits : {32, 16}) {
        SCOPED_TRACE(bits);
        const std::vector<uint32_t> hard = Render(bits, true), soft = Render(bits, false);
        ASSERT_EQ(hard.size(), soft.size());
        ASSERT_FALSE(hard.empty());
        for (const CompareCase& c : Cases()) {
            int over = 0, worst = 0;
            for (int y = c.region.mY; y < c.region.mY + c.region.mHeight; ++y)
                for (int x = c.region.mX; x < c.region.mX + c.region.mWidth; ++x) {
                    const int d = ChannelDistance(hard[size_t(y) * 1024 + x], soft[size_t(y) * 1024 + x]);
                    worst = std::max(worst, d);
                    // A 16-bit surface: software blends in 5- and 6-bit fields, the device in 8 bits then
                    // truncates, up to two 5-bit steps apart.
                    over += d > c.tolerance + (bits == 16 ? 16 : 0);
                }
            const double share = double(over) / (c.region.mWidth * c.region.mHeight);
            EXPECT_LE(share, c.outliers) << c.what << ": worst difference " << worst << ", share over " << share;
        }
    }
}

// Solid colour exists only in 3-D: the image's shape, by its alpha times the colour's, painted in
// the call colour (not the colour squared, as the device's default modulation would give); on a
// surface in software the same call draws nothing.
TEST(D3DAgainstSoftware, SolidColourPaintsTheShapeIn3DOnly)
{
    const Color colour(200, 120, 40, 220);
    const uint32_t background = 0x1E3C5A;
    for (bool is3D : {true, false}) {
        SCOPED_TRACE(is3D);
        Display3D t(32, is3D);
        ASSERT_EQ(t.result, DDInterface::RESULT_OK) << t.dd->mErrorString;
        DDImage& s = *t.dd->mScreenImage;
        s.FillRectangle(Rect(0, 0, 90, 70), Color(0x1E, 0x3C, 0x5A), 0);
        const std::vector<uint32_t> before = t.Pixels();
        auto img = MakePicture(90, 70, 1);
        s.BlitImage(img.get(), 0, 0, Rect(0, 0, 90, 70), colour, 2);
        const std::vector<uint32_t> px = t.Pixels();
        int wrong = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x) {
                const uint32_t got = px[size_t(y) * 1024 + x];
                if (!is3D) {
                    wrong += got != before[size_t(y) * 1024 + x];
                    continue;
                }
                const double a = (Picture(x, y, 1) >> 24) / 255.0 * colour.mAlpha / 255.0;
                auto mix = [&](int c, int shift) {
                    return uint32_t(std::lround(((background >> shift) & 0xFF) * (1 - a) + c * a));
                };
                const uint32_t want = mix(colour.mRed, 16) << 16 | mix(colour.mGreen, 8) << 8 | mix(colour.mBlue, 0);
                wrong += ChannelDistance(got, want) > 3;
            }
        EXPECT_EQ(wrong, 0);
    }
}
