/*
 * Builds 3 x 3 float transforms. Matrix3x3's Pre* steps multiply a new step onto the left, so each
 * applies after what the matrix already does; its products go through double and are rounded to
 * float after every addition. RowMatrix3 multiplies on the right in plain single precision. It
 * maps points as row vectors with a divide by the third coordinate. The two types share no state.
 */
#include "framework/graphics/Matrix3x3.h"

#include <cmath>

namespace Pavo {

Matrix3x3::Matrix3x3()
{
    LoadIdentity();
}

void Matrix3x3::LoadIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void Matrix3x3::Multiply(const Matrix3x3& m, const Matrix3x3& left, Matrix3x3& out)
{
    // Results go to a temporary first so that out may be the same object as m or left without
    // overwriting inputs still being read.
    float result[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The product of two floats is exact in double; the sum is rounded to float after
            // every addition, which is what the results are compared against.
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum = static_cast<float>(static_cast<double>(sum) +
                                         static_cast<double>(left.m[r][k]) * static_cast<double>(m.m[k][c]));
            result[r][c] = sum;
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = result[r][c];
}

void Matrix3x3::PreTranslate(Matrix3x3& m, float x, float y)
{
    Matrix3x3 t;
    t.m[0][2] = x;
    t.m[1][2] = y;
    // Gives m := t x m. Identity, then PreTranslate(5, 3), then PreScale(2, 2) maps (1, 1) to (6,
    // 4), then to (12, 8).
    Multiply(m, t, m);
}

void Matrix3x3::PreRotate(Matrix3x3& m, float angle)
{
    // Sine and cosine are taken in double and rounded to float once.
    float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    Matrix3x3 r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    Multiply(m, r, m);
}

void Matrix3x3::PreScale(Matrix3x3& m, float sx, float sy)
{
    Matrix3x3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    Multiply(m, s, m);
}

Vector2F Matrix3x3::Transform(const Vector2F& p) const
{
    return Vector2F(m[0][0] * p.mX + m[0][1] * p.mY + m[0][2], m[1][0] * p.mX + m[1][1] * p.mY + m[1][2]);
}

// Exact float comparison: -0.0 equals 0.0, and a matrix holding NaN never equals anything.
bool Matrix3x3::operator==(const Matrix3x3& o) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

RowMatrix3::RowMatrix3()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

RowMatrix3 RowMatrix3::Identity()
{
    return RowMatrix3();
}

RowMatrix3 RowMatrix3::Zero()
{
    RowMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = 0.0f;
    return r;
}

void RowMatrix3::Multiply(RowMatrix3& m, const RowMatrix3& q)
{
    // The temporary keeps the old entries of m in use until every product is done.
    float result[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += m.m[r][k] * q.m[k][c];
            result[r][c] = sum;
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = result[r][c];
}

void RowMatrix3::Rotate(RowMatrix3& m, float angle)
{
    float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    RowMatrix3 r;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    Multiply(m, r);
}

void RowMatrix3::TransformPoint(const RowMatrix3& m, Vector2F& p)
{
    const float in[3] = {p.mX, p.mY, 1.0f};
    float out[3];
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
            sum += in[k] * m.m[k][c];
        out[c] = sum;
    }
    // For a matrix whose third column is (0, 0, 1), such as the identity or a rotation, out[2] is
    // 1 and the divide changes nothing.
    p.mX = out[0] / out[2];
    p.mY = out[1] / out[2];
}

} // namespace Pavo
