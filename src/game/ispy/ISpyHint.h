// A hint shown on the hidden-object board: the hinted object, its looping effect and the time left.
// The board steps and draws the effect itself (clipped to the picture, under the interface); the
// global layer only owns it.
#pragma once

namespace Pavo {

class GlobalParticlesHandle;
class TPaintElement;

class ISpyHint
{
public:
    // Not owned.
    TPaintElement* mElement = nullptr;
    // Owned; null when no effect of the name exists.
    GlobalParticlesHandle* mEffect = nullptr;
    float mTimeLeft = 5000.0f;
    float mDuration = 5000.0f;

    ISpyHint(TPaintElement* element, GlobalParticlesHandle* effect);
    ISpyHint(const ISpyHint&) = delete;
    ISpyHint& operator=(const ISpyHint&) = delete;
    // Stops the effect and hands it back to the layer to run out; the object keeps no glow.
    ~ISpyHint();
};

} // namespace Pavo
