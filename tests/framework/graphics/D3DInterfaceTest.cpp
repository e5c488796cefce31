// The 3-D renderer over the device stand-in: set-up, the frame's states in order, fills, lines,
// polygons and their clipping, textured triangles single- and multi-piece, the error path that
// turns 3-D off at the next present.
#include "tests/framework/graphics/D3DTestSupport.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/ImageTextureSet.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinRegistry.h"

using namespace Pavo;
using namespace D3DTest;

namespace {

// Keeps the trace lines that start with prefix, in their order; rfind at position 0 only tests the
// start of each line.
std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

// Makes lines the call-trace target for its lifetime and sets the target back to null on
// destruction. A Trace made after set-up keeps set-up calls out of lines.
struct Trace
{
    std::vector<std::string> lines;
    Trace() { SetDirect3DCallTrace(&lines); }
    ~Trace() { SetDirect3DCallTrace(nullptr); }
};

// Red rises with x from 0 to 255, green with y, and blue stays 0x40 under the given alpha.
// max(w-1, 1) avoids a division by zero when w or h is 1. For w = 64 and x = 63, red is 63*255/63
// = 255.
std::unique_ptr<MemoryImage> Gradient(int w, int h, uint8_t alpha = 0xFF)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = uint32_t(alpha) << 24 | uint32_t(x * 255 / std::max(w - 1, 1)) << 16 |
                                    uint32_t(y * 255 / std::max(h - 1, 1)) << 8 | 0x40;
    auto img = std::make_unique<MemoryImage>();
    img->SetPixels(px.data(), w, h, true);
    return img;
}

} // namespace

TEST(D3DVertexList, GrowsByDoublingAndCopiesWhole)
{
    D3DVertexList list;
    for (int i = 0; i < 250; ++i) {
        D3DVertex v;
        v.x = float(i);
        list.Append(v);
    }
    EXPECT_EQ(list.Count(), 250);
    // After 250 appends the capacity is 400, a doubled value rather than the count. Both the copy
    // and the assigned list must carry the first, last and a default-valued field.
    EXPECT_EQ(list.Capacity(), 400);
    D3DVertexList copy(list);
    D3DVertexList assigned;
    assigned = list;
    for (const D3DVertexList* l : {&copy, &assigned}) {
        ASSERT_EQ(l->Count(), 250);
        EXPECT_EQ((*l)[0].x, 0.0f);
        EXPECT_EQ((*l)[249].x, 249.0f);
        // rhw was never set, so 1 is the vertex default.
        EXPECT_EQ((*l)[7].rhw, 1.0f);
    }
}

TEST(D3DClip, PolygonsClipToRectAndUnitSquare)
{
    // u and v are x/10 and y/10, and the colour is black for x < 5 and white otherwise, so values
    // interpolated at a cut can be predicted.
    auto square = [](float x0, float y0, float x1, float y1) {
        D3DVertexList l;
        for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}) {
            D3DVertex v;
            v.x = x;
            v.y = y;
            v.u = x / 10;
            v.v = y / 10;
            v.diffuse = x < 5 ? 0xFF000000 : 0xFFFFFFFF;
            l.Append(v);
        }
        return l;
    };
    // Half outside on the right: cut at x = 8, u and colour interpolated there.
    D3DVertexList l = square(0, 0, 10, 10);
    // The rectangle spans x from -5 to 8, so the edge at x = 10 is cut at 8. There u = 8/10 = 0.8,
    // and black-to-white gives 0.8*255 = 204 = 0xCC per channel.
    ClipPolygonToRect(l, Rect(-5, -5, 13, 20));
    // Cutting one side off a quad still leaves four vertices.
    ASSERT_EQ(l.Count(), 4);
    float maxX = 0;
    for (int i = 0; i < l.Count(); ++i) {
        maxX = std::max(maxX, l[i].x);
        if (l[i].x == 8.0f) {
            EXPECT_FLOAT_EQ(l[i].u, 0.8f);
            EXPECT_EQ(l[i].diffuse, 0xFFCCCCCCu) << "0.8 of the way from black to white, truncated";
        }
    }
    EXPECT_EQ(maxX, 8.0f);

    // Wholly outside: nothing left.
    l = square(0, 0, 10, 10);
    // The rectangle starts at (20, 20), so the 0..10 square lies wholly outside it.
    ClipPolygonToRect(l, Rect(20, 20, 5, 5));
    EXPECT_EQ(l.Count(), 0);

    // Texture coordinates beyond 1 are cut to the unit square.
    l = square(0, 0, 20, 5);
    // u runs from 0 to 2 along x, so the part past u = 1, where x is above 10, is removed.
    ClipPolygonToUnitSquare(l);
    for (int i = 0; i < l.Count(); ++i)
        EXPECT_LE(l[i].u, 1.0f);
    EXPECT_EQ(l.Count(), 4);
}

