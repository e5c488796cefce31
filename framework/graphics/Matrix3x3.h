// 3 x 3 float matrices: Matrix3x3 maps column vectors, RowMatrix3 maps row vectors.
#pragma once

#include "framework/graphics/Vector2F.h"

namespace Pavo {

class Matrix3x3
{
public:
    // Row-major: m[row][column]. x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
    float m[3][3];

    // Identity.
    Matrix3x3();

    void LoadIdentity();

    // out = left x m. Every product is added to a running sum that starts at 0 and is rounded to
    // float after each addition. out may alias m or left.
    static void Multiply(const Matrix3x3& m, const Matrix3x3& left, Matrix3x3& out);
    // Each of these applies its step after everything the matrix already does: m := T x m.
    static void PreTranslate(Matrix3x3& m, float x, float y);
    // A positive angle (radians) turns the picture counter-clockwise as seen with y pointing down.
    static void PreRotate(Matrix3x3& m, float angle);
    static void PreScale(Matrix3x3& m, float sx, float sy);

    Vector2F Transform(const Vector2F& p) const;

    bool operator==(const Matrix3x3& o) const;
    bool operator!=(const Matrix3x3& o) const { return !(*this == o); }
};

class RowMatrix3
{
public:
    float m[3][3];

    // Identity.
    RowMatrix3();

    static RowMatrix3 Identity();
    static RowMatrix3 Zero();

    // m := m x q, single precision.
    static void Multiply(RowMatrix3& m, const RowMatrix3& q);
    // m := m x R with R = (cos a, -sin a, 0; sin a, cos a, 0; 0 0 1): for a row vector the same
    // turn as Matrix3x3::PreRotate.
    static void Rotate(RowMatrix3& m, float angle);
    // (x, y, 1) x m, then divided by the third output; written back into p.
    static void TransformPoint(const RowMatrix3& m, Vector2F& p);
};

} // namespace Pavo
