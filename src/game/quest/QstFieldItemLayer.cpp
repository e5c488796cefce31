/*
 * Wraps one layer of an item state and activates it on construction; whether it counts for bounds
 * comes from the state's flag.
 */
#include "src/game/quest/QstFieldItemLayer.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/QstItemState.h"

namespace Pavo {

QstFieldItemLayer::QstFieldItemLayer(QstLayer* layer, QstItemState* state) : QstFieldLayer(layer), mState(state)
{
    mLayer->SetActive(true, true);
}

bool QstFieldItemLayer::IgnoredForBounds()
{
    return mState->mIgnoreBounds;
}

} // namespace Pavo
