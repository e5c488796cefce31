/*
 * Game button behaviour: TakeLayerImages adopts two layout layers' images as the normal and hover
 * images, hides those layers, and sizes the button to cover both, with each image's offset inside.
 * Draw paints the button once, and paints it a second time colourised in draw mode 1 when a glow
 * colour is set. HitTest reads the current image's alpha where it can. The mouse handlers ask the
 * host for interface sounds.
 */
#include "framework/widgets/TGameButton.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/LayoutLayer.h"
#include "framework/widgets/WidgetHost.h"

namespace Pavo {

namespace {

// Equals the default glow colour, which means no glow.
const Color kNoGlow(0, 0, 0, 255);

Rect LayerRect(const LayoutLayer& layer)
{
    // A layer without an image gives an empty rect at the layer's place.
    return Rect(layer.mX, layer.mY, layer.mImage ? layer.mImage->mWidth : 0,
                layer.mImage ? layer.mImage->mHeight : 0);
}

} // namespace

TGameButton::TGameButton(int32_t id, ButtonListener* listener) : ButtonWidget(id, listener) {}

bool TGameButton::PlaysSounds()
{
    return mPlaysSounds;
}

void TGameButton::Draw(Graphics& graphics)
{
    graphics.mDrawMode = 0;
    ButtonWidget::Draw(graphics);
    if (mGlowColour == kNoGlow)
        return;
    // The glow pass; draw mode and colourising are set back afterwards.
    graphics.mDrawMode = 1;
    graphics.mColorizeImages = true;
    graphics.mColor = mGlowColour;
    ButtonWidget::Draw(graphics);
    graphics.mDrawMode = 0;
    graphics.mColorizeImages = false;
}

void TGameButton::OnMouseEnter()
{
    ButtonWidget::OnMouseEnter();
    if (PlaysSounds())
        GetWidgetHost()->PlayUiSound(UI_SOUND_BUTTON_ENTER);
}

void TGameButton::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count)
{
    // Any button other than 0 clears the down state and is otherwise ignored, with no sound.
    if (button != 0) {
        mIsDown = false;
        return;
    }
    if (PlaysSounds())
        GetWidgetHost()->PlayUiSound(UI_SOUND_BUTTON_PRESS);
    ButtonWidget::OnMouseButtonDown(x, y, button, count);
}

bool TGameButton::HitTest(int32_t x, int32_t y)
{
    Image* image = mLayerNormalImage;
    Point offset = mNormalOffset;
    // The hover image is tested only while the pointer is over the button and such an image
    // exists.
    if (mIsOver && mLayerOverImage) {
        image = mLayerOverImage;
        offset = mOverOffset;
    }
    // With no image, the whole bounds count as hit.
    if (!image)
        return true;
    // Into image space; the offsets are relative to the bounds set by TakeLayerImages.
    const int32_t px = x - offset.mX;
    const int32_t py = y - offset.mY;
    if (px < 0 || py < 0 || px >= image->mWidth || py >= image->mHeight)
        return false;
    // Only memory pixels can be read; any other image is hit anywhere inside it.
    if (auto* pixels = dynamic_cast<MemoryImage*>(image))
        return (pixels->GetPixelAt(px, py) >> 24) > 0;
    return true;
}

void TGameButton::TakeLayerImages(LayoutLayer* normal, LayoutLayer* over)
{
    // The hover fade and label settings apply even when no normal layer is given.
    mOverAlpha = 0.5;
    mOverFadeInSpeed = 0.05;
    mOverFadeOutSpeed = 0.05;
    mFrameless = true;
    SetLabelFont(FONT_DEFAULT);
    SetColorAt(BUTTON_COLOR_LABEL, Color(255, 255, 255, 160));
    SetColorAt(BUTTON_COLOR_LABEL_HILITE, Color(255, 255, 255, 208));
    if (!normal)
        return;
    mLayerNormalImage = normal->mImage;
    mNormalImage = normal->mImage;
    normal->mVisible = false;
    Rect bounds = LayerRect(*normal);
    if (over) {
        mLayerOverImage = over->mImage;
        mOverImage = over->mImage;
        over->mVisible = false;
        // E.g. normal at (10, 20) 50 by 30 and over at (5, 20) 60 by 30 give bounds (5, 20) 60 by
        // 30, a normal offset of (5, 0) and an over offset of (0, 0).
        bounds = Rect::UnionWith(bounds, LayerRect(*over));
        mOverOffset = Point(over->mX - bounds.mX, over->mY - bounds.mY);
    }
    mNormalOffset = Point(normal->mX - bounds.mX, normal->mY - bounds.mY);
    SetBoundsRect(bounds);
}

} // namespace Pavo
