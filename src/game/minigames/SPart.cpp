/*
 * Implements a loose part. InitFromLayers turns the layer records' absolute positions into offsets
 * inside the part and sets its position and home. FitToImages sizes the part to cover its images.
 * Update runs the fades and glow, and moves a part sent off by FlyHome along a curve until it
 * lands. Draw paints the shadow, the main image and an additive glow, tinted by the owning field.
 * HitTest reads the alpha of the hit mask or of the main image.
 */
#include "src/game/minigames/SPart.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/StepTowards.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/QstField.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

// Pixels per second; FlyHome turns this into progress per second for its distance.
constexpr float kFlightSpeed = 500.0f;

// A layer without an image counts as empty at its offset.
Rect LayerRect(const MinigameLayer* layer)
{
    const Image* image = layer->mImage;
    return Rect(static_cast<int32_t>(layer->mX), static_cast<int32_t>(layer->mY), image ? image->mWidth : 0,
                image ? image->mHeight : 0);
}

void DrawLayer(Graphics& g, const MinigameLayer* layer)
{
    if (layer->mImage)
        g.DrawImageAt(layer->mImage, static_cast<int32_t>(layer->mX), static_cast<int32_t>(layer->mY));
}

} // namespace

void SPart::InitFromLayers(int32_t number, MinigameLayer* main, MinigameLayer* shadow, MinigameLayer* hit,
                           int32_t originX, int32_t originY)
{
    mMain = main;
    mShadow = shadow;
    mHit = hit;
    // The corner is the top-left-most layer position. For example, main at (120, 80) and shadow at
    // (110, 90) give the corner (110, 80), and the offsets become (10, 0) and (0, 10). The records
    // are rewritten in place.
    int32_t cx = static_cast<int32_t>(std::min(main->mX, shadow->mX));
    int32_t cy = static_cast<int32_t>(std::min(main->mY, shadow->mY));
    if (hit) {
        cx = std::min(cx, static_cast<int32_t>(hit->mX));
        cy = std::min(cy, static_cast<int32_t>(hit->mY));
        hit->mX -= static_cast<float>(cx);
        hit->mY -= static_cast<float>(cy);
    }
    main->mX -= static_cast<float>(cx);
    shadow->mX -= static_cast<float>(cx);
    main->mY -= static_cast<float>(cy);
    shadow->mY -= static_cast<float>(cy);
    // For example, the corner (110, 80) with the origin (100, 50) gives the position (10, 30);
    // home and the flight origin start there.
    mX = cx - originX;
    mY = cy - originY;
    mHomeX = mOriginX = static_cast<float>(mX);
    mHomeY = mOriginY = static_cast<float>(mY);
    mNumber = number;
}

void SPart::FitToImages()
{
    Rect all = Rect::UnionWith(LayerRect(mMain), LayerRect(mShadow));
    if (mHit)
        all = Rect::UnionWith(all, LayerRect(mHit));
    // Only the size is kept: after InitFromLayers the smallest offsets are 0, so the union starts
    // at the part's corner.
    mWidth = all.mWidth;
    mHeight = all.mHeight;
}

void SPart::Update(float dt)
{
    // The main image fades at one unit per second, the glow and shadow five times faster.
    StepTowards(mMainAlpha, dt, mPlaced ? 0.0f : 1.0f);
    StepTowards(mGlow, 5.0f * dt, mIsOver ? 1.0f : 0.0f);
    StepTowards(mShadowAlpha, 5.0f * dt, IsDragging() || mPlaced ? 0.0f : 1.0f);
    if (!mFlying)
        return;
    // On arrival the part snaps exactly to home, the progress resets for the next flight, and
    // dragging comes back.
    if (StepTowards(mFlightProgress, mFlightRate * dt, 1.0f)) {
        mX = static_cast<int32_t>(mHomeX);
        mY = static_cast<int32_t>(mHomeY);
        mFlightProgress = 0;
        mFlying = false;
        SetDragEnabled(true);
        return;
    }
    // x leads y, so the part travels on a curve.
    const float a = (1.0f - std::cos(PI_F * mFlightProgress)) / 2.0f;
    // At progress 0.5, a = 0.5 and b ≈ 0.707, so x is 71% of the way while y is at 50%.
    const float b = std::sin(a * PI_F / 2.0f);
    // Positions are truncated to whole pixels on every step.
    mX = static_cast<int32_t>(mOriginX + b * (mHomeX - mOriginX));
    mY = static_cast<int32_t>(mOriginY + a * (mHomeY - mOriginY));
}

