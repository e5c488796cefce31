// Pie-shaped sectors of an image, drawn as one textured triangle per octant they touch.
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

#include <cmath>
#include <numbers>

namespace Pavo {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kQuarterPi = std::numbers::pi / 4;

} // namespace

// Corners and edge midpoints of the square from -1 to 1, one per octant boundary, starting
// straight up and turning towards the left; a negative k gives the centre and k of 8 or more
// wraps.
Vector2F Graphics::GetOctantCorner(int32_t k)
{
    static const Vector2F kCorners[8] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
    if (k < 0)
        return Vector2F(0, 0);
    return kCorners[k % 8];
}

void Graphics::DrawImageSector(Image* image, double start, double end, double rotation, const Rect& src,
                               const Rect& dest)
{
    // Angles are taken relative to the rotation, which is applied to the geometry later.
    double p = start - rotation;
    double q = end - rotation;
    // A turn count from a subtraction loop could run for ever on huge or non-finite angles.
    if (!std::isfinite(p) || !std::isfinite(q))
        return;
    // Moves the start into [0, 2π) and shifts the end by the same amount: start -π/2 and end 0
    // become 3π/2 and 2π.
    if (p >= kTwoPi || p < 0) {
        double reduced = std::fmod(p, kTwoPi);
        if (reduced < 0)
            reduced += kTwoPi;
        if (reduced >= kTwoPi) // a tiny negative angle rounds up to a whole turn
            reduced = 0;
        q += reduced - p;
        p = reduced;
    }
    // An empty or reversed span draws nothing.
    if (p >= q)
        return;
    // A span of a full turn or more is drawn as exactly one turn.
    if (q - p >= kTwoPi) {
        p = 0;
        q = kTwoPi;
    }

    // The image colour is carried by the vertices.
    const uint32_t color = GetImageColor().ToARGB();
    const float hw = static_cast<float>(dest.mWidth) * 0.5f;
    const float hh = static_cast<float>(dest.mHeight) * 0.5f;
    const Vector2F center(static_cast<float>(dest.mX) + hw, static_cast<float>(dest.mY) + hh);
    // Half the source rectangle in texture coordinates: a 64-wide source in a 256-wide image gives
    // hu 0.125.
    const float hu = static_cast<float>(src.mWidth) / (2.0f * static_cast<float>(image->mWidth));
    const float hv = static_cast<float>(src.mHeight) / (2.0f * static_cast<float>(image->mHeight));
    const Vector2F texCenter(static_cast<float>(src.mX) / static_cast<float>(image->mWidth) + hu,
                             static_cast<float>(src.mY) / static_cast<float>(image->mHeight) + hv);

    RowMatrix3 turn;
    const RowMatrix3* rotationMatrix = nullptr;
    // Without rotation the matrix pointer stays null and the octants skip transforming.
    if (rotation != 0) {
        RowMatrix3::Rotate(turn, static_cast<float>(rotation));
        rotationMatrix = &turn;
    }

    // Octant indices of both ends and the angle left inside each; last can exceed 7 because the
    // end can reach almost 4π, hence the % 8 below. Example: π/3 to π gives first 1 and last 4, s
    // π/12 and e 0, so octants 1, 2 and 3 are drawn and 4 is skipped.
    const int32_t first = static_cast<int32_t>(p / kQuarterPi);
    const int32_t last = static_cast<int32_t>(q / kQuarterPi);
    const double s = p - first * kQuarterPi;
    const double e = q - last * kQuarterPi;
    auto octant = [&](int32_t k, double from, double to) {
        DrawImageSectorOctant(image, k, from, to, center, hw, hh, texCenter, hu, hv, color, rotationMatrix);
    };
    if (first == last) {
        octant(first, s, e);
        return;
    }
    octant(first, s, kQuarterPi);
    for (int32_t i = first + 1; i < last; ++i)
        octant(i % 8, 0, kQuarterPi);
    // An end on an octant boundary leaves nothing in the last octant.
    if (e != 0)
        octant(last % 8, 0, e);
}

void Graphics::DrawImageSectorOctant(Image* image, int32_t k, double from, double to, const Vector2F& center,
                                     float halfWidth, float halfHeight, const Vector2F& texCenter, float halfU,
                                     float halfV, uint32_t color, const RowMatrix3* rotation)
{
    // The octant runs from corner k to the next one, wrapping 7 to 0.
    Vector2F c1 = GetOctantCorner(k);
    Vector2F c2 = GetOctantCorner(k == 7 ? 0 : k + 1);
    // Octants 1, 2, 5 and 6 lie on a vertical side of the square and the rest on a horizontal one;
    // diagonalStart and axisStart mark those beginning at a corner or at an axis, which decides
    // whether tan is measured from the start or from the far end.
    const bool diagonalStart = k == 1 || k == 5;
    const bool axisStart = k == 0 || k == 4;
    // A start inside the octant slides the first corner along its side to where the ray crosses
    // it: in octant 0 at π/8 it moves left by tan(π/8), about 0.414, to (-0.414, -1).
    if (from != 0) {
        if (c2.mY != c1.mY)
            c1.mY -= static_cast<float>(Sign(c1.mX) *
                                        (diagonalStart ? 1 - std::tan(kQuarterPi - from) : std::tan(from)));
        else
            c1.mX += static_cast<float>(Sign(c1.mY) * (!axisStart ? 1 - std::tan(kQuarterPi - from) : std::tan(from)));
    }
    // Likewise an end short of the boundary pulls the second corner back along the same side.
    if (to != kQuarterPi) {
        if (c2.mY == c1.mY)
            c2.mX -= static_cast<float>(Sign(c1.mY) * (!axisStart ? std::tan(kQuarterPi - to) : 1 - std::tan(to)));
        else
            c2.mY += static_cast<float>(Sign(c1.mX) * (diagonalStart ? std::tan(kQuarterPi - to) : 1 - std::tan(to)));
    }

    // Texture coordinates come from the unrotated corners, so rotation turns the drawn triangle
    // while the sampled part of the image stays at the unrotated angles.
    TexturedVertex v[3];
    v[0].u = texCenter.mX + halfU * c1.mX;
    v[0].v = texCenter.mY + halfV * c1.mY;
    v[1].u = texCenter.mX + halfU * c2.mX;
    v[1].v = texCenter.mY + halfV * c2.mY;
    v[2].u = texCenter.mX;
    v[2].v = texCenter.mY;
    if (rotation) {
        RowMatrix3::TransformPoint(*rotation, c1);
        RowMatrix3::TransformPoint(*rotation, c2);
    }
    // Corners scale by the destination half sizes, so the sector is bounded by the destination
    // rectangle rather than a circle.
    v[0].x = center.mX + c1.mX * halfWidth;
    v[0].y = center.mY + c1.mY * halfHeight;
    v[1].x = center.mX + c2.mX * halfWidth;
    v[1].y = center.mY + c2.mY * halfHeight;
    v[2].x = center.mX;
    v[2].y = center.mY;
    for (TexturedVertex& vertex : v)
        vertex.color = color;
    // The colour is the vertices': with the call's too, software and 3-D would both apply it twice.
    const bool colorize = mColorizeImages;
    mColorizeImages = false;
    DrawTexturedTriangle(image, v);
    // The caller's setting is put back after the draw.
    mColorizeImages = colorize;
}

} // namespace Pavo
