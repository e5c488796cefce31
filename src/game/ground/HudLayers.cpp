/*
 * Looks up named layers in a HUD layout and hands their images to widgets, hiding each layer it
 * takes.
 */
#include "src/game/ground/HudLayers.h"

#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/MessageBubble.h"
#include "src/game/ground/GuiLayout.h"

namespace Pavo {

Image* TakeLayerImage(GuiLayout* layout, const std::string& name)
{
    GuiLayer* layer = layout ? layout->FindLayer(name) : nullptr;
    if (!layer) {
        PLOG_ERROR("Layout \"%s\": no layer \"%s\"", layout ? layout->mFolder.c_str() : "", name.c_str());
        return nullptr;
    }
    layer->mVisible = false;
    return layer->mImage;
}

void PlaceMessageBubble(MessageBubble* bubble, GuiLayout* layout)
{
    static const char* const kBubbleLayer = "bubble";
    Image* image = TakeLayerImage(layout, kBubbleLayer);
    bubble->mBackgroundImage = image;
    // The layer is looked up again for its position, since TakeLayerImage returns only the image;
    // a layer at y 40 with a 60-pixel image anchors the bubble at y 100.
    const GuiLayer* layer = layout ? layout->FindLayer(kBubbleLayer) : nullptr;
    if (!layer)
        return;
    bubble->mAnchorX = layer->mX;
    bubble->mAnchorY = layer->mY + (image ? image->GetHeight() : 0);
    bubble->SetBounds(bubble->mAnchorX, bubble->mAnchorY, 0, 0);
}

} // namespace Pavo
