/*
 * Build maps each grid point (u, v) to the vertices that share it. Update computes each point's
 * position once and writes it into all of those vertices, and Draw hands the array to the
 * graphics. Build must run before Update.
 */
#include "framework/widgets/PageMesh.h"

#include "framework/graphics/Graphics.h"

#include <cmath>

namespace Pavo {

void PageMesh::Build()
{
    // Grid-point offsets of the six corners of a cell: triangles (0, 1, 2) and (3, 4, 5).
    static constexpr int32_t kCorner[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    mPointMap.clear();
    for (int32_t i = 0; i < mCellsAcross; ++i) {
        for (int32_t j = 0; j < mCellsDown; ++j) {
            for (int32_t k = 0; k < 6; ++k) {
                // Cell (i, j) owns the six vertices starting at 6 x (j x across + i); with 10
                // across, cell (2, 1) starts at 72.
                TexturedVertex* vertex = &mVertices[6 * (j * mCellsAcross + i) + k];
                const float u = static_cast<float>(i + kCorner[k][0]) / static_cast<float>(mCellsAcross);
                const float v = static_cast<float>(j + kCorner[k][1]) / static_cast<float>(mCellsDown);
                // A corner shared by neighbouring cells comes from the same integer divided by the
                // same count, so it lands on one key.
                mPointMap[{u, v}].push_back(vertex);
            }
        }
    }
}

void PageMesh::Update(float t, const Rect& rect)
{
    const int32_t drop = rect.mHeight / 10;
    for (auto& [point, vertices] : mPointMap) {
        const float u = point.first;
        const float v = point.second;
        const float cx = std::trunc(u * static_cast<float>(rect.mWidth) + static_cast<float>(rect.mX));
        const float cy = std::trunc(v * static_cast<float>(rect.mHeight) + static_cast<float>(rect.mY));
        // u = 0 or 1 gives f = 1, and u = 0.5 gives 0.5, so the edges move twice as far as the
        // middle.
        const float f = std::fabs(u - 0.5f) + 0.5f;
        const TexturedVertex placed{cx + f * (-2.0f * cx * t), cy + f * (static_cast<float>(drop) * t), u, v,
                                    0xFFFFFFFFu};
        for (TexturedVertex* vertex : vertices)
            *vertex = placed;
    }
}

void PageMesh::Draw(Graphics& graphics, Image* image)
{
    // Two triangles per cell: 200 for 10 x 10.
    graphics.DrawTexturedTriangles(image, mVertices.data(), 2 * mCellsAcross * mCellsDown);
}

} // namespace Pavo
