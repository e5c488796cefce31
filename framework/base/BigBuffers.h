// Large buffers (decoded pictures, their premultiplied copies) on memory of their own.
//
// A board switch allocates and frees pictures of megabytes. Faulting fresh pages in one by one costs
// more than decoding them, so buffers of kMinPooledBytes and more are mapped on their own in 2 MB
// aligned, 2 MB rounded mappings that ask for transparent huge pages on the units the buffer fills
// (a hint: where the system has them off, the mappings are ordinary pages and only the reuse below
// helps; the partly used last unit has small pages, so a buffer holds little more than its bytes),
// and a freed one is kept for the next allocation it fits, within a bound of kept bytes; past the
// bound the ones kept longest are unmapped first. A kept mapping taken for a shorter buffer gives
// back the pages past it. Smaller buffers come from operator new[].
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <unordered_map>

namespace Pavo {

class BufferPool
{
public:
    static constexpr size_t kMappingUnit = size_t(2) << 20;

    // keepLimit: bytes of freed mappings kept for reuse at most (0 keeps none).
    explicit BufferPool(size_t keepLimit) : mKeepLimit(keepLimit) {}
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // A buffer of at least bytes (contents undefined), on a mapping of its own; null when the
    // system refuses the mapping. A kept mapping is reused when it is at least bytes long and at
    // most twice the mapping length bytes would get, so small pictures do not pin large mappings.
    void* Allocate(size_t bytes);
    // Takes back a buffer from Allocate and returns true; false (and nothing done) for any other.
    bool Release(void* buffer);

    // The length of the mapping bytes would get.
    static size_t MappingLength(size_t bytes);
    // The length of the mapping of a live buffer from Allocate; 0 for any other pointer.
    size_t LengthOf(const void* buffer) const;
    size_t KeptBytes() const;
    size_t KeptCount() const;
    size_t LiveCount() const;

private:
    struct Kept
    {
        void* base;
        size_t length;
    };
    void TrimTo(size_t bound); // mutex held

    mutable std::mutex mMutex;
    size_t mKeepLimit;
    size_t mKeptBytes = 0;
    std::list<Kept> mKept; // most recently freed first
    std::unordered_map<void*, size_t> mLive;
};

// Buffers from kMinPooledBytes up go to the process's pool; smaller ones to operator new[].
constexpr size_t kMinPooledBytes = size_t(1) << 20;
constexpr size_t kKeptBigBuffersLimit = size_t(32) << 20;
BufferPool& BigBufferPool();

// bytes from the pool or operator new[]; null when memory runs out.
void* AllocBigBuffer(size_t bytes);
// Frees a buffer of AllocBigBuffer, or of new[] of a trivially destructible type (pixel arrays
// handed in by callers of either kind); null is ignored.
void FreeBigBuffer(void* buffer);
// The memory a buffer of bytes from AllocBigBuffer (or new[]) holds: its whole mapping where it
// has one of its own, else bytes.
size_t BigBufferHeldBytes(const void* buffer, size_t bytes);

// Everything else the program allocates comes from the C library's heap, which grows at its top
// and, below its trim threshold, keeps what is freed there. This grows the heap by bytes at once (in
// blocks below the mmap threshold, freed again at once) and asks for huge pages on that range, so
// the heap's first use costs a fault per 2 MB instead of one per page. Call it at start, after the
// thresholds are set: bytes must stay below the trim threshold or the heap gives the range back.
// Returns the bytes advised; 0 where the heap is not the C library's (the address sanitizer's
// allocator) or did not grow in one piece, and then nothing is advised.
size_t AdviseHugePagesOnHeap(size_t bytes);

// The C library's heap as the program sets it up at start: blocks below kHeapMmapThreshold come
// from the heap, free memory at its top past kHeapTrimThreshold goes back to the system, and the
// first kHeapAdvisedBytes are grown at once with huge pages asked for (AdviseHugePagesOnHeap).
// Returns the bytes advised.
constexpr int kHeapMmapThreshold = 32 << 20;
constexpr int kHeapTrimThreshold = 64 << 20;
constexpr size_t kHeapAdvisedBytes = size_t(48) << 20;
static_assert(kHeapAdvisedBytes < size_t(kHeapTrimThreshold),
              "the advised range must stay below the trim threshold");
size_t SetUpProgramHeap();

} // namespace Pavo
