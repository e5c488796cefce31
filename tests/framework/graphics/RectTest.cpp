/*
 * Checks Rect's static set operations and hit tests at their edges. Intersect keeps a zero-size
 * rectangle where inputs touch and returns all zeros when they are apart. UnionWith counts empty
 * rectangles too. Containment includes the left and top edges but excludes the right and bottom.
 * Overlaps needs strict overlap. The tests also cover coordinates near the int limit, the float
 * and double rectangle types, Point equality, Vector2F length and Sign.
 */
#include "framework/graphics/Rect.h"
#include "framework/graphics/Vector2F.h"

#include <gtest/gtest.h>

using namespace Pavo;

namespace {

// Two inputs and the expected result. Intersect cases are checked in both argument orders, so the
// operation must be symmetric.
struct RectPairCase
{
    Rect a, b, expected;
};

TEST(RectTest, IntersectKeepsTouchingEdgesAndZeroesDisjoint)
{
    // For example, (0,0,10,10) and (10,0,10,10) share only x 10, so the result starts there with
    // width 0 and full height 10.
    const RectPairCase cases[] = {
        {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(10, 0, 0, 10)}, // touching: zero width kept
        {Rect(0, 0, 10, 10), Rect(11, 0, 5, 5), Rect(0, 0, 0, 0)},     // apart: all zero
        {Rect(0, 0, 10, 10), Rect(0, 12, 5, 5), Rect(0, 0, 0, 0)},
        {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), Rect(2, 3, 4, 5)},
        {Rect(-5, -5, 20, 20), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
        {Rect(5, 5, 0, 0), Rect(0, 0, 10, 10), Rect(5, 5, 0, 0)}, // empty inside keeps position
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rect::Intersect(c.a, c.b), c.expected);
        EXPECT_EQ(Rect::Intersect(c.b, c.a), c.expected);
    }
}

TEST(RectTest, UnionIncludesEmptyRectangles)
{
    // For example, (0,0,10,10) and (20,5,5,10) reach right 20+5=25 and bottom 5+10=15, which gives
    // (0,0,25,15).
    const RectPairCase cases[] = {
        {Rect(0, 0, 10, 10), Rect(20, 5, 5, 10), Rect(0, 0, 25, 15)},
        {Rect(0, 0, 0, 0), Rect(20, 20, 5, 5), Rect(0, 0, 25, 25)}, // empty at origin pulls the union
        {Rect(-3, 4, 2, 2), Rect(1, 1, 1, 1), Rect(-3, 1, 5, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rect::UnionWith(c.a, c.b), c.expected);
}

TEST(RectTest, ContainsExcludesRightAndBottomEdges)
{
    Rect r(3, 4, 5, 6);
    // r covers x 3 to 7 and y 4 to 9, so x 8 (3+5) and y 10 (4+6) fall outside.
    const std::tuple<int, int, bool> cases[] = {{3, 4, true}, {7, 4, true},   {8, 4, false}, {2, 4, false},
                                                {3, 9, true}, {3, 10, false}, {3, 3, false}};
    for (auto [x, y, in] : cases) {
        EXPECT_EQ(r.ContainsXY(x, y), in) << x << "," << y;
        EXPECT_EQ(r.ContainsPoint(Point(x, y)), in);
    }
    // A rectangle of zero width contains no point, not even its own corner.
    EXPECT_FALSE(Rect(3, 4, 0, 6).ContainsXY(3, 4));
}

TEST(RectTest, OverlapsIsStrict)
{
    // Sharing an edge is not overlap. A zero-size rectangle strictly inside does overlap, but one
    // on the corner does not.
    const std::tuple<Rect, Rect, bool> cases[] = {
        {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), false},
        {Rect(0, 0, 10, 10), Rect(0, 10, 5, 5), false},
        {Rect(0, 0, 10, 10), Rect(9, 9, 5, 5), true},
        {Rect(0, 0, 10, 10), Rect(5, 5, 0, 0), true},  // zero-sized strictly inside
        {Rect(0, 0, 10, 10), Rect(0, 0, 0, 0), false}, // zero-sized on the corner
    };
    for (const auto& [a, b, overlap] : cases) {
        EXPECT_EQ(Rect::Overlaps(a, b), overlap);
        EXPECT_EQ(Rect::Overlaps(b, a), overlap);
    }
}

TEST(RectTest, IntersectNearIntLimitsDoesNotWrap)
{
    Rect big(0x7FFFFF00, 0, 0x7FFFFFFF, 10);
    // big's right edge, x plus width, lies past the int range. The intersection must still be the
    // small rectangle and must not wrap around.
    EXPECT_EQ(Rect::Intersect(big, Rect(0x7FFFFF10, 0, 16, 10)), Rect(0x7FFFFF10, 0, 16, 10));
    // Hit tests near the limit: the right and bottom edges lie beyond INT_MAX.
    const Rect edge(0x7FFFFFF0, 0x7FFFFFF0, 100, 100);
    EXPECT_TRUE(edge.ContainsXY(0x7FFFFFFE, 0x7FFFFFF0));
    EXPECT_TRUE(edge.ContainsPoint(Point(0x7FFFFFF0, 0x7FFFFFFE)));
    EXPECT_FALSE(edge.ContainsXY(0x7FFFFFEF, 0x7FFFFFF0));
}

TEST(RectTest, FloatAndDoubleRectangles)
{
    RectF f(0.5f, 0.5f, 1.0f, 1.0f);
    EXPECT_TRUE(f.ContainsXY(0.5f, 1.49f));
    EXPECT_FALSE(f.ContainsXY(1.5f, 1.0f));
    // 1e8 + 1 rounds back to 1e8 in float, so the point at 1e8 is outside the zero-width edge.
    EXPECT_FALSE(RectF(1e8f, 0, 1.0f, 1.0f).ContainsXY(1e8f, 0.5f));
    EXPECT_EQ(RectF::UnionWith(RectF(0, 0, 1, 1), RectF(2, 2, 1, 1)), RectF(0, 0, 3, 3));

    // Touching at x 10 gives width 0, as with ints. At 10.5 there is a gap, so the result is all
    // zeros.
    EXPECT_EQ(RectD::Intersect(RectD(0, 0, 10, 10), RectD(10, 2, 5, 5)), RectD(10, 2, 0, 5));
    EXPECT_EQ(RectD::Intersect(RectD(0, 0, 10, 10), RectD(10.5, 2, 5, 5)), RectD(0, 0, 0, 0));
}

TEST(RectTest, PointVectorAndSign)
{
    EXPECT_EQ(Point(1, 2), Point(1, 2));
    EXPECT_NE(Point(1, 2), Point(2, 1));
    EXPECT_FLOAT_EQ(Vector2F(3, 4).Length(), 5.0f);
    EXPECT_EQ(Sign(2.5f), 1);
    EXPECT_EQ(Sign(-0.1f), -1);
    EXPECT_EQ(Sign(0.0f), 0);
    // Negative zero gives 0, the same as positive zero.
    EXPECT_EQ(Sign(-0.0f), 0);
}

} // namespace
