#include "framework/base/BigBuffers.h"
#include "framework/base/AddressSanitizer.h"

#include <cstdint>
#include <new>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#if defined(PAVO_ADDRESS_SANITIZER)
#define PAVO_POISON(addr, size) ASAN_POISON_MEMORY_REGION(addr, size)
#define PAVO_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION(addr, size)
#else
#define PAVO_POISON(addr, size) ((void)(addr), (void)(size))
#define PAVO_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace Pavo {

namespace {

constexpr size_t kUnit = BufferPool::kMappingUnit;

// Huge pages asked for on the units that the first bytes of a mapping fill, small pages on the
// rest: a huge page in a partly used unit would make all of it resident, up to twice what a picture
// of just over 1 MB needs. Only hints: refused (no huge pages in this kernel) or ignored ("never"),
// the pages are small.
void AdviseFor(char* base, size_t length, size_t bytes)
{
    const size_t whole = bytes / kUnit * kUnit;
    if (whole > 0)
        madvise(base, whole, MADV_HUGEPAGE);
    if (whole < length)
        madvise(base + whole, length - whole, MADV_NOHUGEPAGE);
}

// A mapping of length bytes starting on a kUnit boundary, so each unit of it can be one huge page.
void* MapAligned(size_t length, size_t bytes)
{
    void* raw = mmap(nullptr, length + kUnit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kUnit - 1) & ~(uintptr_t(kUnit) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + length + kUnit;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    char* base = reinterpret_cast<char*>(aligned);
    AdviseFor(base, length, bytes);
    return base;
}

// A kept mapping taken for a buffer of bytes still has the pages of its last use, which may have
// been longer: those past the buffer go back to the system, or the buffer would hold them while it
// lives (up to twice its size).
void FitTo(char* base, size_t length, size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t used = (bytes + page - 1) / page * page;
    if (used < length)
        madvise(base + used, length - used, MADV_DONTNEED);
    AdviseFor(base, length, bytes);
}

} // namespace

BufferPool::~BufferPool()
{
    std::lock_guard<std::mutex> guard(mMutex);
    TrimTo(0);
}

size_t BufferPool::MappingLength(size_t bytes)
{
    if (bytes == 0)
        bytes = 1;
    if (bytes > SIZE_MAX - kUnit)
        return 0;
    return (bytes + kUnit - 1) / kUnit * kUnit;
}

void* BufferPool::Allocate(size_t bytes)
{
    const size_t length = MappingLength(bytes);
    if (length == 0)
        return nullptr;
    Kept reused{nullptr, 0};
    {
        std::lock_guard<std::mutex> guard(mMutex);
        auto best = mKept.end();
        for (auto it = mKept.begin(); it != mKept.end(); ++it)
            if (it->length >= length && it->length <= 2 * length && (best == mKept.end() || it->length < best->length))
                best = it;
        if (best != mKept.end()) {
            reused = *best;
            mKept.erase(best);
            mKeptBytes -= reused.length;
            mLive.emplace(reused.base, reused.length);
        }
    }
    if (reused.base) {
        FitTo(static_cast<char*>(reused.base), reused.length, bytes);
        PAVO_UNPOISON(reused.base, bytes);
        return reused.base;
    }
    void* base = MapAligned(length, bytes);
    if (!base)
        return nullptr;
    PAVO_POISON(static_cast<char*>(base) + bytes, length - bytes);
    std::lock_guard<std::mutex> guard(mMutex);
    mLive.emplace(base, length);
    return base;
}

bool BufferPool::Release(void* buffer)
{
    if (!buffer || (reinterpret_cast<uintptr_t>(buffer) & (kUnit - 1)) != 0)
        return false;
    std::lock_guard<std::mutex> guard(mMutex);
    auto found = mLive.find(buffer);
    if (found == mLive.end())
        return false;
    const Kept freed{buffer, found->second};
    mLive.erase(found);
    if (freed.length > mKeepLimit) {
        PAVO_UNPOISON(freed.base, freed.length);
        munmap(freed.base, freed.length);
        return true;
    }
    TrimTo(mKeepLimit - freed.length);
    // Kept pages stay faulted in: that is the point. Reads or writes through a stale pointer are
    // still caught where the address sanitizer runs.
    PAVO_POISON(freed.base, freed.length);
    mKept.push_front(freed);
    mKeptBytes += freed.length;
    return true;
}

void BufferPool::TrimTo(size_t bound)
{
    while (mKeptBytes > bound && !mKept.empty()) {
        const Kept oldest = mKept.back();
        mKept.pop_back();
        mKeptBytes -= oldest.length;
        PAVO_UNPOISON(oldest.base, oldest.length);
        munmap(oldest.base, oldest.length);
    }
}

size_t BufferPool::LengthOf(const void* buffer) const
{
    std::lock_guard<std::mutex> guard(mMutex);
    auto found = mLive.find(const_cast<void*>(buffer));
    return found == mLive.end() ? 0 : found->second;
}

size_t BufferPool::KeptBytes() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mKeptBytes;
}

size_t BufferPool::KeptCount() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mKept.size();
}

size_t BufferPool::LiveCount() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mLive.size();
}

BufferPool& BigBufferPool()
{
    // Never destroyed: images still free their pixels while the program's statics go.
    static BufferPool* pool = new BufferPool(kKeptBigBuffersLimit);
    return *pool;
}

void* AllocBigBuffer(size_t bytes)
{
    if (bytes >= kMinPooledBytes)
        if (void* buffer = BigBufferPool().Allocate(bytes))
            return buffer;
    return ::operator new[](bytes ? bytes : 1, std::nothrow);
}

void FreeBigBuffer(void* buffer)
{
    if (!buffer || BigBufferPool().Release(buffer))
        return;
    ::operator delete[](buffer);
}

size_t BigBufferHeldBytes(const void* buffer, size_t bytes)
{
    if (bytes < kMinPooledBytes)
        return bytes;
    const size_t mapped = BigBufferPool().LengthOf(buffer);
    return mapped ? mapped : bytes;
}

size_t AdviseHugePagesOnHeap(size_t bytes)
{
#if defined(PAVO_ADDRESS_SANITIZER)
    (void)bytes;
    return 0;
#else
    constexpr size_t kBlock = size_t(16) << 20;
    if (bytes == 0)
        return 0;
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (size_t got = 0; got < bytes; got += kBlock)
        blocks.push_back(std::malloc(kBlock));
    const uintptr_t first = reinterpret_cast<uintptr_t>(blocks.front());
    const uintptr_t last = reinterpret_cast<uintptr_t>(blocks.back());
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
    bool heap = top != uintptr_t(-1);
    for (void* block : blocks) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        heap = heap && block && at >= first && at <= last && at < top;
    }
    for (void* block : blocks)
        std::free(block);
    // One piece, ending at the break: anything else (blocks mapped on their own, a heap that could
    // not grow) is not the range meant; nor what a heap trimmed on the frees gave back.
    if (!heap || last + kBlock > top || top - first > bytes + kBlock)
        return 0;
    const uintptr_t kept = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (first + kUnit - 1) & ~(uintptr_t(kUnit) - 1);
    const uintptr_t end = (kept < top ? kept : top) & ~(uintptr_t(kUnit) - 1);
    if (end <= start || madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0)
        return 0;
    return end - start;
#endif
}

size_t SetUpProgramHeap()
{
    mallopt(M_MMAP_THRESHOLD, kHeapMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kHeapTrimThreshold);
    return AdviseHugePagesOnHeap(kHeapAdvisedBytes);
}

} // namespace Pavo
