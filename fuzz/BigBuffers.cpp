// fuzz-libs: pavo_base
// Allocates and frees big buffers in the order the input steers, writing each buffer's first and
// last byte. Where the address sanitizer runs (gcc's or clang's), the slack past each live buffer
// and every kept mapping must be poisoned, so a picture's overflow or a use after free is caught.
#include "framework/base/BigBuffers.h"
#include "framework/base/AddressSanitizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Live
{
    uint8_t* p;
    size_t bytes;
};

bool Poisoned(const void* address)
{
#if defined(PAVO_ADDRESS_SANITIZER)
    return __asan_address_is_poisoned(address) != 0;
#else
    (void)address;
    return true;
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every mapping here (8 MB at most) fits the bound: a freed buffer is always kept.
    constexpr size_t kMB = size_t(1) << 20;
    constexpr size_t kLimit = 12 * kMB;
    Pavo::BufferPool pool(kLimit);
    std::vector<Live> live;
    for (size_t i = 0; i + 1 < size && i < 128; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        if (op % 3 != 0 || live.empty()) {
            if (live.size() >= 6)
                continue;
            const size_t bytes = kMB + size_t(op % 6) * kMB + size_t(arg) * 4099; // 1 MB to 7 MB and more
            auto* p = static_cast<uint8_t*>(pool.Allocate(bytes));
            if (!p)
                continue;
            p[0] = op;
            p[bytes - 1] = arg;
            if (pool.LengthOf(p) != Pavo::BufferPool::MappingLength(bytes))
                std::abort();
            // An overflow into the mapping's slack must not go unseen.
            if (bytes < pool.LengthOf(p) && !Poisoned(p + bytes))
                std::abort();
            live.push_back({p, bytes});
        } else {
            const size_t at = arg % live.size();
            const Live gone = live[at];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            if (!pool.Release(gone.p) || pool.KeptBytes() > kLimit)
                std::abort();
            // Kept, and a read through a stale pointer must be caught.
            if (!Poisoned(gone.p) || !Poisoned(gone.p + gone.bytes - 1))
                std::abort();
        }
    }
    for (const Live& l : live)
        pool.Release(l.p);
    return 0;
}
