/*
 * Walks every item, every state of each item and every layer of each state, and has each text
 * layer reload its text; then has each field reload the texts of its exit labels.
 */
#include "src/game/quest/QstScene.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

namespace Pavo {

void QstScene::ReloadTexts()
{
    for (auto& [itemName, item] : mItems) {
        for (auto& [stateName, state] : item->mStates) {
            for (QstFieldItemLayer* layer : state->mLayers) {
                // A layer with no layer object, or whose data is not text, is skipped.
                if (auto* text = dynamic_cast<QstTextLayerData*>(layer->mLayer ? layer->mLayer->mData : nullptr))
                    text->ReloadText();
            }
        }
    }
    for (auto& [fieldName, field] : mFields)
        field->ReloadExitLabelTexts();
}

} // namespace Pavo
