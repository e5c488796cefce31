// The record pool: the scan order of a block, growing and dropping blocks, and that a steady
// built-in effect allocates nothing once running.
#include "ParticlesTestSupport.h"

#include "framework/particles/Particle.h"
#include "framework/particles/ParticleBlock.h"
#include "framework/particles/ParticlePool.h"
#include "framework/particles/Particles.h"
#include "platform/win32/WinRand.h"

#include <atomic>
#include <new>
#include <vector>

using namespace Pavo;

namespace {
// Gates the counter so only the measured loop is counted, not gtest's or set-up's own allocations.
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
} // namespace

// Replaces global new to count each allocation while counting is on; a zero size asks malloc for
// one byte, and failure throws bad_alloc.
void* operator new(size_t size)
{
    if (gCounting.load())
        ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Same count, but failure returns null instead of throwing.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (gCounting.load())
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
// Every delete frees with free, matching the malloc in the new operators above.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

// Take hands out slots upward from the used count; a released slot below is reused only after the
// top of the block is reached.
TEST(ParticleBlock, TakesUpwardFromTheUsedCountThenDownward)
{
    ParticleBlock block(16);
    std::vector<Particle*> slots;
    for (int i = 0; i < 10; ++i)
        slots.push_back(block.Take());
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(slots[i] - slots[0], i);
    ASSERT_TRUE(block.Release(slots[3]));
    EXPECT_EQ(block.UsedCount(), 9);
    EXPECT_EQ(block.Take() - slots[0], 10); // not 3
    for (int i = 11; i < 16; ++i)
        EXPECT_EQ(block.Take() - slots[0], i);
    // Only now, with nothing above, slot 3 comes back.
    EXPECT_EQ(block.Take(), slots[3]);
    EXPECT_TRUE(block.IsFull());
    EXPECT_EQ(block.Take(), nullptr);
    // Not a slot start, twice released, or outside: refused.
    EXPECT_FALSE(block.Release(reinterpret_cast<Particle*>(reinterpret_cast<char*>(slots[2]) + 4)));
    EXPECT_TRUE(block.Release(slots[2]));
    EXPECT_FALSE(block.Release(slots[2]));
    Particle outside;
    EXPECT_FALSE(block.Release(&outside));
}

TEST(ParticlePool, GrowsByBlocksAndDropsEmptiedOnesButTheLast)
{
    ParticlePool pool;
    ASSERT_EQ(pool.BlockCount(), 1u);
    std::vector<Particle*> records;
    // 1000 records fit in the first block; the 1001st adds a second, and freeing it drops that
    // emptied block again.
    for (int i = 0; i < 1000; ++i)
        records.push_back(pool.Alloc());
    EXPECT_EQ(pool.BlockCount(), 1u);
    Particle* extra = pool.Alloc();
    EXPECT_EQ(pool.BlockCount(), 2u);
    pool.Free(extra);
    EXPECT_EQ(pool.BlockCount(), 1u);
    Particle stranger;
    pool.Free(&stranger); // ignored
    for (Particle* r : records)
        pool.Free(r);
    ASSERT_EQ(pool.BlockCount(), 1u);
    EXPECT_TRUE(pool.Block(0)->IsEmpty());
    // The last block stays even when empty; only ReleaseAll drops it.
    pool.ReleaseAll();
    EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST(ParticlePool, SteadyEffectAllocatesNothing)
{
    ParticleScratch scratch;
    PartsImage parts(2, 1, 4);
    ParticleParams f;
    f.mRate = 500;
    f.mDuration = -1;
    f.mLifeMin = f.mLifeMax = 1;
    f.mScaleStart = f.mScaleEnd = 1;
    f.mBlend = 6;
    scratch.WriteParams("steady", f);
    srand(3);
    Particles effect("steady");
    ASSERT_TRUE(effect.IsLoaded());
    effect.StartAt(Vector2F(10, 10));
    // Rate 500 with a 1 s life: 150 steps of 10 ms reach 400 to 1000 live records, under the 1000
    // that fit in one block.
    for (int i = 0; i < 150; ++i)
        effect.Advance(0.01f);
    ASSERT_GT(effect.GetLiveCount(), 400);
    ASSERT_LT(effect.GetLiveCount(), 1000);
    gAllocations = 0;
    gCounting = true;
    // Births and deaths balance at this point, so records freed by dying particles are taken again
    // by new ones and nothing is allocated.
    for (int i = 0; i < 300; ++i)
        effect.Advance(0.01f);
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}
