// A block of fixed-size particle slots with a used bit per slot; the storage never moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Pavo {

struct Particle;

class ParticleBlock
{
public:
    explicit ParticleBlock(int32_t capacity);
    ParticleBlock(const ParticleBlock&) = delete;
    ParticleBlock& operator=(const ParticleBlock&) = delete;
    ~ParticleBlock();

    // A free slot, scanning up from the used count and then down; null when full.
    Particle* Take();
    // False when the record is not a handed-out slot of this block.
    bool Release(Particle* record);
    bool IsFull() const { return mUsedCount == mCapacity; }
    bool IsEmpty() const { return mUsedCount == 0; }
    int32_t UsedCount() const { return mUsedCount; }

private:
    bool Used(int32_t i) const { return (mUsedBits[i >> 6] >> (i & 63)) & 1u; }

    int32_t mRecordSize;
    int32_t mCapacity;
    unsigned char* mStorage;
    unsigned char* mStorageEnd;
    uint64_t* mUsedBits;
    int32_t mUsedCount = 0;
};

} // namespace Pavo
