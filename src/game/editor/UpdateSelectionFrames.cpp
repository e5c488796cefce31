/*
 * Draws the editor's selection outlines as DrawAbres frames set as a layer's extra drawing. The
 * old selection is always handled before the new one. So when the same object is selected again,
 * for example after pinning, the red frame replaces the white or removed one.
 */
#include "src/game/editor/UpdateSelectionFrames.h"

#include "src/game/editor/SceneEditorWindow.h"
#include "src/game/quest/DrawAbres.h"
#include "src/game/quest/QstFieldLayer.h"

#include <algorithm>

namespace Pavo {

const Color kTrackedFrameColour(255, 255, 255, 255);
const Color kCurrentTrackedFrameColour(0xF2, 0x22, 0x22, 255);
const Color kSelectedFrameColour(0xFA, 0x55, 0x55, 255);

void UpdateSelectionFrames(SceneEditorWindow* window, const SceneEditorSelection* selection)
{
    const SceneEditorSelection& current = window->mSelection;
    if (current.mObject) {
        const bool found =
            std::find(window->mTracked.begin(), window->mTracked.end(), current.mObject) != window->mTracked.end();
        // Each layer of the old selection loses its frame, or gets a white frame when its object
        // is in the tracked list.
        for (QstFieldLayer* layer : {current.mFirstLayer, current.mSecondLayer}) {
            if (layer)
                layer->SetExtraDraw(found ? new DrawAbres(kTrackedFrameColour) : nullptr, true);
        }
    }
    if (selection) {
        // The index is bounds-checked, so a stale or -1 index never reads outside the list.
        // Example: with tracked {A, B} and index 1, B gets the bright red frame while A gets the
        // plain selection red.
        const bool isCurrentTracked = !window->mTracked.empty() && window->mTrackedIndex >= 0 &&
                                      window->mTrackedIndex < static_cast<int32_t>(window->mTracked.size()) &&
                                      window->mTracked[window->mTrackedIndex] == selection->mObject;
        const Color colour = isCurrentTracked ? kCurrentTrackedFrameColour : kSelectedFrameColour;
        for (QstFieldLayer* layer : {selection->mFirstLayer, selection->mSecondLayer}) {
            if (layer)
                layer->SetExtraDraw(new DrawAbres(colour), true);
        }
    }
}

} // namespace Pavo