TEST(D3DRenderer, SetUpReadsCapsAndFormats)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK) << t.dd->mErrorString;
    const D3DRendererState& s = D3DState();
    EXPECT_EQ(s.mMaxTextureWidth, 1024) << "capped at 1024";
    EXPECT_EQ(s.mMaxTextureHeight, 1024);
    EXPECT_EQ(s.mMinTextureWidth, 1);
    // The supported texture formats are compared as the exact OR of these four flags.
    EXPECT_EQ(s.mTextureFormats, uint32_t(TEXFMT_A8R8G8B8 | TEXFMT_A4R4G4B4 | TEXFMT_R5G6B5 | TEXFMT_PALETTE8));
    EXPECT_TRUE(s.mLastError.empty());
    EXPECT_NE(t.R().mD3DDevice, nullptr);
    EXPECT_EQ(t.Pixels()[0], 0u) << "cleared to black";
}

TEST(D3DRenderer, FirstDrawBeginsTheSceneWithItsStatesInOrder)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    // The trace starts after set-up, so only the first fill's calls are recorded.
    Trace trace;
    t.R().FillRectangle(Rect(10, 10, 4, 4), Color(255, 0, 0), 0);
    // The whole sequence is compared exactly: scene begin, the frame's render and texture-stage
    // states, the fill's own states, no texture, then one draw. Any reordered, missing or extra
    // state call fails.
    const std::vector<std::string> want = {
        "BEGIN",     "RS 27 1",   "RS 19 5",  "RS 20 6",  "RS 137 0", "TSS 17 1", "TSS 16 1", "TSS 18 1",
        "TSS 4 4",   "TSS 13 3",  "TSS 14 3", "RS 26 0",  "RS 29 0",  "RS 14 0",  "RS 7 0",   "RS 22 1",
        "RS 19 5",   "RS 20 6",   "TSS 2 2",  "TSS 1 4",  "TEX null", "DP 5 4",
    };
    EXPECT_EQ(trace.lines, want);
    // The second draw of the frame begins nothing; the present ends the scene.
    trace.lines.clear();
    t.R().FillRectangle(Rect(0, 0, 1, 1), Color(0, 255, 0), 1);
    EXPECT_TRUE(Only(trace.lines, "BEGIN").empty());
    EXPECT_EQ(Only(trace.lines, "RS 20"), std::vector<std::string>{"RS 20 2"}) << "additive: destination ONE";
    // Redraw presents the frame; only then is END traced and mSceneBegun cleared.
    ASSERT_TRUE(t.dd->Redraw(nullptr));
    EXPECT_EQ(Only(trace.lines, "END"), std::vector<std::string>{"END"});
    EXPECT_FALSE(t.R().mSceneBegun);
}

TEST(D3DRenderer, MinimisedDrawsNothingAndBeginsNoScene)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    // While the owner reports being minimised, the fill must make no device call, leave the scene
    // unbegun and leave the pixel black.
    t.owner.mMinimizedNow = true;
    Trace trace;
    t.R().FillRectangle(Rect(0, 0, 50, 50), Color(255, 255, 255), 0);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_FALSE(t.R().mSceneBegun);
    EXPECT_EQ(t.Pixels()[0], 0u);
}

