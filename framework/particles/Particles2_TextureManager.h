// Atlases of the particle library's textures, built the first time a texture set is drawn and
// kept for the run; numbered from 1, the number being the identifier the library keeps per type.
#pragma once

#include "framework/particles/TextureAtlas.h"
#include "platform/magic/Magic.h"

#include <cstdint>
#include <vector>

namespace Pavo {

using ParticleTexture = MAGIC_TEXTURE;

// Most textures of one particle type; the size of the shared texture table.
constexpr int32_t kParticleTextureTableSize = 50;

// The table refilled for each type before it is drawn.
ParticleTexture* GetParticleTextureTable();

class Particles2_TextureManager
{
public:
    Particles2_TextureManager() = default;
    Particles2_TextureManager(const Particles2_TextureManager&) = delete;
    Particles2_TextureManager& operator=(const Particles2_TextureManager&) = delete;
    virtual ~Particles2_TextureManager();

    // The number of the first atlas of the table's first count identities, in order; 0 when none.
    int32_t FindAtlas(int32_t count) const;
    // Builds an atlas from the table's first count records; 0 when count is 0.
    int32_t BuildAtlas(int32_t count);
    // Takes the image; returns the new atlas count.
    int32_t AddAtlas(DDImage* image, int32_t count, const int32_t* identities);

    const TextureAtlas* GetAtlas(int32_t number) const;
    int32_t GetAtlasCount() const { return mAtlasCount; }

private:
    std::vector<TextureAtlas> mAtlases;
    int32_t mAtlasCount = 0;
};

// A new image of the frame's pixels (the data pointer + 128); null when there are none.
DDImage* ImageFromLibraryTexture(const ParticleTexture& texture);

} // namespace Pavo
