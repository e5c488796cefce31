/*
 * A widget whose bounds cover both bar layers. Draw puts the empty image at the widget's origin.
 * Over it goes a strip of the full image whose width ShownColumns derives from the player's
 * progress.
 */
#include "src/game/shell/GameProgress.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayer.h"

#include <algorithm>

using namespace Pavo;

namespace {

Rect LayerRect(const GuiLayer* layer)
{
    // A null layer gives an empty rectangle. A layer without an image gives a zero-size rectangle
    // at its position.
    if (!layer)
        return Rect();
    return Rect(layer->mX, layer->mY, layer->mImage ? layer->mImage->GetWidth() : 0,
                layer->mImage ? layer->mImage->GetHeight() : 0);
}

} // namespace

GameProgress::GameProgress(GuiLayer* empty, GuiLayer* full) : mEmpty(empty), mFull(full)
{
    const Rect a = LayerRect(empty);
    const Rect b = LayerRect(full);
    // With one layer missing, the bounds are the other layer's rectangle; with both missing they
    // are empty.
    if (!empty) {
        SetBoundsRect(b);
        return;
    }
    if (!full) {
        SetBoundsRect(a);
        return;
    }
    // Union example: empty at (10,20) 200x30 and full at (12,22) 196x26 give left 10, top 20,
    // right 210 and bottom 50, so the bounds are 10,20 200x30.
    const int32_t left = std::min(a.mX, b.mX);
    const int32_t top = std::min(a.mY, b.mY);
    const int32_t right = std::max(a.mX + a.mWidth, b.mX + b.mWidth);
    const int32_t bottom = std::max(a.mY + a.mHeight, b.mY + b.mHeight);
    SetBounds(left, top, right - left, bottom - top);
}

// Examples: width 200 at progress 0.375 gives 75 columns, at 1.5 gives 200, and at -0.2 gives 0.
int32_t GameProgress::ShownColumns(int32_t width, float progress)
{
    if (width <= 0)
        return 0;
    // Single precision, as the bar has always computed it.
    const float shown = static_cast<float>(width) * progress;
    // NaN fails both tests and stays empty.
    if (!(shown > 0.0f))
        return 0;
    if (shown >= static_cast<float>(width))
        return width;
    // The cast truncates, so 74.9 columns become 74.
    return static_cast<int32_t>(shown);
}

void GameProgress::Draw(Graphics& graphics)
{
    if (mEmpty && mEmpty->mImage)
        graphics.DrawImageAt(mEmpty->mImage, 0, 0);
    if (!mFull || !mFull->mImage)
        return;
    // With no player info the bar draws as if progress were 0.
    PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
    Image* image = mFull->mImage;
    const int32_t shown = ShownColumns(image->GetWidth(), player ? player->mProgress : 0.0f);
    // The source rectangle is the last `shown` columns of the full image, drawn at the widget's
    // origin. Nothing is drawn at zero columns.
    if (shown >= 1)
        graphics.DrawImagePart(image, 0, 0, Rect(image->GetWidth() - shown, 0, shown, image->GetHeight()));
}