TEST(D3DRenderer, FillsLinesAndPolygonsLandOnTheirPixels)
{
    // Each check runs on a 32-bit and a 16-bit surface. Pixels widens 16-bit values, so pure red,
    // green, blue and white compare exactly in both.
    for (int32_t bits : {32, 16}) {
        SCOPED_TRACE(bits);
        Display3D t(bits);
        ASSERT_EQ(t.result, DDInterface::RESULT_OK);
        D3DInterface& r = t.R();
        r.FillRectangle(Rect(10, 20, 5, 3), Color(255, 0, 0), 0);
        auto px = t.Pixels();
        // Scans a two-pixel border around the 5 x 3 fill at (10, 20) to catch spill on any side.
        for (int y = 18; y < 25; ++y)
            for (int x = 8; x < 17; ++x) {
                const bool in = x >= 10 && x < 15 && y >= 20 && y < 23;
                EXPECT_EQ(px[size_t(y) * 1024 + x], in ? 0xFF0000u : 0u) << x << "," << y;
            }
        // Additive onto the red: yellow; half-alpha normal over black: half green.
        r.FillRectangle(Rect(10, 20, 1, 1), Color(0, 255, 0), 1);
        r.FillRectangle(Rect(30, 30, 1, 1), Color(0, 255, 0, 128), 0);
        // A horizontal line from (40, 40) to (44, 40) including its end point.
        r.DrawLineSegment(Color(0, 0, 255), 0, 40, 40, 44, 40);
        px = t.Pixels();
        EXPECT_EQ(px[size_t(20) * 1024 + 10], 0xFFFF00u);
        // Half-alpha green over black gives about 0x80 green; the 16-bit fields allow a distance
        // of up to 4.
        EXPECT_LE(ChannelDistance(px[size_t(30) * 1024 + 30], 0x008000), bits == 16 ? 4 : 1);
        for (int x = 40; x <= 44; ++x)
            EXPECT_EQ(px[size_t(40) * 1024 + x], 0x0000FFu) << x;
        // Pixel 45 stays black, so the line stops at its end point.
        EXPECT_EQ(px[size_t(40) * 1024 + 45], 0u);

        // A triangle polygon clipped to a rectangle stays inside it; two points draw nothing.
        Trace trace;
        const Point tri[3] = {Point(100, 100), Point(200, 100), Point(100, 200)};
        const Rect clip(90, 90, 50, 50);
        // Only the clipped polygon reaches the device. Two points make no polygon, and a clip
        // wholly apart from the triangle leaves nothing, hence one DP line.
        r.FillPolygon(tri, 3, &clip, Color(255, 255, 255), 0, 0, 0);
        r.FillPolygon(tri, 2, nullptr, Color(255, 255, 255), 0, 0, 0);
        const Rect gone(0, 0, 10, 10);
        r.FillPolygon(tri, 3, &gone, Color(255, 255, 255), 0, 0, 0);
        EXPECT_EQ(Only(trace.lines, "DP").size(), 1u);
        px = t.Pixels();
        // (139, 139) is the clip's last row and column and lies inside the triangle, since 139 +
        // 139 = 278 is below 300.
        EXPECT_EQ(px[size_t(139) * 1024 + 139], 0xFFFFFFu);
        EXPECT_EQ(px[size_t(140) * 1024 + 120], 0u) << "below the clip";
        EXPECT_EQ(px[size_t(120) * 1024 + 141], 0u) << "right of the clip";
    }
}

TEST(D3DRenderer, TrianglesOnASinglePieceGoInBatchesOfAHundred)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    auto img = Gradient(64, 64);
    std::vector<TexturedVertex> v;
    for (int i = 0; i < 250; ++i) {
        // Lays 250 triangles in a 25 x 10 grid of 10-pixel cells, three vertices each.
        const float x = float(i % 25) * 10, y = float(i / 25) * 10;
        v.push_back({x, y, 0, 0, 0});
        v.push_back({x + 10, y, 1, 0, 0});
        v.push_back({x, y + 10, 0, 1, 0});
    }
    Trace trace;
    t.R().DrawTexturedTriangles(v.data(), 250, Color(255, 255, 255), 0, img.get(), 0, 0, false);
    // At most 100 triangles go in one draw, so 250 become 100, 100 and 50, that is 300, 300 and
    // 150 vertices.
    EXPECT_EQ(Only(trace.lines, "DP"), (std::vector<std::string>{"DP 4 300", "DP 4 300", "DP 4 150"}));

    // With a clip rectangle the triangles crossing it are cut, so nothing lands outside.
    auto before = t.Pixels();
    // The clip covers x 500..504 and y 0..4, and the triangle spans x 480..560 and y 0..80, so it
    // crosses the clip.
    const Rect clip(500, 0, 5, 5);
    std::vector<TexturedVertex> big = {{480, 0, 0, 0, 0}, {560, 0, 1, 0, 0}, {480, 80, 0, 1, 0}};
    t.R().DrawTexturedTriangles(big.data(), 1, Color(255, 255, 255), 0, img.get(), 0, 0, false, &clip);
    auto after = t.Pixels();
    // (502, 0) is inside both clip and triangle, so it changes. (490, 0) is inside the triangle
    // but left of the clip, and (502, 10) is below the clip, so both stay as they were.
    EXPECT_NE(after[502], before[502]);
    EXPECT_EQ(after[490], before[490]);
    EXPECT_EQ(after[size_t(10) * 1024 + 502], before[size_t(10) * 1024 + 502]);

    // A cut triangle is drawn in its place among the others: inside, crossing, inside.
    const Rect wide(0, 0, 300, 300);
    // Only the middle triangle, spanning x 290..320, crosses the clip's right edge at 300 and is
    // cut.
    const std::vector<TexturedVertex> mixed = {{0, 0, 0, 0, 0},     {10, 0, 1, 0, 0},     {0, 10, 0, 1, 0},
                                               {290, 0, 0, 0, 0},   {320, 0, 1, 0, 0},    {290, 10, 0, 1, 0},
                                               {20, 0, 0, 0, 0},    {30, 0, 1, 0, 0},     {20, 10, 0, 1, 0}};
    trace.lines.clear();
    t.R().DrawTexturedTriangles(mixed.data(), 3, Color(255, 255, 255), 0, img.get(), 0, 0, false, &wide);
    const std::vector<std::string> draws = Only(trace.lines, "DP");
    // Three draws in input order show the cut triangle is drawn in its place, not deferred after
    // the others.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0], "DP 4 3");
    EXPECT_EQ(draws[1].rfind("DP 6 ", 0), 0u) << draws[1] << ": the cut triangle as a fan, second";
    EXPECT_EQ(draws[2], "DP 4 3");
}

