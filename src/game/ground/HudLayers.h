// Helpers the playing boards use to build their HUD from the interface layout.
#pragma once

#include <string>

namespace Pavo {

class GuiLayout;
class Image;
class MessageBubble;

// Hides the layer and returns its image; null when the layout has no such layer.
Image* TakeLayerImage(GuiLayout* layout, const std::string& name);
// The "bubble" layer becomes the bubble's background; the bubble is anchored at the layer's left
// edge and its top plus the image height.
void PlaceMessageBubble(MessageBubble* bubble, GuiLayout* layout);

} // namespace Pavo
