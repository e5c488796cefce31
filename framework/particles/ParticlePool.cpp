#include "framework/particles/ParticlePool.h"

namespace Pavo {

ParticlePool::ParticlePool()
{
    // Room for the blocks a busy scene needs, so growing the array rarely allocates.
    mBlocks.reserve(16);
    AddBlock();
}

ParticlePool::~ParticlePool()
{
    ReleaseAll();
}

Particle* ParticlePool::Alloc()
{
    for (ParticleBlock* block : mBlocks) {
        if (!block->IsFull())
            return block->Take();
    }
    return AddBlock()->Take();
}

void ParticlePool::Free(Particle* record)
{
    for (size_t i = 0; i < mBlocks.size(); ++i) {
        if (mBlocks[i]->Release(record)) {
            if (mBlocks[i]->IsEmpty() && mBlocks.size() > 1) {
                delete mBlocks[i];
                mBlocks.erase(mBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }
}

ParticleBlock* ParticlePool::AddBlock()
{
    mBlocks.push_back(new ParticleBlock(mBlockCapacity));
    return mBlocks.back();
}

void ParticlePool::ReleaseAll()
{
    for (ParticleBlock* block : mBlocks)
        delete block;
    mBlocks.clear();
}

ParticlePool& GetParticlePool()
{
    // Never destroyed: an effect may give its particles back at any time before the process ends.
    static auto& pool = *new ParticlePool;
    return pool;
}

} // namespace Pavo
