/*
 * Builds and caches atlas images from the shared texture table that drawing fills for each
 * particle type. FindAtlas compares the table's identities with every stored atlas; BuildAtlas
 * draws each record's pixels into one image at its sheet place and registers it through AddAtlas.
 * The number AddAtlas returns, the index plus one, is what the library keeps as the type's texture
 * ID and what GetAtlas maps back. The manager owns the atlas images and deletes them in its
 * destructor.
 */
#include "framework/particles/Particles2_TextureManager.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"
#include "framework/images/DDImage.h"

#include <cstring>
#include <memory>

namespace Pavo {

ParticleTexture* GetParticleTextureTable()
{
    // One static table shared by every effect; its contents are only valid for the type filled in
    // last.
    static ParticleTexture table[kParticleTextureTableSize];
    return table;
}

Particles2_TextureManager::~Particles2_TextureManager()
{
    for (TextureAtlas& atlas : mAtlases)
        delete atlas.mImage;
    mAtlases.clear();
}

int32_t Particles2_TextureManager::FindAtlas(int32_t count) const
{
    const ParticleTexture* table = GetParticleTextureTable();
    for (size_t i = 0; i < mAtlases.size(); ++i) {
        const TextureAtlas& atlas = mAtlases[i];
        if (atlas.mTextureCount != count)
            continue;
        bool same = true;
        // A match needs the same count and the same identity at each position, in order.
        for (int32_t j = 0; j < count && same; ++j)
            same = atlas.mIdentities[static_cast<size_t>(j)] == table[j].identity;
        if (same)
            return static_cast<int32_t>(i) + 1;
    }
    return 0;
}

int32_t Particles2_TextureManager::BuildAtlas(int32_t count)
{
    // Negative counts also yield 0, no atlas.
    if (count <= 0)
        return 0;
    const ParticleTexture* table = GetParticleTextureTable();
    DDImage* image = nullptr;
    if (count == 1) {
        // A single frame becomes the atlas image itself, which is null when the record has no
        // pixel data.
        image = ImageFromLibraryTexture(table[0]);
    } else {
        Rect bounds(0, 0, 0, 0);
        std::vector<Rect> places(static_cast<size_t>(count));
        for (int32_t j = 0; j < count; ++j) {
            const ParticleTexture& t = table[j];
            // Each frame keeps the pixel place it has on the library's sheet: normalised left and
            // top times the sheet size, with the frame's own size.
            places[static_cast<size_t>(j)] =
                Rect(static_cast<int32_t>(static_cast<float>(t.sheetWidth) * t.left),
                     static_cast<int32_t>(static_cast<float>(t.sheetHeight) * t.top), t.frameWidth, t.frameHeight);
            bounds = Rect::UnionWith(bounds, places[static_cast<size_t>(j)]);
        }
        image = new DDImage();
        image->CreateBlank(bounds.mWidth, bounds.mHeight);
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(image));
        for (int32_t j = 0; j < count; ++j) {
            // A record without pixel data draws nothing, leaving its place blank in the atlas.
            std::unique_ptr<DDImage> frame(ImageFromLibraryTexture(table[j]));
            if (frame)
                g->DrawImageAt(frame.get(), places[static_cast<size_t>(j)].mX, places[static_cast<size_t>(j)].mY);
        }
    }
    std::vector<int32_t> identities(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j)
        identities[static_cast<size_t>(j)] = table[j].identity;
    return AddAtlas(image, count, identities.data());
}

int32_t Particles2_TextureManager::AddAtlas(DDImage* image, int32_t count, const int32_t* identities)
{
    TextureAtlas atlas;
    atlas.mImage = image;
    atlas.mTextureCount = count;
    atlas.mIdentities.assign(identities, identities + count);
    mAtlases.push_back(std::move(atlas));
    // The count rises with every push_back, so it equals the new atlas's index plus one.
    return ++mAtlasCount;
}

const TextureAtlas* Particles2_TextureManager::GetAtlas(int32_t number) const
{
    // Valid numbers run from 1 to the atlas count; 0 and anything larger give null.
    if (number < 1 || number > static_cast<int32_t>(mAtlases.size()))
        return nullptr;
    return &mAtlases[static_cast<size_t>(number) - 1];
}

DDImage* ImageFromLibraryTexture(const ParticleTexture& texture)
{
    if (!texture.data)
        return nullptr;
    auto* image = new DDImage();
    image->CreateBlank(texture.frameWidth, texture.frameHeight);
    if (uint32_t* pixels = image->GetPixels())
        std::memcpy(pixels, texture.data + MAGIC_TEXTURE_HEADER_BYTES,
                    static_cast<size_t>(texture.frameWidth) * static_cast<size_t>(texture.frameHeight) * 4);
    // Marked changed even when no pixel buffer was available.
    image->MarkPixelsChanged();
    return image;
}

} // namespace Pavo
