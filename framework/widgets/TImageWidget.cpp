/*
 * Shows one image at its own size: the constructor and SetBounds size the widget from the image,
 * Draw paints it at the origin, and HitTest reads alpha where the image keeps its pixels in
 * memory.
 */
#include "framework/widgets/TImageWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"

namespace Pavo {

TImageWidget::TImageWidget(Image* image) : mShownImage(image)
{
    // A null image leaves the size unchanged.
    if (image) {
        mWidth = image->mWidth;
        mHeight = image->mHeight;
    }
}

void TImageWidget::Draw(Graphics& graphics)
{
    if (mShownImage)
        graphics.DrawImageAt(mShownImage, 0, 0);
}

void TImageWidget::SetBounds(int32_t x, int32_t y, int32_t, int32_t)
{
    // A null image gives a widget 0 by 0.
    Widget::SetBounds(x, y, mShownImage ? mShownImage->mWidth : 0, mShownImage ? mShownImage->mHeight : 0);
}

bool TImageWidget::HitTest(int32_t x, int32_t y)
{
    // The bounds match the image, so in-bounds widget coordinates index its pixels directly.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || !mShownImage)
        return false;
    // Only memory pixels can be read; any other image is hit anywhere inside it.
    if (auto* pixels = dynamic_cast<MemoryImage*>(mShownImage))
        return (pixels->GetPixelAt(x, y) >> 24) > 0;
    return true;
}

} // namespace Pavo
