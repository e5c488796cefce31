// fuzz-libs: pavo_resources pavo_j2k
// The JPEG 2000 path over arbitrary bytes: the codec module reached by name, as the game does.
#include "framework/resources/ImageLibCodecs.h"
#include "platform/j2k/J2kCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Bytes
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Pictures claiming more than this are skipped: decoding them only measures OpenJPEG's speed.
constexpr long long kFuzzMaxPixels = 1 << 20;

bool SmallEnough(const uint8_t* data, size_t size)
{
    Bytes b{data, size, 0};
    J2K_Callbacks cb{
        [](void* u, int offset) {
            auto* s = static_cast<Bytes*>(u);
            if (offset < 0 || static_cast<size_t>(offset) > s->size)
                return -1;
            s->pos = static_cast<size_t>(offset);
            return 0;
        },
        [](void* buffer, int count, void* u) {
            auto* s = static_cast<Bytes*>(u);
            size_t n = std::min(static_cast<size_t>(count), s->size - s->pos);
            if (n > 0)
                std::memcpy(buffer, s->data + s->pos, n);
            s->pos += n;
            return static_cast<int>(n);
        },
        [](void*) {},
    };
    void* handle = J2K_OpenCustom(&b, &cb);
    if (!handle)
        return true; // the refusal path is worth running too
    int w = 0, h = 0, c = 0;
    J2K_GetInfo(handle, &w, &h, &c);
    J2K_Close(handle);
    return static_cast<long long>(w) * h <= kFuzzMaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool loaded = ImageLib::LoadJ2KCodec();
    if (!loaded || !SmallEnough(data, size))
        return 0;
    ImageLib::MemorySource source(data, size);
    delete ImageLib::DecodeJpeg2000(source);
    return 0;
}
