// The outlines of the editor's selection: frames of the window's current selection are taken off
// (or turned white when its object is tracked), and the given new selection is outlined in red,
// the brighter red when its object is the current tracked one.
#pragma once

#include "framework/graphics/Color.h"

namespace Pavo {

class SceneEditorWindow;
struct SceneEditorSelection;

extern const Color kTrackedFrameColour;
extern const Color kCurrentTrackedFrameColour;
extern const Color kSelectedFrameColour;

void UpdateSelectionFrames(SceneEditorWindow* window, const SceneEditorSelection* selection);

} // namespace Pavo
