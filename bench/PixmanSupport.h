// What the pixman sides of the frame benchmarks share: pictures handed to pixman premultiplied,
// and the per-channel comparison of the two sides' pixels.
#pragma once

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace PavoBench {

// A premultiplied copy of straight-alpha pixels kept in `store`, wrapped as a pixman image.
inline pixman_image_t* PixmanCopy(const std::vector<uint32_t>& px, int w, int h, std::vector<uint32_t>& store)
{
    store.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = px[i] >> 24;
        auto ch = [&](int s) { return (((px[i] >> s) & 0xFF) * a + 127) / 255 << s; };
        store[i] = a << 24 | ch(16) | ch(8) | ch(0);
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, store.data(), w * 4);
}

// Red, green and blue each within the tolerance.
inline bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int sh = 0; sh < 24; sh += 8)
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Times one side's frame (`draw` of the shared frame) once the two sides' pixels agree.
template <class Frame>
void RunAgreedFrames(benchmark::State& state, Frame& frame, bool (*agree)(Frame&), void (Frame::*draw)())
{
    if (!agree(frame)) {
        state.SkipWithError("pixels differ from pixman's");
        return;
    }
    for (auto _ : state) {
        (frame.*draw)();
        benchmark::ClobberMemory();
    }
}

// Registers <name>/pavo and <name>/pixman, timing `ours` and `pixman` of one frame (made at the first
// run and kept) once the two sides' pixels agree. For a file-scope initializer.
template <class Frame>
bool RegisterFramePair(const std::string& name, bool (*agree)(Frame&), void (Frame::*ours)(),
                       void (Frame::*pixman)())
{
    static Frame* frame = nullptr;
    for (auto [side, draw] : {std::pair{"/pavo", ours}, std::pair{"/pixman", pixman}}) {
        benchmark::RegisterBenchmark((name + side).c_str(), [agree, draw](benchmark::State& state) {
            if (!frame)
                frame = new Frame();
            RunAgreedFrames(state, *frame, agree, draw);
        })->Unit(benchmark::kMicrosecond);
    }
    return true;
}

} // namespace PavoBench
