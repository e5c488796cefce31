// fuzz-libs: pavo_base
// Allocates and frees big buffers in the order the input steers, writing each buffer's first and
// last byte. A buffer's mapping is what Allocate promises: aligned to the mapping unit, whole units,
// at least the mapping its bytes would get and, when a kept one is reused, at most twice that.
// Where the address sanitizer runs (gcc's or clang's), the buffer's bytes must be usable and the
// slack past each live buffer and every kept mapping poisoned, so a picture's overflow or a use
// after free is caught.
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

bool Usable(void* begin, size_t bytes)
{
#if defined(PAVO_ADDRESS_SANITIZER)
    return __asan_region_is_poisoned(begin, bytes) == nullptr;
#else
    (void)begin, (void)bytes;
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
            const size_t unit = Pavo::BufferPool::kMappingUnit;
            const size_t least = Pavo::BufferPool::MappingLength(bytes), length = pool.LengthOf(p);
            if (reinterpret_cast<uintptr_t>(p) % unit != 0 || length % unit != 0 || length < least ||
                length > 2 * least)
                std::abort();
            // Contents are undefined, but every byte asked for is there to use; an overflow into
            // the mapping's slack, a fresh one's or a kept one's longer tail, must not go unseen.
            if (!Usable(p, bytes))
                std::abort();
            if (bytes < length && (!Poisoned(p + bytes) || !Poisoned(p + length - 1)))
                std::abort();
            live.push_back({p, bytes});
        } else {
            const size_t at = arg % live.size();
            const Live gone = live[at];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            if (!pool.Release(gone.p) || pool.KeptBytes() > kLimit || pool.LengthOf(gone.p) != 0)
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
