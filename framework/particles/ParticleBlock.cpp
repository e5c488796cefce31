/*
 * Hands out fixed-size Particle records from one aligned allocation and tracks each slot with one
 * bit in an array of 64-bit words. Take marks a free slot as used. Release clears the bit only
 * after checking that the pointer is the start of a used slot inside this block.
 */
#include "framework/particles/ParticleBlock.h"

#include "framework/particles/Particle.h"

#include <new>

namespace Pavo {

ParticleBlock::ParticleBlock(int32_t capacity)
    : mRecordSize(static_cast<int32_t>(sizeof(Particle))), mCapacity(capacity > 0 ? capacity : 0)
{
    const size_t bytes = static_cast<size_t>(mCapacity) * static_cast<size_t>(mRecordSize);
    mStorage = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(alignof(Particle))));
    mStorageEnd = mStorage + bytes;
    // One bit per slot, rounded up to whole words and zeroed: 1000 slots take 16 words.
    mUsedBits = new uint64_t[static_cast<size_t>(mCapacity + 63) / 64]();
}

ParticleBlock::~ParticleBlock()
{
    ::operator delete(mStorage, std::align_val_t(alignof(Particle)));
    delete[] mUsedBits;
}

Particle* ParticleBlock::Take()
{
    if (IsFull())
        return nullptr;
    int32_t index = -1;
    // IsFull has ruled out a full block, so one of the two scans finds a free slot.
    for (int32_t i = mUsedCount; i < mCapacity; ++i) {
        if (!Used(i)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        for (int32_t i = mUsedCount - 1; i >= 0; --i) {
            if (!Used(i)) {
                index = i;
                break;
            }
        }
    }
    // Slot 70, for example, is bit 6 of word 1.
    mUsedBits[index >> 6] |= uint64_t(1) << (index & 63);
    ++mUsedCount;
    // The record's contents are undefined until the engine fills it.
    return reinterpret_cast<Particle*>(mStorage + static_cast<size_t>(index) * static_cast<size_t>(mRecordSize));
}

bool ParticleBlock::Release(Particle* record)
{
    auto* at = reinterpret_cast<unsigned char*>(record);
    if (at < mStorage || at >= mStorageEnd)
        return false;
    const size_t offset = static_cast<size_t>(at - mStorage);
    if (offset % static_cast<size_t>(mRecordSize) != 0)
        return false;
    const int32_t index = static_cast<int32_t>(offset / static_cast<size_t>(mRecordSize));
    // A slot that was already released fails here, so a second release of the same record returns
    // false.
    if (!Used(index))
        return false;
    mUsedBits[index >> 6] &= ~(uint64_t(1) << (index & 63));
    --mUsedCount;
    return true;
}

} // namespace Pavo
