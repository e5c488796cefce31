// One corner of a textured triangle.
#pragma once

#include <cstdint>

namespace Pavo {

struct TexturedVertex
{
    float x; // destination position, before the drawing context's translation
    float y;
    float u; // texture coordinates, 0..1 over the whole source image
    float v;
    uint32_t color; // 0xAARRGGBB modulating the texel; 0 = the colour of the whole call
};

// Vertex arrays are handed to the rasterizer as 20-byte records.
static_assert(sizeof(TexturedVertex) == 20, "TexturedVertex must stay 20 bytes");

} // namespace Pavo
