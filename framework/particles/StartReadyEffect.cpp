/*
 * Creates and starts the compass's ready effect only when none is held yet.
 */
#include "framework/particles/StartReadyEffect.h"

#include "framework/images/Image.h"
#include "framework/particles/ParticlesCommon.h"

namespace Pavo {

void StartReadyEffect(ParticlesCommon*& current, const std::string& effectName, Image* backImage)
{
    // An effect already held is kept, so repeated calls start nothing new.
    if (current)
        return;
    current = CreateParticleEffect(effectName);
    // Without a back image the effect starts at (0, 0).
    const float w = backImage ? static_cast<float>(backImage->mWidth) : 0.0f;
    const float h = backImage ? static_cast<float>(backImage->mHeight) : 0.0f;
    current->StartAt(Vector2F(w / 2, h / 2));
}

} // namespace Pavo