void SPart::FlyHome()
{
    mFlying = true;
    mIsOver = false;
    SetDragEnabled(false);
    // The flight starts wherever the part is now; home stays as InitFromLayers set it.
    mOriginX = static_cast<float>(mX);
    mOriginY = static_cast<float>(mY);
    const float dx = mOriginX - mHomeX;
    const float dy = mOriginY - mHomeY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance > 0) {
        // For example, 250 pixels away gives a rate of 2 per second, which is half a second of
        // flight.
        mFlightRate = kFlightSpeed / distance;
    } else {
        // Already home: no speed to divide by; the next update lands it.
        mFlightProgress = 1.0f;
    }
}

void SPart::SetPlaced(bool hide)
{
    mPlaced = true;
    // Without hide only mPlaced is set, and Update fades main and shadow out.
    if (hide) {
        mMainAlpha = 0;
        mShadowAlpha = 0;
        SetDragEnabled(false);
    }
}

void SPart::Draw(Graphics& g)
{
    // The part belongs to its close-up: it fades with it and shows only inside its picture.
    Color panel = Color::White;
    // Only with a QstField parent are the layers tinted by its appear colour. The clip is also cut
    // to the content the part covers, shifted into the part's coordinates.
    if (auto* field = dynamic_cast<QstField*>(mParent)) {
        panel = field->GetAppearColor();
        const Rect content = Rect::Intersect(field->GetContentRect(), GetBounds());
        g.IntersectClip(content.mX - mX, content.mY - mY, content.mWidth, content.mHeight);
    }
    g.mColorizeImages = true;
    if (mShadowAlpha != 0) {
        g.mColor = Color::Modulate(panel, Color::WithAlpha(Color::White, mShadowAlpha));
        DrawLayer(g, mShadow);
    }
    if (mMainAlpha != 0) {
        g.mColor = Color::Modulate(panel, Color::WithAlpha(Color::White, mMainAlpha));
        DrawLayer(g, mMain);
    }
    // At most 40%, scaled by the main alpha, so a faded-out part does not glow.
    const float glow = mGlow * 0.4f * mMainAlpha;
    if (glow != 0) {
        g.mColor = Color::Modulate(panel, Color::WithAlpha(Color::White, glow));
        g.mDrawMode = DRAWMODE_ADDITIVE;
        DrawLayer(g, mMain);
        g.mDrawMode = DRAWMODE_NORMAL;
    }
    g.mColorizeImages = false;
}

bool SPart::HitTest(int32_t x, int32_t y)
{
    // Only a MemoryImage has readable pixels; any other image always misses.
    const MinigameLayer* layer = mHit ? mHit : mMain;
    MemoryImage* pixels = layer ? dynamic_cast<MemoryImage*>(layer->mImage) : nullptr;
    if (!pixels)
        return false;
    // The layer's offset takes the part coordinates into the image; the top byte of the pixel must
    // be nonzero for a hit.
    const int32_t px = static_cast<int32_t>(static_cast<float>(x) - layer->mX);
    const int32_t py = static_cast<int32_t>(static_cast<float>(y) - layer->mY);
    return (pixels->GetPixelAt(px, py) >> 24) > 0;
}

} // namespace Pavo
