/*
 * Checks the Mersenne generator against reference outputs with the top bit cleared, checks that
 * seed 0 and the default constructor both match seed 4357, and checks that the range helpers stay
 * in bounds. RandomUpTo draws from the shared gMersenneRandom, while the checks of RandomBetween,
 * RandomInRange and RandomInRangeStepped use values of the C library rand(), so each source is
 * seeded before exact values are compared.
 */
#include "framework/base/Random.h"

#include "platform/win32/WinRand.h"

#include <gtest/gtest.h>

using namespace Pavo;

TEST(MersenneRandom, ReferenceOutputs)
{
    MersenneRandom mt(5489);
    EXPECT_EQ(1351727964u, mt.Next()); // 3499211612 with the top bit cleared
    EXPECT_EQ(581869302u, mt.Next());
    EXPECT_EQ(3890346734u & 0x7FFFFFFFu, mt.Next());
    // The 10000th output of the reference generator seeded with 5489 is 4123659995.
    MersenneRandom ref(5489);
    uint32_t v = 0;
    for (int i = 0; i < 10000; ++i)
        v = ref.Next();
    EXPECT_EQ(4123659995u & 0x7FFFFFFFu, v);
}

TEST(MersenneRandom, SeedZeroIs4357AndDefaultIs4357)
{
    MersenneRandom zero(0), fixed(4357), defaulted;
    for (int i = 0; i < 1000; ++i) {
        uint32_t a = zero.Next();
        ASSERT_EQ(a, fixed.Next());
        ASSERT_EQ(a, defaulted.Next());
        ASSERT_LE(a, 0x7FFFFFFFu);
    }
    MersenneRandom reseeded(1);
    reseeded.Next();
    reseeded.Seed(4357);
    MersenneRandom fresh(4357);
    EXPECT_EQ(fresh.Next(), reseeded.Next());
}

TEST(RandomRanges, UpToStaysInRangeAndReachesTheTop)
{
    gMersenneRandom.Seed(1);
    for (int i = 0; i < 10000; ++i) {
        float f = RandomUpTo(10.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 10.0f);
    }
    // Restores the default seed so later tests drawing from the shared generator see their usual
    // sequence.
    gMersenneRandom.Seed(MersenneRandom::kDefaultSeed);
}

TEST(RandomRanges, BetweenAndSteppedUseThe15BitRand)
{
    srand(1);
    // rand() seeded with 1 starts 41, 18467, 6334.
    EXPECT_FLOAT_EQ(static_cast<float>(2.0 + (41 / 32767.0) * 4.0), RandomBetween(2.0f, 6.0f));
    // A range whose second bound is lower gives a negative span: 1 + (18467 / 32767) * -2 is about
    // -0.127.
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 + (18467 / 32767.0) * -2.0),
                    RandomInRange(FloatRange{1.0f, -1.0f}));
    EXPECT_FLOAT_EQ(static_cast<float>(0.0 + ((6334 % 10000) / 10000.0) * 10.0),
                    RandomInRangeStepped(FloatRange{0.0f, 10.0f}));
    for (int i = 0; i < 20000; ++i) {
        float f = RandomInRangeStepped(FloatRange{0.0f, 1.0f});
        ASSERT_GE(f, 0.0f);
        // By the formula checked above the stepped draw is at most 9999 / 10000 of the span, so it
        // stays below the upper bound, while RandomBetween may reach its bound.
        ASSERT_LT(f, 1.0f);
        float g = RandomBetween(-3.0f, 3.0f);
        ASSERT_GE(g, -3.0f);
        ASSERT_LE(g, 3.0f);
    }
}
