// The smooth stretch onto a surface blits a copy the source keeps (at scale 1 its unscaled copy,
// at other scales its last stretched copy) instead of filtering into a temporary each time: every
// pixel must match the temporary path, and the kept copies must follow changes of the source's
// picture and of the stretch.
#include "DDImageTestUtil.h"

#include "framework/images/BlitKernels.h"

using namespace Pavo;
using namespace DDTest;

namespace {

// Not Color::White: these tables are built before other files' statics may be.
const Color kStretchWhite(255, 255, 255, 255);

// Deterministic pixels; the alpha comes from `alphas` in turn, the colour from a hash.
std::vector<uint32_t> Pattern(int w, int h, const std::vector<uint32_t>& alphas, uint32_t seed)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    uint32_t x = seed;
    for (size_t i = 0; i < px.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        px[i] = alphas[(i * 7 + (x >> 29)) % alphas.size()] << 24 | (x >> 8 & 0xFFFFFF);
    }
    return px;
}

const std::vector<uint32_t> kOpaque = {255};
const std::vector<uint32_t> kMixed = {255, 0, 1, 128, 254, 77, 255, 255};
const std::vector<uint32_t> kClear = {0};
const std::vector<uint32_t> kKeyed = {255, 0};

struct Case
{
    const char* name;
    const std::vector<uint32_t>* alphas;
    Rect dest, src, clip;
    Color color;
    int32_t mode;
};

// The destination is 64 x 48 and opaque (drawn on its surface); the source 37 x 23.
const Case kCases[] = {
    {"opaque whole", &kOpaque, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), kStretchWhite, 0},
    {"translucent whole", &kMixed, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), kStretchWhite, 0},
    {"all clear", &kClear, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), kStretchWhite, 0},
    {"keyed", &kKeyed, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), kStretchWhite, 0},
    {"tinted", &kMixed, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), Color(200, 90, 40, 255),
     0},
    {"half alpha", &kOpaque, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48),
     Color(255, 255, 255, 128), 0},
    {"tinted translucent", &kMixed, Rect(1, 2, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48),
     Color(30, 200, 250, 99), 0},
    {"additive", &kMixed, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), kStretchWhite, 1},
    {"additive opaque", &kOpaque, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), kStretchWhite, 1},
    {"additive tinted", &kMixed, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48),
     Color(120, 255, 60, 200), 1},
    {"solid mode draws nothing", &kMixed, Rect(5, 7, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48), kStretchWhite,
     2},
    {"clipped", &kMixed, Rect(5, 7, 34, 21), Rect(3, 2, 34, 21), Rect(11, 9, 17, 13), kStretchWhite, 0},
    {"clipped tinted", &kMixed, Rect(5, 7, 31, 19), Rect(4, 3, 31, 19), Rect(8, 10, 50, 9),
     Color(255, 0, 255, 180), 0},
    // An opaque part of a source with translucent pixels elsewhere.
    {"opaque part of translucent", &kMixed, Rect(0, 0, 1, 23), Rect(36, 0, 1, 23), Rect(0, 0, 64, 48), kStretchWhite,
     0},
    {"off the destination's corner", &kMixed, Rect(-9, 40, 37, 23), Rect(0, 0, 37, 23), Rect(0, 0, 64, 48),
     kStretchWhite, 0},
    {"past the source's edges", &kMixed, Rect(10, 10, 37, 23), Rect(-5, 6, 37, 23), Rect(0, 0, 64, 48),
     kStretchWhite, 0},
    {"past the source's far edges", &kMixed, Rect(10, 10, 20, 20), Rect(30, 15, 20, 20), Rect(0, 0, 64, 48),
     Color(255, 255, 255, 128), 1},
    {"one pixel", &kMixed, Rect(63, 47, 1, 1), Rect(36, 22, 1, 1), Rect(0, 0, 64, 48), kStretchWhite, 0},
};

struct Drawn
{
    std::vector<uint32_t> surface;
    bool memoryKept;
};

enum class Path
{
    Blit,
    Reference
};

