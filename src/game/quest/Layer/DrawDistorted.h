// An image drawn through the scene's distortion: a 5 x 5 grid of cells, each corner displaced,
// two textured triangles per cell.
#pragma once

#include <cstdint>

namespace Pavo {

class Graphics;
class Image;
class SceneDistortion;

constexpr int32_t kDistortionCells = 5;

// The image stretched over (x0, y0, width, height) in the context's coordinates; every vertex
// carries `color` (0xAARRGGBB). A null distortion draws the grid undisplaced.
void DrawDistorted(const SceneDistortion* distortion, Graphics* g, Image* image, uint32_t color, int32_t x0,
                   int32_t y0, int32_t width, int32_t height);

} // namespace Pavo
