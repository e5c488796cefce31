// fuzz-libs: pavo_particles
// A built-in effect from an arbitrary parameter file (the bytes past 128, when present, choose the
// strip's animation), run for a second and drawn into a small image along the way.
#include "framework/graphics/Graphics.h"
#include "framework/images/ImageAnimation.h"
#include "framework/images/MemoryImage.h"
#include "framework/particles/Particles.h"
#include "framework/resources/ResourceManager.h"

#include <cstddef>
#include <cstdint>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto makeStrip = [](bool animated) {
        auto* image = new MemoryImage();
        image->CreateBlank(16, 8);
        for (int i = 0; i < 16 * 8; ++i)
            image->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
        image->MarkPixelsChanged();
        image->mNumCols = 4;
        image->mNumRows = 2;
        if (animated)
            image->mAnimation = new ImageAnimation();
        return image;
    };
    static MemoryImage* plain = makeStrip(false);
    static MemoryImage* animated = makeStrip(true);
    // Byte 128: 0..3 the animation type of an animated strip, else a strip without animation;
    // byte 129: the frame delay; byte 130 = 0: no strip at all.
    const bool useAnimated = size > 128 && data[128] < 4;
    if (useAnimated) {
        animated->mAnimation->mType = data[128];
        animated->mAnimation->mFrameDelay = size > 129 ? static_cast<int8_t>(data[129]) : 1;
    }
    IMAGE_PARTS = size > 130 && data[130] == 0 ? nullptr : (useAnimated ? animated : plain);

    Particles effect("");
    effect.LoadParams(data, size);
    effect.StartAt(Vector2F(16, 16));
    MemoryImage dest;
    dest.CreateBlank(32, 32);
    Graphics g(&dest);
    for (int i = 0; i < 100; ++i) {
        effect.Advance(0.01f);
        if (i == 50)
            effect.MoveTo(Vector2F(8, 20), i % 2 == 0);
        if (i % 10 == 0)
            effect.Draw(&g);
    }
    Particles copy(effect);
    copy.Start();
    copy.Advance(0.01f);
    IMAGE_PARTS = nullptr;
    return 0;
}