Drawn Draw(TestDisplay& d, MemoryImage& src, const Case& c, Path path, uint32_t backgroundSeed = 9)
{
    auto dst = d.Image(Pattern(64, 48, kOpaque, backgroundSeed), 64, 48);
    EXPECT_NE(dst->GetOrCreateSurface(), nullptr);
    if (path == Path::Blit) {

        dst->BlitImageStretched(&src, c.dest, c.src, c.clip, c.color, c.mode, false);
    } else {
        RectD s;
        Rect r;
        dst->UpdateAlphaFlags();
        if (Blit::ClipStretchRects(Rect::Intersect(c.clip, Rect(0, 0, 64, 48)), c.dest, c.src, s, r))
            dst->BlitFilteredThroughTemporary(src, s, r, c.color, c.mode);
    }
    return Drawn{SurfacePixels(dst->mSurface), dst->mBits != nullptr};
}

void ExpectSame(const Drawn& got, const Drawn& want)
{
    ASSERT_EQ(got.surface.size(), want.surface.size());
    for (size_t i = 0; i < got.surface.size(); ++i)
        ASSERT_EQ(got.surface[i], want.surface[i]) << "pixel " << i % 64 << "," << i / 64;
    EXPECT_EQ(got.memoryKept, want.memoryKept);
}

// An opaque surface image drawn on its surface: the memory copies are dropped, the change count
// stays, and the next stretch (case c) must see the new picture all the same.
void ExpectSurfaceDrawingSeen(TestDisplay& d, const Case& c)
{
    auto surf = d.Image(Pattern(37, 23, kOpaque, 5), 37, 23);
    ASSERT_NE(surf->GetOrCreateSurface(), nullptr);
    const Drawn before = Draw(d, *surf, c, Path::Blit);
    const uint32_t count = surf->mChangeCount;
    surf->FillRectangle(Rect(0, 0, 37, 23), Color(10, 20, 30, 255), DRAWMODE_NORMAL);
    ASSERT_EQ(surf->mBits, nullptr) << "the fill was expected on the surface";
    ASSERT_EQ(surf->mChangeCount, count);
    const Drawn after = Draw(d, *surf, c, Path::Blit);
    ExpectSame(after, Draw(d, *surf, c, Path::Reference));
    EXPECT_NE(after.surface, before.surface);
}

} // namespace

TEST(UnscaledSmoothStretch, MatchesTheTemporaryPathPixelForPixel)
{
    for (const char* layout : {"32", "565", "555"}) {
        TestDisplay d(layout);
        for (const Case& c : kCases) {
            for (bool surfaceSource : {false, true}) {
                SCOPED_TRACE(std::string(layout) + " / " + c.name +
                             (surfaceSource ? " / surface source" : ""));
                const std::vector<uint32_t> px = Pattern(37, 23, *c.alphas, 3);
                std::unique_ptr<MemoryImage> src;
                if (surfaceSource)
                    src = d.Image(px, 37, 23);
                else
                    src = d.Memory(px, 37, 23);
                const Drawn want = Draw(d, *src, c, Path::Reference);
                const Drawn got = Draw(d, *src, c, Path::Blit);
                ExpectSame(got, want);
                // Twice: the second draw reuses the kept copy and its buffers.
                ExpectSame(Draw(d, *src, c, Path::Blit), want);
                EXPECT_NE(src->mUnscaledFilteredCopy, nullptr) << "the scale-1 path was not taken";
            }
        }
    }
}

TEST(UnscaledSmoothStretch, ScaledStretchesKeepNoCopy)
{
    TestDisplay d("32");
    auto src = d.Memory(Pattern(37, 23, kMixed, 3), 37, 23);
    const Case twice{"twice",      &kMixed, Rect(0, 0, 64, 46), Rect(0, 0, 32, 23), Rect(0, 0, 64, 48),
                     Color::White, 0};
    ExpectSame(Draw(d, *src, twice, Path::Blit), Draw(d, *src, twice, Path::Reference));
    // Scaled down and clipped: the clip falls between source pixels.
    const Case cut{"cut",        &kMixed, Rect(0, 0, 30, 20), Rect(0, 0, 37, 23), Rect(3, 3, 20, 10),
                   Color::White, 0};
    ExpectSame(Draw(d, *src, cut, Path::Blit), Draw(d, *src, cut, Path::Reference));
    EXPECT_EQ(src->mUnscaledFilteredCopy, nullptr);
}

