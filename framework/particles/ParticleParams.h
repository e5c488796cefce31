// The 128-byte parameter file of a built-in effect, little-endian, and its reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Pavo {

struct ParticleParams
{
    int16_t mFixedCell = 0;
    int16_t mBlend = 0;        // 6: normal blending, else additive
    int32_t mRate = 0;         // per second
    float mDuration = 0;       // seconds; -1: until stopped
    float mLifeMin = 0, mLifeMax = 0;
    float mDirection = 0;      // radians, 0 up the screen, clockwise
    float mSpread = 0;
    uint8_t mFollowsMotion = 0;
    uint8_t mUnused[3] = {};
    float mSpeedMin = 0, mSpeedMax = 0;
    float mGravityMin = 0, mGravityMax = 0;
    float mRadialMin = 0, mRadialMax = 0;
    float mTangentialMin = 0, mTangentialMax = 0;
    float mScaleStart = 0, mScaleEnd = 0, mScaleVariation = 0;
    float mRotationStart = 0, mRotationEnd = 0, mRotationVariation = 0;
    float mStartColor[4] = {0, 0, 0, 1};
    float mEndColor[4] = {0, 0, 0, 1};
    float mColorVariation = 0;
    float mAlphaVariation = 0;

    static constexpr size_t kFileSize = 128;
    static constexpr int32_t kMaxRate = 10000;

    // Reads the first count bytes of a file; fields the bytes do not reach keep their start values.
    // Non-finite floats read as 0 and the rate is limited to 0..10000.
    void Read(const uint8_t* bytes, size_t count);
    // The file's 128 bytes (content tools and tests write parameter files with it).
    void Write(uint8_t out[kFileSize]) const;
};

static_assert(sizeof(ParticleParams) == ParticleParams::kFileSize, "the parameter file is 128 bytes");

} // namespace Pavo
