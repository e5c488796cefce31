#pragma once
// The vector pixel loops are built without the sanitizers' per-access checks: in the sanitizer
// build a check on every lane load and every local vector cost several times the loop itself, and
// every whole-program test draws through them. What such a loop will read or write is checked
// here instead, once a call and whole, so a span that runs off its buffer is still reported, at
// the span's first bad byte, with the caller's stack.
#include "framework/base/AddressSanitizer.h"

#include <cstddef>

// The attribute of such a loop's functions: AVX2 code, no per-access checks.
#define PAVO_AVX2_LOOP __attribute__((target("avx2"), no_sanitize("address", "undefined")))

namespace Pavo {

#if defined(PAVO_ADDRESS_SANITIZER)
__attribute__((noinline)) inline void CheckSpanBytes(const void* p, size_t bytes, bool write)
{
    if (bytes == 0)
        return;
    void* bad = __asan_region_is_poisoned(const_cast<void*>(p), bytes);
    if (bad)
        __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0), __builtin_frame_address(0), bad,
                            write ? 1 : 0, 1);
}
#else
inline void CheckSpanBytes(const void*, size_t, bool) {}
#endif

// n elements from p that a vector loop is about to read.
template <class T>
inline void CheckSpanRead(const T* p, long n)
{
    if (n > 0)
        CheckSpanBytes(p, static_cast<size_t>(n) * sizeof(T), false);
}

// n elements from p that a vector loop is about to write (and may read first).
template <class T>
inline void CheckSpanWrite(T* p, long n)
{
    if (n > 0)
        CheckSpanBytes(p, static_cast<size_t>(n) * sizeof(T), true);
}

} // namespace Pavo
