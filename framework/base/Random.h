// The global random-number generator (a Mersenne Twister whose sequence demos reproduce) and
// the small range helpers built on it and on the runtime's 15-bit rand.
#pragma once

#include <cstdint>

namespace Pavo {

class MersenneRandom
{
public:
    static constexpr int kStateSize = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    MersenneRandom() { Seed(kDefaultSeed); }
    explicit MersenneRandom(uint32_t seed) { Seed(seed); }

    // A seed of 0 is taken as 4357.
    void Seed(uint32_t seed);
    // The next value in [0, 2^31 - 1].
    uint32_t Next();

private:
    void Regenerate();

    uint32_t mState[kStateSize];
    int32_t mIndex = kStateSize;
};

// The one generator of the program (main thread only); seeded with 4357 before start-up.
extern MersenneRandom gMersenneRandom;

struct FloatRange
{
    float low = 0.0f;
    float high = 0.0f;
};

// [0, x] from the global generator; x itself is reachable.
float RandomUpTo(float x);
// These three use the runtime's per-thread 15-bit rand, not the global generator.
float RandomBetween(float low, float high);
float RandomInRange(const FloatRange& range);
// low + k / 10000 * (high - low) for k in 0..9999: high itself is never returned.
float RandomInRangeStepped(const FloatRange& range);

} // namespace Pavo
