#include "src/game/ispy/ISpyHint.h"

#include "framework/particles/GlobalParticlesHandle.h"
#include "src/game/ispy/TPaintElement.h"

namespace Pavo {

ISpyHint::ISpyHint(TPaintElement* element, GlobalParticlesHandle* effect) : mElement(element), mEffect(effect) {}

ISpyHint::~ISpyHint()
{
    // Whatever ends the hint (a new one, the find, the board going), no object keeps a fixed glow.
    if (mElement)
        mElement->mHighlight = 0;
    if (mEffect) {
        mEffect->StopEmitting();
        GlobalParticlesHandle::Delete(mEffect);
    }
}

} // namespace Pavo
