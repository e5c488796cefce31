#include "src/game/quest/Layer/QstTextLayer.h"

#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/Layer/QstTextLayerData.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"

namespace Pavo {

QstTextLayer::QstTextLayer(QstTextLayerData* data) : QstLayer(data), mDesc(data) {}

QstLayer* QstTextLayer::Clone()
{
    QstTextLayer* copy = new QstTextLayer(mDesc);
    copy->MarkAsClone();
    return copy;
}

// Rows ("Text layer") come with the scene editor.
void QstTextLayer::BuildProperties(LayerPropertySink& sink, const std::wstring&)
{
    QstLayer::BuildProperties(sink, L"Text layer");
}

void QstTextLayer::Draw(Graphics* g, const DrawTransform& transform, SceneDistortion*)
{
    // The painted picture gives the rectangle: without it (missing or not loaded) there is no
    // place to write in; without fonts loaded (FONT_TEXT unbound) nothing to write with.
    if (!mDesc->mImage || !mDesc->mFont)
        return;
    g->SaveState();
    g->mColorizeImages = true;
    g->mColor = Color::Modulate(g->mColor, mDesc->mColor);
    g->mFont = mDesc->mFont;
    const int32_t width = WholePart(mDesc->mWidth);
    const int32_t height = WholePart(mDesc->mHeight);
    // The text goes where the transform puts the layer's centre; its scale does not reach the text.
    DrawTransform placed = transform;
    placed.UpdateMatrix();
    const float centreX = placed.mMatrix.m[0][2];
    const float centreY = placed.mMatrix.m[1][2];
    if (transform.mGeneral) {
        // A field's zoom (g's scale about g's scale origin) is general. The centre is already zoomed:
        // the glyphs, which g scales, grow about it rather than about the origin a second time.
        g->mScaleOrigX = g->mTransX + centreX;
        g->mScaleOrigY = g->mTransY + centreY;
    }
    const Rect rect(WholePart(centreX - width / 2.0f), WholePart(centreY - height / 2.0f), width, height);
    g->WriteWrappedText(mDesc->mText, rect, -1, mDesc->mAlign, nullptr);
    g->RestoreState();
}

bool QstTextLayer::AcceptsPoint(int32_t x, int32_t y)
{
    return mDesc->mImage && PixelAlpha(mDesc->mImage, x, y) != 0;
}

} // namespace Pavo