TEST(UnscaledSmoothStretch, KeptCopyFollowsTheSourcesPicture)
{
    TestDisplay d("32");
    const Case c = kCases[1];

    // New pixels through SetPixels.
    auto mem = d.Memory(Pattern(37, 23, kMixed, 3), 37, 23);
    Draw(d, *mem, c, Path::Blit);
    const std::vector<uint32_t> other = Pattern(37, 23, kMixed, 44);
    mem->SetPixels(other.data(), 37, 23, true);
    ExpectSame(Draw(d, *mem, c, Path::Blit), Draw(d, *mem, c, Path::Reference));

    // Drawn on in memory.
    mem->FillRectangle(Rect(2, 2, 10, 10), Color(0, 255, 0, 255), DRAWMODE_NORMAL);
    ExpectSame(Draw(d, *mem, c, Path::Blit), Draw(d, *mem, c, Path::Reference));

    ExpectSurfaceDrawingSeen(d, kCases[0]);
}

namespace {

// The case stretched: wider by half and a little shorter, so neither axis is at scale 1.
Case Scaled(const Case& c)
{
    Case s = c;
    s.dest = Rect(c.dest.mX, c.dest.mY, c.dest.mWidth * 3 / 2 + 1, std::max(1, c.dest.mHeight * 5 / 6));
    return s;
}

} // namespace

TEST(KeptSmoothStretch, MatchesTheTemporaryPathPixelForPixel)
{
    for (const char* layout : {"32", "565", "555"}) {
        TestDisplay d(layout);
        for (const Case& unscaled : kCases) {
            const Case c = Scaled(unscaled);
            for (bool surfaceSource : {false, true}) {
                SCOPED_TRACE(std::string(layout) + " / " + c.name + (surfaceSource ? " / surface source" : ""));
                const std::vector<uint32_t> px = Pattern(37, 23, *c.alphas, 3);
                std::unique_ptr<MemoryImage> src = surfaceSource ? d.Image(px, 37, 23) : d.Memory(px, 37, 23);
                const Drawn want = Draw(d, *src, c, Path::Reference);
                ExpectSame(Draw(d, *src, c, Path::Blit), want);
                // Again, from the kept copy.
                ExpectSame(Draw(d, *src, c, Path::Blit), want);
                EXPECT_EQ(src->mUnscaledFilteredCopy, nullptr);
            }
        }
    }
}

TEST(KeptSmoothStretch, KeptCopyFollowsThePictureAndTheStretch)
{
    TestDisplay d("32");
    const Case c = Scaled(kCases[1]);
    auto mem = d.Memory(Pattern(37, 23, kMixed, 3), 37, 23);
    Draw(d, *mem, c, Path::Blit);
    ASSERT_NE(mem->mStretchedFilteredCopy, nullptr) << "the kept-copy path was not taken";

    // Another size, another source part, another clip: each is filtered again.
    Case other = c;
    other.dest = Rect(2, 3, 50, 40);
    ExpectSame(Draw(d, *mem, other, Path::Blit), Draw(d, *mem, other, Path::Reference));
    other.src = Rect(5, 4, 30, 17);
    ExpectSame(Draw(d, *mem, other, Path::Blit), Draw(d, *mem, other, Path::Reference));
    other.clip = Rect(10, 10, 30, 20);
    ExpectSame(Draw(d, *mem, other, Path::Blit), Draw(d, *mem, other, Path::Reference));

    // New pixels through SetPixels, then drawn on in memory.
    const std::vector<uint32_t> fresh = Pattern(37, 23, kMixed, 44);
    mem->SetPixels(fresh.data(), 37, 23, true);
    ExpectSame(Draw(d, *mem, other, Path::Blit), Draw(d, *mem, other, Path::Reference));
    mem->FillRectangle(Rect(2, 2, 10, 10), Color(0, 255, 0, 255), DRAWMODE_NORMAL);
    ExpectSame(Draw(d, *mem, other, Path::Blit), Draw(d, *mem, other, Path::Reference));

    ExpectSurfaceDrawingSeen(d, Scaled(kCases[0]));
}
