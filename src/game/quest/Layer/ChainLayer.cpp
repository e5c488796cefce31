#include "src/game/quest/Layer/ChainLayer.h"

#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/Layer/QstChainLayerData.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/widgets/LayoutLayer.h"

#include <cmath>
#include <numbers>

namespace Pavo {

ChainLayer::ChainLayer(QstChainLayerData* data, float gravity, float linkLength, float drawValue)
    : QstLayer(data), mDesc(data), mGravity(gravity), mLinkLength(linkLength), mDrawValue(drawValue)
{
}

QstLayer* ChainLayer::Clone()
{
    ChainLayer* copy = new ChainLayer(mDesc, mGravity, mLinkLength, mDrawValue);
    copy->MarkAsClone();
    copy->mPoints = mPoints;
    copy->mLinks = mLinks;
    copy->mTimeStep = mTimeStep;
    return copy;
}

void ChainLayer::Draw(Graphics* g, const DrawTransform& transform, SceneDistortion*)
{
    Image* link = mDesc->mLinkLayer ? mDesc->mLinkLayer->mImage : nullptr;
    g->SaveState();
    g->mColorizeImages = true;
    g->mColor = Color::Modulate(g->mColor, mDesc->mColor);
    if (g->mColor.mAlpha > 0 && link) {
        const float linkWidth = static_cast<float>(link->mWidth);
        const int32_t linkHeight = link->mHeight;
        // A field's zoom makes the transform general: the chain is then laid out about the layer's
        // own centre and every link drawn through the transform, so it zooms with the picture.
        const bool zoomed = transform.mGeneral;
        const float originX = mDesc->mAnchorX + (zoomed ? 0.0f : transform.mPreTransX);
        const float originY = mDesc->mAnchorY + (zoomed ? 0.0f : transform.mPreTransY);
        float previousX = originX;
        float previousY = originY;
        for (const ChainPoint& end : mPoints) {
            const float x = end.mX + originX;
            const float y = end.mY + originY;
            const float distance = std::hypot(x - previousX, y - previousY);
            const float angle = std::atan2(previousX - x, previousY - y);
            // Without a usable length every link is drawn whole.
            float fraction = mLinkLength > 0 ? distance / mLinkLength : 1.0f;
            if (!(fraction < 1.0f))
                fraction = 1.0f;
            const int32_t firstRow = WholePart((1.0f - fraction) * static_cast<float>(linkHeight));
            const Rect part(0, firstRow, link->mWidth, linkHeight - firstRow);
            if (zoomed) {
                // The link as DrawImageRotatedAbout places it (turned about its top centre, which
                // sits on the previous point), as a matrix about the part's centre, then the zoom.
                DrawTransform placed;
                placed.Translate(0, static_cast<float>(part.mHeight) / 2);
                placed.Rotate(static_cast<float>(angle + std::numbers::pi));
                placed.Translate(previousX - 0.5f, previousY - 0.5f);
                placed.MakeGeneral();
                Matrix3x3::Multiply(placed.mMatrix, transform.mMatrix, placed.mMatrix);
                g->DrawImagePartTransformed(link, placed, part, 0, 0, true);
            } else {
                g->DrawImageRotatedAbout(link, previousX - linkWidth / 2, previousY, linkWidth / 2, 0, &part,
                                         angle + std::numbers::pi);
            }
            previousX = x;
            previousY = y;
        }
    }
    g->RestoreState();
}

bool ChainLayer::AcceptsPoint(int32_t, int32_t)
{
    return false;
}

void ChainLayer::BuildProperties(LayerPropertySink&, const std::wstring&) {}

} // namespace Pavo
