/*
 * Converts ParticleParams to and from its 128-byte little-endian file form, field by field in
 * declaration order. It builds each value from single bytes, so the host's byte order and struct
 * padding do not matter. Write emits every field. Read goes through FieldReader, which moves past
 * each field even when the input is too short, so a field the bytes do not fully reach keeps its
 * current value, and so does every field after it.
 */
#include "framework/particles/ParticleParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Pavo {

namespace {

// Reads fields in file order, each only when the file reaches its last byte.
class FieldReader
{
public:
    FieldReader(const uint8_t* bytes, size_t count) : mBytes(bytes), mCount(count) {}

    template <class T> void Next(T& field)
    {
        static_assert(sizeof(T) <= 4);
        // A field is set only when all of its bytes lie within count; the position moves on either
        // way.
        if (mAt + sizeof(T) <= mCount) {
            uint32_t v = 0;
            for (size_t i = 0; i < sizeof(T); ++i)
                v |= static_cast<uint32_t>(mBytes[mAt + i]) << (8 * i);
            if constexpr (std::is_same_v<T, float>) {
                float f;
                std::memcpy(&f, &v, 4);
                // Infinities and not-a-number are stored as 0.
                field = std::isfinite(f) ? f : 0.0f;
            } else {
                // The conversion keeps the low bits, so the two bytes FF FF read into an int16_t
                // as -1.
                field = static_cast<T>(v);
            }
        }
        mAt += sizeof(T);
    }
    template <class T, size_t N> void Next(T (&fields)[N])
    {
        for (size_t i = 0; i < N; ++i)
            Next(fields[i]);
    }

private:
    const uint8_t* mBytes;
    size_t mCount;
    size_t mAt = 0;
};

} // namespace

void ParticleParams::Write(uint8_t out[kFileSize]) const
{
    // Little-endian whatever the host, field by field in file order.
    size_t at = 0;
    // Writes sizeof(value) bytes, lowest first: 2 for each int16_t, 1 for each byte and 4
    // otherwise. The fields add up to 2+2+4+5*4+1+3+14*4+8*4+2*4 = 128.
    auto put = [&](auto value) {
        uint32_t v = 0;
        if constexpr (std::is_same_v<decltype(value), float>)
            std::memcpy(&v, &value, 4);
        else
            v = static_cast<uint32_t>(value);
        for (size_t i = 0; i < sizeof(value); ++i)
            out[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(mFixedCell);
    put(mBlend);
    put(mRate);
    put(mDuration);
    put(mLifeMin);
    put(mLifeMax);
    put(mDirection);
    put(mSpread);
    put(mFollowsMotion);
    for (uint8_t b : mUnused)
        put(b);
    for (float f : {mSpeedMin, mSpeedMax, mGravityMin, mGravityMax, mRadialMin, mRadialMax, mTangentialMin,
                    mTangentialMax, mScaleStart, mScaleEnd, mScaleVariation, mRotationStart, mRotationEnd,
                    mRotationVariation})
        put(f);
    for (float f : mStartColor)
        put(f);
    for (float f : mEndColor)
        put(f);
    put(mColorVariation);
    put(mAlphaVariation);
}

void ParticleParams::Read(const uint8_t* bytes, size_t count)
{
    // Example: with 10 bytes, mFixedCell, mBlend and mRate are set from bytes 0 to 7; mDuration
    // needs bytes 8 to 11, so it keeps its value.
    FieldReader r(bytes, std::min(count, kFileSize));
    r.Next(mFixedCell);
    r.Next(mBlend);
    r.Next(mRate);
    r.Next(mDuration);
    r.Next(mLifeMin);
    r.Next(mLifeMax);
    r.Next(mDirection);
    r.Next(mSpread);
    r.Next(mFollowsMotion);
    r.Next(mUnused);
    r.Next(mSpeedMin);
    r.Next(mSpeedMax);
    r.Next(mGravityMin);
    r.Next(mGravityMax);
    r.Next(mRadialMin);
    r.Next(mRadialMax);
    r.Next(mTangentialMin);
    r.Next(mTangentialMax);
    r.Next(mScaleStart);
    r.Next(mScaleEnd);
    r.Next(mScaleVariation);
    r.Next(mRotationStart);
    r.Next(mRotationEnd);
    r.Next(mRotationVariation);
    r.Next(mStartColor);
    r.Next(mEndColor);
    r.Next(mColorVariation);
    r.Next(mAlphaVariation);
    // Applied after reading, so a stored rate of 50000 becomes 10000 and a negative rate becomes
    // 0.
    mRate = std::clamp(mRate, 0, kMaxRate);
}

} // namespace Pavo
