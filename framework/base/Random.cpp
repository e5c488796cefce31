/*
 * Implements the Mersenne Twister behind gMersenneRandom and the float range helpers, two of which
 * scale the runtime's rand instead.
 */
#include "framework/base/Random.h"

#include "platform/win32/WinRand.h"

namespace Pavo {

MersenneRandom gMersenneRandom;

void MersenneRandom::Seed(uint32_t seed)
{
    // Zero is replaced, so Seed(0) gives the same sequence as Seed(4357).
    if (seed == 0)
        seed = kDefaultSeed;
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // Leaving the index at the end forces Regenerate on the first Next.
    mIndex = kStateSize;
}

void MersenneRandom::Regenerate()
{
    constexpr int kMiddle = 397;
    constexpr uint32_t kMatrix = 0x9908B0DFu;
    constexpr uint32_t kUpper = 0x80000000u;
    constexpr uint32_t kLower = 0x7FFFFFFFu;
    for (int i = 0; i < kStateSize; ++i) {
        uint32_t y = (mState[i] & kUpper) | (mState[(i + 1) % kStateSize] & kLower);
        mState[i] = mState[(i + kMiddle) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    mIndex = 0;
}

uint32_t MersenneRandom::Next()
{
    if (mIndex >= kStateSize)
        Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    // Masked to 31 bits, so RandomUpTo's division by 2^31 - 1 can reach exactly 1 and return x
    // itself.
    return y & 0x7FFFFFFFu;
}

float RandomUpTo(float x)
{
    return static_cast<float>(x * (gMersenneRandom.Next() / 2147483647.0));
}

float RandomBetween(float low, float high)
{
    return static_cast<float>(low + (rand() / 32767.0) * (high - low));
}

float RandomInRange(const FloatRange& range)
{
    return RandomBetween(range.low, range.high);
}

float RandomInRangeStepped(const FloatRange& range)
{
    // rand() % 10000 moves in steps of 1/10000 of the span. For example, low 0 and high 2 give 0
    // up to 1.9998.
    return static_cast<float>(range.low + ((rand() % 10000) / 10000.0) * (range.high - range.low));
}

} // namespace Pavo
