// The one process-wide pool of built-in particle records: blocks of 1000 slots, grown when every
// block is full and shrunk when a block empties (never below one block).
#pragma once

#include "framework/particles/ParticleBlock.h"

#include <cstdint>
#include <vector>

namespace Pavo {

class ParticlePool
{
public:
    static constexpr int32_t kBlockCapacity = 1000;

    // Made with its first block.
    ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;
    ~ParticlePool();

    Particle* Alloc();
    // A record no block holds is ignored.
    void Free(Particle* record);
    ParticleBlock* AddBlock();
    void ReleaseAll();

    size_t BlockCount() const { return mBlocks.size(); }
    const ParticleBlock* Block(size_t i) const { return mBlocks[i]; }

private:
    std::vector<ParticleBlock*> mBlocks;
    int32_t mBlockCapacity = kBlockCapacity;
};

ParticlePool& GetParticlePool();

} // namespace Pavo
