/*
 * Holds the pieces of one puzzle part, draws them clipped to the owning field's content rectangle
 * and answers clicks from the alpha of the pieces' pixels. InitFromLayer moves the layer's
 * whole-pixel position into the part, so the layer keeps only an offset. FitToPieces then sizes
 * the part from those offsets once.
 */
#include "src/game/minigames/ImgPart.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/minigames/QstFieldPuzzle.h"

namespace Pavo {

namespace {

// Alpha strictly above this value counts as a hit, so nearly transparent fringes do not.
constexpr uint32_t kHitAlpha = 5;

Rect PieceRect(const PartPiece& piece)
{
    const MinigameLayer* layer = piece.mLayer;
    const Image* image = layer->mImage;
    // Offsets are truncated; a layer with no image gives an empty rectangle at its offset.
    return Rect(static_cast<int32_t>(layer->mX), static_cast<int32_t>(layer->mY), image ? image->mWidth : 0,
                image ? image->mHeight : 0);
}

} // namespace

void ImgPart::InitFromLayer(MinigameLayer* layer, QstFieldPuzzle* owner, const std::string& name)
{
    mOwner = owner;
    mPieces.push_back(PartPiece{layer, name, layer->mX, layer->mY});
    // A layer at (10.6, 20.25) puts the part at (10, 20) and leaves the piece offset (0.6, 0.25);
    // truncation goes toward zero, so -3.5 gives -3 and an offset of -0.5.
    mX = static_cast<int32_t>(layer->mX);
    mY = static_cast<int32_t>(layer->mY);
    layer->mX -= static_cast<float>(mX);
    layer->mY -= static_cast<float>(mY);
}

void ImgPart::FitToPieces()
{
    // A size already set is never recomputed.
    if (mWidth != 0 && mHeight != 0)
        return;
    if (mPieces.empty())
        return;
    Rect all = PieceRect(mPieces.front());
    for (size_t i = 1; i < mPieces.size(); ++i)
        all = Rect::UnionWith(all, PieceRect(mPieces[i]));
    // Only the union's size is kept, not its origin.
    mWidth = all.mWidth;
    mHeight = all.mHeight;
}

void ImgPart::Draw(Graphics& g)
{
    QstField* owner = mOwner;
    g.mColor = owner->GetAppearColor();
    g.mColorizeImages = true;
    const Rect content = owner->GetContentRect();
    // Refreshed every draw: the owner's size and margins are only final once it is shown.
    SetDragBounds(content);
    // In the part's own coordinates, so the clip lands where the owner's rectangle is on screen.
    const Rect clip = Rect::Intersect(content, GetBounds());
    // With content (0, 0, 400, 300) and a part at (350, 10) sized 100 by 50, the clip is (350, 10,
    // 50, 50), shifted to (0, 0, 50, 50).
    g.SetClip(clip.mX - mX, clip.mY - mY, clip.mWidth, clip.mHeight);
    for (const PartPiece& piece : mPieces) {
        if (piece.mLayer->mImage)
            g.DrawImageAt(piece.mLayer->mImage, static_cast<int32_t>(piece.mLayer->mX),
                          static_cast<int32_t>(piece.mLayer->mY));
    }
}

bool ImgPart::HitTest(int32_t x, int32_t y)
{
    for (const PartPiece& piece : mPieces) {
        // Only images with readable pixels take part; other pieces never hit.
        MemoryImage* pixels = dynamic_cast<MemoryImage*>(piece.mLayer->mImage);
        if (!pixels)
            continue;
        const int32_t px = static_cast<int32_t>(static_cast<float>(x) - piece.mLayer->mX);
        const int32_t py = static_cast<int32_t>(static_cast<float>(y) - piece.mLayer->mY);
        // The top byte of the pixel value is taken as its alpha.
        if ((pixels->GetPixelAt(px, py) >> 24) > kHitAlpha)
            return true;
    }
    return false;
}

} // namespace Pavo
