// The field layer of an item state: one of the state's layers, shown while the state is current.
#pragma once

#include "src/game/quest/QstFieldLayer.h"

namespace Pavo {

class QstItemState;

class QstFieldItemLayer : public QstFieldLayer
{
public:
    // Not owned.
    QstItemState* mState = nullptr;
    bool mItemLayer = true;

    // The wrapped layer is made active at once.
    QstFieldItemLayer(QstLayer* layer, QstItemState* state);

    // The state's "is_ignore_brect".
    bool IgnoredForBounds() override;
};

} // namespace Pavo
