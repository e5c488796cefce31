// The grid of a page turn: 10 x 10 cells of two textured triangles each over a snapshot. Every grid
// point is computed once per update and copied to the (up to six) vertices that share it, so the
// triangles stay joined however the page bends.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Pavo {

class Graphics;
class Image;

// Grid points ordered by u, then v.
struct PageMeshPointLess
{
    bool operator()(const std::pair<float, float>& a, const std::pair<float, float>& b) const
    {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    }
};

class PageMesh
{
public:
    static constexpr int32_t CELLS = 10;
    static constexpr int32_t VERTEX_COUNT = 6 * CELLS * CELLS;

    using PointMap = std::map<std::pair<float, float>, std::vector<TexturedVertex*>, PageMeshPointLess>;

    int32_t mCellsAcross = CELLS;
    int32_t mCellsDown = CELLS;
    // Two triangles per cell, cell by cell (columns outer, rows inner); zero until Update.
    std::array<TexturedVertex, VERTEX_COUNT> mVertices{};
    // (u, v) of each grid point to the vertices lying there.
    PointMap mPointMap;

    PageMesh() = default;
    // The map points into the mesh's own vertices.
    PageMesh(const PageMesh&) = delete;
    PageMesh& operator=(const PageMesh&) = delete;

    // Lays out the cells and fills the point map.
    void Build();
    // The page at t (0 flat, 1 turned away to the left) over the rectangle (x, y, w, h): every point
    // moves left by up to twice its x and sinks by up to a tenth of the height, the sides more than
    // the middle.
    void Update(float t, const Rect& rect);
    // The triangles textured with the image; u and v are fractions of its size.
    void Draw(Graphics& graphics, Image* image);
};

} // namespace Pavo
