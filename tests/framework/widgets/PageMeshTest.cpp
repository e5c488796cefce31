// The page-turn mesh: its layout, the shared grid points, the bend, and the page drawn through the
// graphics over a real snapshot.
#include "TransitionTestSupport.h"

#include "framework/widgets/BoardTransformerPager.h"
#include "framework/widgets/PageMesh.h"

#include <cmath>
#include <set>

using namespace TransitionTest;

TEST(PageMesh, BuildGives600VerticesOver121SharedPoints)
{
    PageMesh mesh;
    mesh.Build();
    ASSERT_EQ(121u, mesh.mPointMap.size());
    std::set<const TexturedVertex*> seen;
    size_t total = 0;
    for (const auto& [point, vertices] : mesh.mPointMap) {
        // Keys are a / 10 and b / 10 computed in single precision.
        const float a = std::round(point.first * 10.0f), b = std::round(point.second * 10.0f);
        EXPECT_EQ(a / 10.0f, point.first);
        EXPECT_EQ(b / 10.0f, point.second);
        // Corners of the page carry one or two vertices, inner points six.
        const bool cornerU = a == 0 || a == 10, cornerV = b == 0 || b == 10;
        if (!cornerU && !cornerV) {
            EXPECT_EQ(6u, vertices.size());
        }
        total += vertices.size();
        seen.insert(vertices.begin(), vertices.end());
    }
    EXPECT_EQ(600u, total);
    EXPECT_EQ(600u, seen.size());
    EXPECT_EQ(1u, mesh.mPointMap.at({1.0f, 0.0f}).size());
    EXPECT_EQ(2u, mesh.mPointMap.at({0.0f, 0.0f}).size());

    // Cell (i, j) holds vertices 6 (j * 10 + i) .. + 5 at (i, j) (i+1, j) (i+1, j+1) (i, j) (i+1, j+1)
    // (i, j+1).
    mesh.Update(0.0f, Rect(0, 0, 1000, 500));
    const TexturedVertex* cell = &mesh.mVertices[6 * (3 * 10 + 7)];
    const float corners[6][2] = {{700, 150}, {800, 150}, {800, 200}, {700, 150}, {800, 200}, {700, 200}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(corners[k][0], cell[k].x) << k;
        EXPECT_EQ(corners[k][1], cell[k].y) << k;
    }
}

TEST(PageMesh, UpdateBendsThePageAndKeepsSharedVerticesTogether)
{
    PageMesh mesh;
    mesh.Build();
    const Rect page(0, 0, 1024, 768);
    mesh.Update(0.5f, page);
    for (const auto& [point, vertices] : mesh.mPointMap) {
        for (const TexturedVertex* v : vertices) {
            EXPECT_EQ(vertices[0]->x, v->x);
            EXPECT_EQ(vertices[0]->y, v->y);
            EXPECT_EQ(point.first, v->u);
            EXPECT_EQ(point.second, v->v);
            EXPECT_EQ(0xFFFFFFFFu, v->color);
        }
    }
    // The middle bottom point: cx 512, cy 768, side factor 0.5, drop 76.
    const TexturedVertex* middle = mesh.mPointMap.at({0.5f, 1.0f})[0];
    EXPECT_EQ(512.0f + 0.5f * (-2.0f * 512.0f * 0.5f), middle->x);
    EXPECT_EQ(768.0f + 0.5f * (76.0f * 0.5f), middle->y);
    // A side point sinks by the whole factor.
    const TexturedVertex* right = mesh.mPointMap.at({1.0f, 0.0f})[0];
    EXPECT_EQ(1024.0f + 1.0f * (-2.0f * 1024.0f * 0.5f), right->x);
    EXPECT_EQ(38.0f, right->y);

    // Flat at t = 0; at t = 1 the right edge lies at -w.
    mesh.Update(0.0f, page);
    EXPECT_EQ(1024.0f, mesh.mPointMap.at({1.0f, 0.5f})[0]->x);
    EXPECT_EQ(384.0f, mesh.mPointMap.at({1.0f, 0.5f})[0]->y);
    mesh.Update(1.0f, page);
    for (float v = 0; v <= 10; ++v)
        EXPECT_EQ(-1024.0f, mesh.mPointMap.at({1.0f, v / 10.0f})[0]->x);
    // Positions are truncated before the bend: a rectangle offset by 0.x is not possible, but an
    // odd width gives cx = trunc(u * w + x).
    mesh.Update(0.0f, Rect(3, 5, 1001, 333));
    EXPECT_EQ(std::trunc(0.3f * 1001.0f + 3.0f), mesh.mPointMap.at({0.3f, 0.0f})[0]->x);
    EXPECT_EQ(std::trunc(0.7f * 333.0f + 5.0f), mesh.mPointMap.at({0.0f, 0.7f})[0]->y);
}

class PageTurn : public TransitionFixture
{
};

TEST_F(PageTurn, TheOldBoardsSnapshotTurnsAwayOverTheNewBoard)
{
    WriteTimes("default=page\n");
    auto* pager = static_cast<BoardTransformerPager*>(Start(true));
    ASSERT_NE(nullptr, pager->mSnapshot);
    EXPECT_EQ(1024, pager->mSnapshot->mWidth);
    EXPECT_EQ(768, pager->mSnapshot->mHeight);
    EXPECT_EQ(OLD_FILL, static_cast<MemoryImage*>(pager->mSnapshot)->GetPixelAt(500, 400));
    // Before any update the page lies flat: the old board's picture.
    DrawNow();
    const uint32_t oldThroughPage = TexturedOver(NEW_FILL, OLD_FILL);
    EXPECT_EQ(oldThroughPage, Pixel(500, 400));
    EXPECT_EQ(TexturedOver(NEW_FILL, 0xFFFFFFFFu), Pixel(500, 0));
    const int oldDraws = mOld->mDraws;

    Frame(10);
    Frame(500);
    // Half way the page's right edge lies at x = 0 - the new board shows right of the fold; the old
    // board is not drawn again, only its snapshot.
    EXPECT_EQ(oldDraws, mOld->mDraws);
    EXPECT_EQ(NEW_FILL, Pixel(900, 400));
    EXPECT_EQ(oldThroughPage, Pixel(100, 400));
    // The page sank at its left side by up to drop x t x f = 76 x 0.5: the new board shows above it.
    EXPECT_EQ(NEW_FILL, Pixel(10, 5));
    Frame(500);
    EXPECT_EQ(1, mListener.mEnded);
}
