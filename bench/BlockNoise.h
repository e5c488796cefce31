// Opaque colour noise in 2 x 2 blocks for the frame benchmarks: neighbouring texels differ, so a
// wrong texel shows when the two sides are compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace PavoBench {

inline std::vector<uint32_t> BlockNoise(uint32_t seed, int width, int height)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(size_t(width) * height);
    for (int y = 0; y + 1 < height; y += 2)
        for (int x = 0; x + 1 < width; x += 2) {
            const uint32_t c = 0xFF000000u | (rng() & 0xFFFFFFu);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    p[size_t(y + dy) * width + x + dx] = c;
        }
    return p;
}

} // namespace PavoBench