TEST(D3DRenderer, MultiPieceTrianglesDrawEveryPieceWithoutSeams)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    // 1500 columns exceed the 1024 maximum texture width, so the image is split into pieces.
    auto img = Gradient(1500, 300);
    // The whole image as two triangles, 1:1 with point sampling, moved 700 to the left so both
    // pieces (the second holds columns 1024 and up) show.
    const std::vector<TexturedVertex> v = {{-0.5f, -0.5f, 0, 0, 0},     {1499.5f, -0.5f, 1, 0, 0},
                                           {-0.5f, 299.5f, 0, 1, 0},    {1499.5f, -0.5f, 1, 0, 0},
                                           {1499.5f, 299.5f, 1, 1, 0},  {-0.5f, 299.5f, 0, 1, 0}};
    Trace trace;
    // The offset of -700 makes screen x 0..799 show image columns 700..1499. The piece boundary at
    // image column 1024 falls at screen x 324.
    t.R().DrawTexturedTriangles(v.data(), 2, Color(255, 255, 255), 0, img.get(), -700, 0, false);
    EXPECT_EQ(Only(trace.lines, "DP").size(), 4u) << "each triangle on both pieces";
    const auto px = t.Pixels();
    const uint32_t* src = img->GetPixels();
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 800; ++x)
            wrong += ChannelDistance(px[size_t(y) * 1024 + x], src[size_t(y) * 1500 + x + 700] & 0xFFFFFF) > 8;
    // Screen x 800 lies past the image's right end (1500 - 700), so it stays black.
    EXPECT_EQ(px[size_t(100) * 1024 + 800], 0u);
    EXPECT_EQ(wrong, 0) << "the opaque image went up as 5-6-5, so only that much may differ";
}

TEST(D3DRenderer, FailedCallTurns3DOffAtThePresentAndIsRecorded)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    {
        // The failure variable is set only inside this block, so this one fill's DrawPrimitive
        // fails with the named error.
        PavoTest::ScopedEnv fail("PAVO_DDRAW_FAIL", "DrawPrimitive:DDERR_SURFACELOST");
        t.R().FillRectangle(Rect(0, 0, 4, 4), Color(255, 255, 255), 0);
    }
    // The recorded text is the call, the draw kind in parentheses, then the error name.
    EXPECT_EQ(D3DState().mLastError, "DrawPrimitive (Rect): DDERR_SURFACELOST");
    HKEY key = nullptr;
    // The same text is stored as RuntimeError under the display's key in the private registry
    // folder.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\PavoTest\\D3D\\Test3D", 0, KEY_READ, &key), ERROR_SUCCESS);
    char text[256] = {};
    DWORD size = sizeof(text), type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "RuntimeError", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(text, "DrawPrimitive (Rect): DDERR_SURFACELOST");
    // The next present fails and leaves 3-D off.
    EXPECT_FALSE(t.dd->Redraw(nullptr));
    EXPECT_FALSE(t.dd->mIs3D);
    // Rebuilt in software, the display draws again.
    ASSERT_EQ(t.dd->InitDisplay(t.hwnd, false), DDInterface::RESULT_OK);
    EXPECT_TRUE(D3DState().mLastError.empty());
    EXPECT_FALSE(t.dd->mScreenImage->DrawsIn3D());
}

TEST(D3DRenderer, CleanupReleasesEveryTextureSet)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    auto a = Gradient(100, 100), b = Gradient(300, 20, 0x80);
    // Each image gets its own set, and mImageSet counts them.
    ASSERT_TRUE(t.R().GetImageTextureSet(a.get()));
    ASSERT_TRUE(t.R().GetImageTextureSet(b.get()));
    EXPECT_EQ(t.R().mImageSet.size(), 2u);
    // An image going away forgets its set and leaves the renderer's set.
    b.reset();
    EXPECT_EQ(t.R().mImageSet.size(), 1u);
    // Releasing the surfaces frees the remaining set and clears a's pointer to it, so a can
    // outlive the renderer's textures.
    t.dd->ReleaseSurfaces();
    EXPECT_EQ(a->mTextureSet, nullptr);
    EXPECT_TRUE(t.R().mImageSet.empty());
}
