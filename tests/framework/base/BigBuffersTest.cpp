#include "framework/base/BigBuffers.h"
#include "framework/base/AddressSanitizer.h"
#include "tests/support/MappingFlags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Pavo;

namespace {

constexpr size_t MB = size_t(1) << 20;

bool Aligned(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & (BufferPool::kMappingUnit - 1)) == 0;
}

TEST(BigBuffersTest, AFreedBufferIsReusedForTheNextThatFitsIt)
{
    BufferPool pool(64 * MB);
    auto* first = static_cast<uint8_t*>(pool.Allocate(3 * MB));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Aligned(first));
    first[0] = 1;
    first[3 * MB - 1] = 2;
    EXPECT_EQ(pool.LiveCount(), 1u);
    ASSERT_TRUE(pool.Release(first));
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.KeptBytes(), 4 * MB);

    // 3.5 MB rounds to the same 4 MB mapping: taken again, nothing new mapped.
    auto* again = static_cast<uint8_t*>(pool.Allocate(3 * MB + MB / 2));
    EXPECT_EQ(again, first);
    EXPECT_EQ(pool.KeptBytes(), 0u);
    EXPECT_EQ(pool.KeptCount(), 0u);
    std::memset(again, 0x5A, 3 * MB + MB / 2);
    EXPECT_TRUE(pool.Release(again));
}

TEST(BigBuffersTest, AKeptMappingIsTakenOnlyWhenItIsLongEnoughAndAtMostTwiceTheNeed)
{
    struct Case
    {
        size_t kept;
        size_t wanted;
        bool reused;
    } cases[] = {
        {5 * MB, 5 * MB + 1, true},      // same 6 MB mapping
        {5 * MB, 7 * MB, false},         // needs 8 MB
        {5 * MB, 3 * MB, true},          // 6 MB for a 4 MB need: within twice
        {5 * MB, 1 * MB, false},         // 6 MB for a 2 MB need would pin three times the bytes
        {7 * MB, 3 * MB + 1, true},      // 8 MB for 4 MB
        {9 * MB, 4 * MB, false},         // 10 MB for 4 MB
        {2 * MB, 2 * MB, true},          // exactly a unit
        {2 * MB, 2 * MB + 1, false},     // a byte past it
    };
    for (const Case& c : cases) {
        BufferPool pool(64 * MB);
        void* kept = pool.Allocate(c.kept);
        ASSERT_NE(kept, nullptr);
        ASSERT_TRUE(pool.Release(kept));
        void* taken = pool.Allocate(c.wanted);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(pool.KeptCount(), c.reused ? 0u : 1u) << c.kept << " for " << c.wanted;
        if (c.reused)
            EXPECT_EQ(taken, kept) << c.kept << " for " << c.wanted;
        EXPECT_TRUE(pool.Release(taken));
    }
}

TEST(BigBuffersTest, TheSmallestFittingKeptMappingIsTaken)
{
    BufferPool pool(64 * MB);
    void* six = pool.Allocate(6 * MB);
    void* four = pool.Allocate(4 * MB);
    void* eight = pool.Allocate(8 * MB);
    ASSERT_TRUE(pool.Release(six));
    ASSERT_TRUE(pool.Release(four));
    ASSERT_TRUE(pool.Release(eight));
    EXPECT_EQ(pool.Allocate(4 * MB), four);
    EXPECT_EQ(pool.Allocate(4 * MB), six);
    EXPECT_EQ(pool.Allocate(4 * MB), eight);
    EXPECT_EQ(pool.KeptCount(), 0u);
    for (void* p : {six, four, eight})
        EXPECT_TRUE(pool.Release(p));
}

