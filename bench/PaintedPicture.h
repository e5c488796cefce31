// Painted-looking pictures for the benchmarks that draw scene layers.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace PavoBench {

// Runs of opaque, clear and translucent pixels, as painted layers are (all opaque when opaque).
inline std::vector<uint32_t> PaintedPicture(uint32_t seed, int w, int h, bool opaque)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        int left = 0, cls = 0;
        for (int x = 0; x < w; ++x) {
            if (left == 0) {
                const int k = int(rng() % 100);
                cls = k < 45 ? 0 : k < 80 ? 1 : 2;
                left = 4 + int(rng() % 60);
            }
            --left;
            const uint32_t a = opaque || cls == 0 ? 255 : cls == 1 ? 0 : 40 + rng() % 200;
            px[size_t(y) * w + x] = a << 24 | (rng() & 0xFFFFFF);
        }
    }
    return px;
}

} // namespace PavoBench
