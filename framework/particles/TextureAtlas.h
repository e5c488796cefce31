// One atlas of library particle textures: the image of a type's frames at their sheet places and
// the identities of those frames in the library's order.
#pragma once

#include <cstdint>
#include <vector>

namespace Pavo {

class DDImage;

struct TextureAtlas
{
    // Owned; null when the type's only frame had no pixels.
    DDImage* mImage = nullptr;
    int32_t mTextureCount = 0;
    std::vector<int32_t> mIdentities;
};

} // namespace Pavo