TEST(BigBuffersTest, KeptBytesStayWithinTheLimitTheOldestGoingFirst)
{
    BufferPool pool(8 * MB);
    void* a = pool.Allocate(4 * MB);
    void* b = pool.Allocate(3 * MB);
    void* c = pool.Allocate(4 * MB);
    ASSERT_TRUE(pool.Release(a));
    ASSERT_TRUE(pool.Release(b));
    EXPECT_EQ(pool.KeptBytes(), 8 * MB);
    ASSERT_TRUE(pool.Release(c)); // a, freed first, makes room
    EXPECT_EQ(pool.KeptBytes(), 8 * MB);
    EXPECT_EQ(pool.KeptCount(), 2u);
    // b and c are kept; a is gone, so a third 4 MB buffer is a new mapping.
    void* first = pool.Allocate(4 * MB);
    void* second = pool.Allocate(4 * MB);
    EXPECT_TRUE((first == b && second == c) || (first == c && second == b));
    EXPECT_EQ(pool.KeptCount(), 0u);
    for (void* p : {first, second})
        EXPECT_TRUE(pool.Release(p));

    // A mapping longer than the limit is not kept at all, nor anything with a limit of 0.
    void* big = pool.Allocate(9 * MB);
    ASSERT_TRUE(pool.Release(big));
    EXPECT_EQ(pool.KeptBytes(), 8 * MB);
    BufferPool none(0);
    void* p = none.Allocate(MB);
    ASSERT_TRUE(none.Release(p));
    EXPECT_EQ(none.KeptBytes(), 0u);
    EXPECT_EQ(none.KeptCount(), 0u);
}

// The VmFlags line of the mapping holding address, with a space after it, so " flag " finds every
// flag ("" when none holds it).
std::string VmFlagsAt(const void* address)
{
    const std::string flags = PavoTest::MappingFlagsAt(reinterpret_cast<uintptr_t>(address));
    return flags.empty() ? flags : flags + " ";
}

// Resident pages from p for bytes (whole pages).
size_t ResidentPages(const void* p, size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(p), bytes, in.data()) != 0)
        return SIZE_MAX;
    size_t count = 0;
    for (unsigned char c : in)
        count += c & 1;
    return count;
}

TEST(BigBuffersTest, HugePagesAreAskedForOnlyOnTheUnitsABufferFills)
{
    BufferPool pool(64 * MB);
    struct Case
    {
        size_t bytes;
        size_t hugeUnits; // of its mapping, the rest small pages
    } cases[] = {{MB + 1, 0}, {2 * MB, 1}, {5 * MB + 1, 2}, {6 * MB, 3}};
    for (const Case& c : cases) {
        auto* p = static_cast<uint8_t*>(pool.Allocate(c.bytes));
        ASSERT_NE(p, nullptr);
        const size_t length = BufferPool::MappingLength(c.bytes);
        for (size_t unit = 0; unit * BufferPool::kMappingUnit < length; ++unit) {
            const std::string flags = VmFlagsAt(p + unit * BufferPool::kMappingUnit);
            const bool huge = unit < c.hugeUnits;
            EXPECT_NE(flags.find(huge ? " hg " : " nh "), std::string::npos)
                << c.bytes << " bytes, unit " << unit << ": " << flags;
        }
        EXPECT_TRUE(pool.Release(p));
    }
}

TEST(BigBuffersTest, AKeptMappingTakenForAShorterBufferGivesBackThePagesPastIt)
{
    BufferPool pool(64 * MB);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* first = static_cast<uint8_t*>(pool.Allocate(6 * MB));
    ASSERT_NE(first, nullptr);
    std::memset(first, 7, 6 * MB);
    ASSERT_TRUE(pool.Release(first));
    EXPECT_EQ(ResidentPages(first, 6 * MB), 6 * MB / page); // kept with its pages: that is the point

    // 3.5 MB takes the 6 MB mapping: its own pages stay in, those past it go.
    const size_t bytes = 3 * MB + MB / 2 + 100;
    auto* again = static_cast<uint8_t*>(pool.Allocate(bytes));
    ASSERT_EQ(again, first);
    const size_t used = (bytes + page - 1) / page * page;
    EXPECT_EQ(ResidentPages(again, used), used / page);
    EXPECT_EQ(ResidentPages(again + used, 6 * MB - used), 0u);
    // And its last, partly used unit has small pages from now on.
    EXPECT_NE(VmFlagsAt(again).find(" hg "), std::string::npos);
    EXPECT_NE(VmFlagsAt(again + 2 * BufferPool::kMappingUnit - 1).find(" nh "), std::string::npos);
    EXPECT_NE(VmFlagsAt(again + 2 * BufferPool::kMappingUnit).find(" nh "), std::string::npos);
    std::memset(again, 1, bytes);
    EXPECT_TRUE(pool.Release(again));
}

