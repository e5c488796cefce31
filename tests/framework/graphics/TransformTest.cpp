/*
 * Unit tests that fix the behaviour of two 3x3 matrix types and of the drawing transform built on
 * them. The Matrix3x3 tests show that Multiply(m, left, out) yields left × m, rounding to float
 * after each addition, and that the Pre steps act after what the matrix already does. The
 * RowMatrix3 tests check its row-vector convention against PreRotate. The DrawTransform tests use
 * only Scale, Rotate, Translate, MakeGeneral and UpdateMatrix, then read the fields directly. They
 * check which step sequences keep the component form, where translations are stored, and that the
 * matrix matches the component formulas.
 */
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/TexturedVertex.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace Pavo;

namespace {

// Reads exactly nine values row by row, so the list reads as the matrix written out and must hold
// at least nine entries.
Matrix3x3 Make(std::initializer_list<float> v)
{
    Matrix3x3 m;
    auto it = v.begin();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = *it++;
    return m;
}

TEST(Matrix3x3Test, MultiplyIsLeftTimesM)
{
    Matrix3x3 m = Make({1, 2, 3, 4, 5, 6, 0, 0, 1});
    Matrix3x3 left = Make({0, 1, 0, 1, 0, 0, 0, 0, 1}); // swaps the rows of m
    Matrix3x3 out;
    // Since left only swaps rows 0 and 1, the result shows the operand order: left × m swaps m's
    // rows, while m × left would swap its columns to (2 1 3; 5 4 6; 0 0 1).
    Matrix3x3::Multiply(m, left, out);
    EXPECT_EQ(out, Make({4, 5, 6, 1, 2, 3, 0, 0, 1}));
}

TEST(Matrix3x3Test, MultiplyRoundsTheRunningSumToFloat)
{
    // 1 + 2^-24 is lost when the sum is rounded after the first addition; the last product then
    // brings 2^-24 back only if the sum was kept wider.
    const float tiny = std::ldexp(1.0f, -24);
    Matrix3x3 left = Make({1, 1, 1, 0, 1, 0, 0, 0, 1});
    // Column 0 of m is (1, tiny, tiny), so out[0][0] is 1 + tiny + tiny. 1 + 2^-23 is
    // representable in float, so a wider sum would fail this test.
    Matrix3x3 m = Make({1, 0, 0, tiny, 1, 0, tiny, 0, 1});
    Matrix3x3 out;
    Matrix3x3::Multiply(m, left, out);
    EXPECT_EQ(out.m[0][0], 1.0f);
}

TEST(Matrix3x3Test, PreStepsApplyAfterTheExistingTransform)
{
    Matrix3x3 m;
    Matrix3x3::PreScale(m, 2, 3);
    // Each Pre step acts on the output of the existing matrix: (1,1) is scaled to (2,3), then
    // moved by (10,20).
    Matrix3x3::PreTranslate(m, 10, 20);
    // scale first, then translate
    Vector2F p = m.Transform(Vector2F(1, 1));
    EXPECT_EQ(p, Vector2F(12, 23));

    Matrix3x3 r;
    Matrix3x3::PreTranslate(r, 5, 0);
    Matrix3x3::PreRotate(r, float(M_PI / 2));
    // (0,0) -> (5,0) -> turned a quarter: x' = cos*x + sin*y = ~0, y' = -sin*x + cos*y = -5
    Vector2F q = r.Transform(Vector2F(0, 0));
    EXPECT_NEAR(q.mX, 0.0f, 1e-6f);
    EXPECT_NEAR(q.mY, -5.0f, 1e-6f);
}

TEST(Matrix3x3Test, RowMatrixTurnsLikePreRotate)
{
    const float angles[] = {0.0f, 0.3f, 1.0f, -2.0f, 3.1f};
    // For each angle, including a negative one and one near pi, the row-matrix rotation must send
    // (3,-7) where the column matrix does, within 1e-5.
    for (float a : angles) {
        Matrix3x3 col;
        Matrix3x3::PreRotate(col, a);
        RowMatrix3 row = RowMatrix3::Identity();
        RowMatrix3::Rotate(row, a);
        Vector2F p(3.0f, -7.0f);
        Vector2F expect = col.Transform(p);
        RowMatrix3::TransformPoint(row, p);
        EXPECT_NEAR(p.mX, expect.mX, 1e-5f) << a;
        EXPECT_NEAR(p.mY, expect.mY, 1e-5f) << a;
    }
    // m := m x R: for row vectors an existing translation is applied first, then turned.
    RowMatrix3 moved = RowMatrix3::Identity();
    // In the row-vector convention the translation sits in row 2, where Matrix3x3 keeps it in
    // column 2.
    moved.m[2][0] = 4.0f;
    moved.m[2][1] = 1.0f;
    RowMatrix3::Rotate(moved, float(M_PI / 2));
    Vector2F origin(0, 0);
    RowMatrix3::TransformPoint(moved, origin); // (4, 1) turned a quarter: (1, -4)
    EXPECT_NEAR(origin.mX, 1.0f, 1e-5f);
    EXPECT_NEAR(origin.mY, -4.0f, 1e-5f);
    RowMatrix3 product = RowMatrix3::Identity();
    product.m[0][1] = 2.0f;
    RowMatrix3 right = RowMatrix3::Identity();
    right.m[1][0] = 3.0f;
    // Multiply overwrites its first argument with first × second.
    RowMatrix3::Multiply(product, right); // (1 2; 0 1) x (1 0; 3 1) = (7 2; 3 1)
    EXPECT_EQ(product.m[0][0], 7.0f);
    EXPECT_EQ(product.m[0][1], 2.0f);
    EXPECT_EQ(product.m[1][0], 3.0f);
    EXPECT_EQ(product.m[1][1], 1.0f);

    RowMatrix3 z = RowMatrix3::Zero();
    EXPECT_EQ(z.m[2][2], 0.0f);
    RowMatrix3 scaleW = RowMatrix3::Identity();
    scaleW.m[2][2] = 2.0f; // w = 2 divides the result
    Vector2F p(4, 6);
    // TransformPoint divides x and y by the resulting w, so w = 2 halves (4,6) to (2,3).
    RowMatrix3::TransformPoint(scaleW, p);
    EXPECT_EQ(p, Vector2F(2, 3));
}

// One table row: the steps applied to a fresh transform, and the flags, x scale and angle it must
// end with.
struct TransformCase
{
    const char* name;
    std::function<void(DrawTransform&)> steps;
    bool general;
    bool hasScale;
    bool hasRotation;
    float scaleX;
    float angle;
};

TEST(DrawTransformTest, WhenTheTransformStaysSimple)
{
    // Scales multiply only while the transform stays simple. For example, 0.5 then -2 gives
    // exactly -1 and stays simple, but scaling an already mirrored x again, by -1 or 2, turns it
    // general. General rows keep the component values from the moment of the switch: "scale then
    // rotate" still reports x scale 2 and no rotation.
    const TransformCase cases[] = {
        {"mirror", [](DrawTransform& t) { t.Scale(-1, 1); }, false, true, false, -1, 0},
        {"negative x other than -1", [](DrawTransform& t) { t.Scale(-2, 1); }, true, false, false, 1, 0},
        {"negative y", [](DrawTransform& t) { t.Scale(1, -1); }, true, false, false, 1, 0},
        {"translate then scale",
         [](DrawTransform& t) {
             t.Translate(5, 0);
             t.Scale(2, 2);
         },
         true, false, false, 1, 0},
        {"scale then rotate",
         [](DrawTransform& t) {
             t.Scale(2, 2);
             t.Rotate(0.1f);
         },
         true, true, false, 2, 0},
        {"rotate then scale",
         [](DrawTransform& t) {
             t.Rotate(0.1f);
             t.Scale(2, 2);
         },
         true, false, true, 1, 0.1f},
        {"rotations add",
         [](DrawTransform& t) {
             t.Rotate(0.1f);
             t.Rotate(0.2f);
         },
         false, false, true, 1, 0.1f + 0.2f},
        {"scales multiply",
         [](DrawTransform& t) {
             t.Scale(2, 3);
             t.Scale(0.5f, 2);
         },
         false, true, false, 1, 0},
        {"half then mirror twice",
         [](DrawTransform& t) {
             t.Scale(0.5f, 1);
             t.Scale(-2, 1);
         },
         false, true, false, -1, 0},
        {"mirror twice",
         [](DrawTransform& t) {
             t.Scale(-1, 1);
             t.Scale(-1, 1);
         },
         true, true, false, -1, 0},
        {"mirror then enlarge",
         [](DrawTransform& t) {
             t.Scale(-1, 1);
             t.Scale(2, 1);
         },
         true, true, false, -1, 0},
        {"translate after rotate",
         [](DrawTransform& t) {
             t.Rotate(0.5f);
             t.Translate(1, 2);
         },
         false, false, true, 1, 0.5f},
    };
    for (const auto& c : cases) {
        DrawTransform t;
        c.steps(t);
        EXPECT_EQ(t.mGeneral, c.general) << c.name;
        EXPECT_EQ(t.mHasScale, c.hasScale) << c.name;
        EXPECT_EQ(t.mHasRotation, c.hasRotation) << c.name;
        EXPECT_EQ(t.mScaleX, c.scaleX) << c.name;
        EXPECT_EQ(t.mAngle, c.angle) << c.name;
        if (!t.mGeneral) {
            // The simple form keeps x scale non-negative or exactly -1, and y scale non-negative;
            // general transforms are not checked.
            EXPECT_TRUE(t.mScaleX >= 0 || t.mScaleX == -1.0f) << c.name;
            EXPECT_GE(t.mScaleY, 0) << c.name;
        }
    }
}

TEST(DrawTransformTest, TranslationGoesToPreOrPost)
{
    DrawTransform t;
    // On a fresh transform a translation becomes the pre-translation and marks the matrix dirty.
    // UpdateMatrix rebuilds the matrix, clears the flag and puts the offset in column 2.
    t.Translate(3, 4);
    EXPECT_TRUE(t.mDirty);
    t.UpdateMatrix();
    EXPECT_FALSE(t.mDirty);
    EXPECT_EQ(t.mMatrix.m[0][2], 3.0f);
    EXPECT_EQ(t.mMatrix.m[1][2], 4.0f);
    EXPECT_EQ(t.mPreTransX, 3.0f);

    DrawTransform s;
    s.Scale(2, 2);
    // Once a scale is set, a translation goes to the post-translation, which is added after
    // scaling.
    s.Translate(7, 8);
    EXPECT_EQ(s.mPreTransX, 0.0f);
    EXPECT_EQ(s.mPostTransX, 7.0f);
    EXPECT_EQ(s.mPostTransY, 8.0f);
}

TEST(DrawTransformTest, MatrixMatchesComponents)
{
    // Rotation: p -> post + R (p + pre).
    DrawTransform t;
    t.Translate(1, 2);
    t.Rotate(float(M_PI / 2));
    // This translation follows a rotation, so it is stored as the post-translation rather than
    // added to the pre-translation.
    t.Translate(10, 20);
    t.UpdateMatrix();
    Vector2F p = t.mMatrix.Transform(Vector2F(0, 0)); // (1,2) turned: (2, -1), then + (10, 20)
    EXPECT_NEAR(p.mX, 12.0f, 1e-5f);
    EXPECT_NEAR(p.mY, 19.0f, 1e-5f);

    // The post-translation is not itself turned by a later rotation in the simple form.
    t.Rotate(float(M_PI / 2));
    t.UpdateMatrix();
    p = t.mMatrix.Transform(Vector2F(0, 0)); // (1,2) turned by pi: (-1, -2), then + (10, 20)
    EXPECT_NEAR(p.mX, 9.0f, 1e-5f);
    EXPECT_NEAR(p.mY, 18.0f, 1e-5f);

    // Scale: p -> post + S p.
    DrawTransform s;
    s.Scale(-1, 3);
    // The post-translation is added after the mirror: (2,2) -> (-2,6) -> (3,12).
    s.Translate(5, 6);
    s.UpdateMatrix();
    EXPECT_EQ(s.mMatrix.Transform(Vector2F(2, 2)), Vector2F(3, 12));

    // Becoming general keeps what the components did, then applies the new step after it.
    DrawTransform g;
    g.Translate(5, 0);
    // Scaling after a pre-translation turns the transform general, and the matrix is read below
    // without UpdateMatrix. So the switch itself leaves it current: (1,1) -> (6,1) -> (12,2).
    g.Scale(2, 2);
    EXPECT_EQ(g.mMatrix.Transform(Vector2F(1, 1)), Vector2F(12, 2));
    g.Translate(1, 1);
    EXPECT_EQ(g.mMatrix.Transform(Vector2F(1, 1)), Vector2F(13, 3));
    // MakeGeneral on a transform that is already general must leave the matrix as it is.
    g.MakeGeneral(); // already general: unchanged
    EXPECT_EQ(g.mMatrix.Transform(Vector2F(1, 1)), Vector2F(13, 3));

    // In the general form rotations and scales also apply after what the matrix already does.
    DrawTransform r;
    r.Scale(2, 1);
    // Scale then rotate goes general, as in the table row, so the turn applies to the already
    // scaled point.
    r.Rotate(float(M_PI / 2)); // (1, 0) -> (2, 0) -> turned: (0, -2)
    Vector2F turned = r.mMatrix.Transform(Vector2F(1, 0));
    EXPECT_NEAR(turned.mX, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.mY, -2.0f, 1e-6f);
    r.Scale(1, 3); // then y tripled
    turned = r.mMatrix.Transform(Vector2F(1, 0));
    EXPECT_NEAR(turned.mX, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.mY, -6.0f, 1e-6f);
}

TEST(DrawTransformTest, FreshTransformIsIdentity)
{
    DrawTransform t;
    EXPECT_TRUE(t.mDirty);
    EXPECT_FALSE(t.mGeneral);
    // MakeGeneral on a fresh transform must yield the same matrix as a default-constructed
    // Matrix3x3.
    t.MakeGeneral();
    EXPECT_TRUE(t.mGeneral);
    EXPECT_EQ(t.mMatrix, Matrix3x3());
    // Pins TexturedVertex at 20 bytes, so any change to its fields or padding fails here.
    EXPECT_EQ(sizeof(TexturedVertex), 20u);
}

} // namespace