TEST(BigBuffersTest, OnlyItsOwnLiveBuffersAreTakenBack)
{
    BufferPool pool(64 * MB);
    auto* mine = static_cast<uint8_t*>(pool.Allocate(4 * MB));
    auto* other = new uint32_t[1 << 20];
    std::vector<uint8_t> plain(3 * MB);
    EXPECT_FALSE(pool.Release(nullptr));
    EXPECT_FALSE(pool.Release(other));
    EXPECT_FALSE(pool.Release(plain.data()));
    EXPECT_FALSE(pool.Release(mine + BufferPool::kMappingUnit)); // aligned, but inside a buffer
    EXPECT_FALSE(pool.Release(mine + 1));
    EXPECT_EQ(pool.LiveCount(), 1u);
    EXPECT_TRUE(pool.Release(mine));
    EXPECT_FALSE(pool.Release(mine)); // kept now, not live
    EXPECT_EQ(pool.KeptCount(), 1u);
    delete[] other;
}

TEST(BigBuffersTest, BigBuffersComeFromThePoolAndAnyPixelArrayIsFreed)
{
    BufferPool& pool = BigBufferPool();
    const size_t live = pool.LiveCount();
    void* big = AllocBigBuffer(kMinPooledBytes);
    void* small = AllocBigBuffer(kMinPooledBytes - 1);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(pool.LiveCount(), live + 1);
    std::memset(big, 1, kMinPooledBytes);
    std::memset(small, 1, kMinPooledBytes - 1);
    FreeBigBuffer(big);
    FreeBigBuffer(small);
    EXPECT_EQ(pool.LiveCount(), live);
    // Buffers callers made with new[] (the sanitizer build checks the matching free).
    FreeBigBuffer(new uint32_t[5 * MB / 4]);
    FreeBigBuffer(new uint8_t[3]);
    FreeBigBuffer(nullptr);
    EXPECT_EQ(pool.LiveCount(), live);
}

// The probe's report: the bytes advised and the flags of the mapping a block allocated afterwards
// lies on.
struct HeapAdvice
{
    size_t advised = 0;
    std::string flags;
    int status = -1;
};

HeapAdvice RunHeapAdviceProbe()
{
    HeapAdvice report;
    FILE* out = popen(PAVO_HEAP_ADVICE_PROBE, "r");
    if (!out)
        return report;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        const std::string text = line;
        if (text.rfind("advised ", 0) == 0)
            report.advised = std::strtoull(text.c_str() + 8, nullptr, 10);
        else if (text.rfind("flags ", 0) == 0)
            report.flags = text.substr(6);
    }
    report.status = pclose(out);
    return report;
}

TEST(BigBuffersTest, TheHeapIsGrownOnceWithHugePagesAskedFor)
{
    // In a process of the C library's heap (the sanitizers bring allocators of their own).
    const HeapAdvice report = RunHeapAdviceProbe();
    ASSERT_EQ(report.status, 0);
    EXPECT_GE(report.advised, kHeapAdvisedBytes - 8 * MB);
    EXPECT_LE(report.advised, kHeapAdvisedBytes);
    // A block allocated after it lies in the grown range, on a mapping flagged for huge pages.
    EXPECT_NE(report.flags.find(" hg"), std::string::npos) << report.flags;

    // Here too the heap is advised whole or not at all (never with an address sanitizer's allocator).
    mallopt(M_MMAP_THRESHOLD, kHeapMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kHeapTrimThreshold);
    const size_t advised = AdviseHugePagesOnHeap(48 * MB);
#if defined(PAVO_ADDRESS_SANITIZER)
    EXPECT_EQ(advised, 0u);
#else
    EXPECT_TRUE(advised == 0 || (advised >= 40 * MB && advised <= 48 * MB)) << advised;
#endif
    EXPECT_EQ(AdviseHugePagesOnHeap(0), 0u);
}

#if defined(PAVO_ADDRESS_SANITIZER)
TEST(BigBuffersTest, KeptMemoryAndTheSlackPastABufferArePoisoned)
{
    BufferPool pool(64 * MB);
    auto* p = static_cast<uint8_t*>(pool.Allocate(3 * MB));
    EXPECT_FALSE(__asan_address_is_poisoned(p));
    EXPECT_FALSE(__asan_address_is_poisoned(p + 3 * MB - 1));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 3 * MB));
    ASSERT_TRUE(pool.Release(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    auto* q = static_cast<uint8_t*>(pool.Allocate(2 * MB + 8));
    ASSERT_EQ(q, p);
    EXPECT_FALSE(__asan_address_is_poisoned(q + 2 * MB + 7));
    EXPECT_TRUE(__asan_address_is_poisoned(q + 2 * MB + 8));
    EXPECT_TRUE(pool.Release(q));
}
#endif

} // namespace
